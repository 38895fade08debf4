// What the host needs of the desktop's tray: one icon with a tooltip, a fixed menu whose item
// texts may change later, and the events of both delivered on the main thread.
#pragma once

#include "shell/runner.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell {

// One menu entry: an item with its id and text, or a separator.
struct TrayMenuEntry {
    std::string id;
    std::string label;
    bool separator = false;
};

struct TraySpec {
    std::string id; // the icon's own id, by which the host finds it again
    std::string title;
    Icon icon;
    std::string tooltip;
    std::vector<TrayMenuEntry> menu;
    bool menu_on_left_click = true; // off: a left click is an event of its own
};

enum class TrayEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton { Left, Right, Middle };
enum class ButtonState { Up, Down };

struct TrayEvent {
    TrayEventKind kind = TrayEventKind::Click;
    MouseButton button = MouseButton::Left;
    ButtonState state = ButtonState::Up;
};

using TrayItemHandler = std::function<void(const std::string& item_id)>;
using TrayEventHandler = std::function<void(const TrayEvent&)>;

// Callable from any thread; the work happens on the main thread, and so do the handlers.
class Tray {
  public:
    virtual ~Tray() = default;

    // Builds the icon with its menu and waits for it; returns the error text on failure.
    [[nodiscard]] virtual std::optional<std::string>
    create(const TraySpec& request, TrayItemHandler on_item, TrayEventHandler on_event) = 0;
    // Nothing happens when no icon or item has that id.
    virtual void set_tooltip(const std::string& icon_id, const std::string& text) = 0;
    virtual void set_item_label(const std::string& item_id, const std::string& text) = 0;
};

// The desktop's tray service, provided by the platform layer.
std::unique_ptr<Tray> make_tray();

} // namespace shell
