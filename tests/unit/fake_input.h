// A scripted stand-in for the desktop's global input: `run` delivers the events given, the
// pointer is where the test puts it, and the program's own windows are rectangles.
#pragma once

#include "shell/input.h"

#include <functional>
#include <optional>
#include <vector>

struct FakeRect {
    int x, y, width, height;
};

class FakeInputSource final : public shell::InputSource {
  public:
    std::vector<shell::RawInput> script;
    std::optional<shell::Point> pointer;
    std::vector<FakeRect> own_windows;
    int pointer_queries = 0;
    std::function<void()> on_pointer_query; // runs inside each query, as another thread might

    void run(const std::function<void(const shell::RawInput&)>& deliver) override {
        for (const auto& raw : script)
            deliver(raw);
    }
    std::optional<shell::Point> pointer_position() override {
        ++pointer_queries;
        if (on_pointer_query) on_pointer_query();
        return pointer;
    }
    bool own_window_at(shell::Point p) override {
        for (const auto& r : own_windows)
            if (p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height)
                return true;
        return false;
    }
};

inline shell::RawInput key_down(int code, bool injected = false, bool repeat = false) {
    return shell::RawKey{code, true, repeat, injected};
}
inline shell::RawInput key_up(int code, bool injected = false) {
    return shell::RawKey{code, false, false, injected};
}
inline shell::RawInput motion() {
    return shell::RawMotion{};
}
inline shell::RawInput button(int number, int x = 0, int y = 0) {
    return shell::RawButton{number, {x, y}};
}
