// What the host reads of a browser window through the desktop's accessibility service: the
// text of its address bar and where its selected tab is.
#pragma once

#include "shell/desktop.h"

#include <chrono>
#include <optional>
#include <string>

namespace shell {

// Each query waits for the window's program, which may be slow or hung: it returns nothing
// once `bound` has passed, whatever the program does. Nothing also when the program does not
// take part in accessibility or the window has no such element. Call from a worker thread.
class Accessibility {
  public:
    virtual ~Accessibility() = default;

    // The text of the first entry or combo box (in tree order) of the window's frame; in a
    // browser, its address bar.
    [[nodiscard]] virtual std::optional<std::string>
    address_bar(const ForegroundWindow& window, std::chrono::milliseconds bound) = 0;

    // The screen rectangle of the window's selected tab.
    [[nodiscard]] virtual std::optional<Rect> selected_tab(const ForegroundWindow& window,
                                                           std::chrono::milliseconds bound) = 0;
};

} // namespace shell
