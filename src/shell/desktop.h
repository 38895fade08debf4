// What the host needs of other programs' windows: which one has the focus and whose it is, where
// a window is, minimising one, giving one the focus back, and Ctrl+W for one that has the focus (a
// browser closes its tab).
#pragma once

#include "shell/shell.h"

#include <cstdint>
#include <optional>
#include <string>

namespace shell {

// A top-level window of any program, as the desktop names it.
using WindowId = std::uint64_t;

struct ForegroundWindow {
    WindowId id = 0;
    std::string title;     // empty when the window has none
    std::uint32_t pid = 0; // 0 when the owner cannot be told
    std::string exe;       // the owner's executable path; empty when it cannot be read
    // When the owner started, in the system's clock ticks since boot; 0 when it cannot be told.
    // With `pid`, it tells the owner from a later process given the same number.
    std::uint64_t started = 0;
    bool operator==(const ForegroundWindow&) const = default;
};

// Callable from any thread; each call is a few round trips to the display server.
class Desktop {
  public:
    virtual ~Desktop() = default;

    // The window that has the keyboard focus; nothing when none has (for a moment between two
    // windows, or on an empty desktop) or the desktop cannot be asked.
    [[nodiscard]] virtual std::optional<ForegroundWindow> foreground_window() = 0;

    // The window's outer rectangle on the screen, its frame included; nothing when it is gone.
    [[nodiscard]] virtual std::optional<Rect> window_rect(WindowId window) = 0;
    // Each returns the error text on failure.
    [[nodiscard]] virtual std::optional<std::string> minimise_window(WindowId window) = 0;
    // Gives the keyboard focus to `window` (as foreground_window named it), as a task bar does;
    // fails when it is gone or hidden, or when its id now names a window of another process (a
    // window that came later may be given the same id), or its owner could not be told.
    [[nodiscard]] virtual std::optional<std::string>
    activate_window(const ForegroundWindow& window) = 0;
    // Presses and releases Control and W for `window`, only while it is the active window with
    // the keyboard focus and no key that changes a shortcut (Shift, Control, Alt, Super, AltGr;
    // not Caps Lock or Num Lock) is held. The checks and the keys are one step that no change of
    // focus can come between: keys meant for one window never reach another. Returns why nothing
    // was sent, or nothing when the keys went out.
    [[nodiscard]] virtual std::optional<std::string> send_ctrl_w_to(WindowId window) = 0;
};

} // namespace shell
