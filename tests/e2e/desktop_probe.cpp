// Drives the real desktop services once and prints what they answered as one JSON line, for
// the desktop test.
//
//   desktop_probe foreground      the foreground window: id, title, pid, exe (or null)
//   desktop_probe address-bar [MS [N]]  the foreground window's address bar text, or null, and
//                                    how long the query took: {"answer": ..., "ms": ...};
//                                    MS bounds the query (2000 unless given); with N, it is
//                                    read N times and "times" lists each read's milliseconds
//   desktop_probe selected-tab [MS]  the same for the selected tab's rectangle
//   desktop_probe window-rect ID  the window's outer rectangle, frame included (or null)
//   desktop_probe minimise ID     minimises the window; the error text or null
//   desktop_probe ctrl-w ID       sends Ctrl+W if window ID has the focus and no modifier is
//                                 held; why it did not (the text) or null when it did
//   desktop_probe overlay         shows a full-screen overlay window and keeps running
//   desktop_probe activate ID PID STARTED  gives window ID the focus if it is still the window of
//                                 process PID started at STARTED; the error text or null
//   desktop_probe pointer-held    whether another program holds the pointer (a window manager
//                                 moving a window): {"held": true or false}
//   desktop_probe own-display-errors  opens and closes a connection of the program's own, opens
//                                 another, and makes one error on it and one on a connection of
//                                 a toolkit's: {"toolkit": errors that reached the toolkit's
//                                 handler}
#include "shell/platform.h"
#include "shell/runner.h"
#include "shell/x11/x11_display.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr auto default_bound = 2000ms;

json window_json(const std::optional<shell::ForegroundWindow>& window) {
    if (!window) return nullptr;
    return {{"id", window->id},
            {"title", window->title},
            {"pid", window->pid},
            {"exe", window->exe},
            {"started", window->started}};
}

// Whether another client holds the pointer: a grab of our own is then refused.
json pointer_held() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    int answer = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask,
                              GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (answer == GrabSuccess) XUngrabPointer(display, CurrentTime);
    XCloseDisplay(display); // flushes the ungrab
    return {{"held", answer == AlreadyGrabbed || answer == GrabFrozen}};
}

// Errors on a connection of the program's own are dropped; those on the toolkit's (opened here
// with a handler of its own, as the toolkit's is) reach the toolkit's handler, once each.
json own_display_errors() {
    static int toolkit_errors = 0;
    Display* toolkit = XOpenDisplay(nullptr);
    if (!toolkit) return nullptr;
    XSetErrorHandler([](Display*, XErrorEvent*) {
        ++toolkit_errors;
        return 0;
    });
    shell::x11::close_own_display(shell::x11::open_own_display());
    Display* own = shell::x11::open_own_display();
    // Each on a window that is gone.
    for (Display* display : {own, toolkit}) {
        Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XDestroyWindow(display, gone);
        XMapWindow(display, gone);
        XSync(display, False);
    }
    return {{"toolkit", toolkit_errors}};
}

json error_json(const std::optional<std::string>& error) {
    return error ? json(*error) : json(nullptr);
}

void print(const json& answer) {
    std::printf("%s\n", answer.dump().c_str());
}

[[noreturn]] void show_overlay(int argc, char** argv) {
    shell::ShellConfig config;
    config.app_id = "app.quillory.desktopprobe";
    config.scheme = "quillory";
    config.serve_page = [](std::string_view) {
        return shell::PageResponse{200, "text/html", "<!doctype html><body></body>"};
    };
    config.invoke = [](shell::Invocation, shell::Reply reply) { reply(true, "null"); };
    config.second_instance = [](std::vector<std::string>, std::string) {};
    config.setup = [](shell::Shell& shell, std::vector<std::string>) -> std::optional<std::string> {
        shell::WindowSpec look;
        look.label = "walk";
        look.page = "walk.html";
        look.title = "Quillory overlay probe";
        look.width = 1280;
        look.height = 800;
        look.visible = false;
        look.decorated = false;
        look.shadow = false;
        look.resizable = false;
        look.overlay = true;
        if (auto error = shell.create_window(look)) return error;
        if (auto error = shell.set_outer_position("walk", {0, 0})) return error;
        if (auto error = shell.show_window("walk")) return error;
        print({{"shown", true}});
        std::fflush(stdout);
        return std::nullopt;
    };
    shell::run_shell(std::move(config), argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: desktop_probe foreground|address-bar|selected-tab|"
                             "window-rect ID|minimise ID|ctrl-w ID|overlay|"
                             "activate ID PID STARTED|own-display-errors|pointer-held\n");
        return 2;
    }
    const std::string command = argv[1];
    shell::Platform platform = shell::make_platform();
    if (command == "overlay") show_overlay(1, argv);

    if (command == "foreground") {
        print(window_json(platform.desktop->foreground_window()));
    } else if (command == "address-bar" || command == "selected-tab") {
        auto bound = argc >= 3 ? std::chrono::milliseconds(std::stoi(argv[2])) : default_bound;
        const int reads = argc >= 4 ? std::max(1, std::stoi(argv[3])) : 1;
        json answer = nullptr;
        json times = json::array();
        // The later reads go over the connection the first one opened, as the guard's do.
        for (int read = 0; read < reads; ++read) {
            auto start = std::chrono::steady_clock::now();
            auto window = platform.desktop->foreground_window();
            answer = nullptr;
            if (window && command == "address-bar") {
                if (auto text = platform.accessibility->address_bar(*window, bound)) answer = *text;
            } else if (window) {
                if (auto tab = platform.accessibility->selected_tab(*window, bound))
                    answer = {{"x", tab->x},
                              {"y", tab->y},
                              {"width", tab->width},
                              {"height", tab->height}};
            }
            times.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count());
        }
        print({{"answer", answer}, {"ms", times[0]}, {"times", times}});
    } else if (command == "window-rect" && argc == 3) {
        json answer = nullptr;
        if (auto rect = platform.desktop->window_rect(std::stoull(argv[2], nullptr, 0)))
            answer = {
                {"x", rect->x}, {"y", rect->y}, {"width", rect->width}, {"height", rect->height}};
        print(answer);
    } else if (command == "minimise" && argc == 3) {
        print(error_json(platform.desktop->minimise_window(std::stoull(argv[2], nullptr, 0))));
    } else if (command == "activate" && argc == 5) {
        shell::ForegroundWindow window;
        window.id = std::stoull(argv[2], nullptr, 0);
        window.pid = static_cast<std::uint32_t>(std::stoul(argv[3]));
        window.started = std::stoull(argv[4]);
        print(error_json(platform.desktop->activate_window(window)));
    } else if (command == "own-display-errors") {
        print(own_display_errors());
    } else if (command == "pointer-held") {
        print(pointer_held());
    } else if (command == "ctrl-w" && argc == 3) {
        print(error_json(platform.desktop->send_ctrl_w_to(std::stoull(argv[2], nullptr, 0))));
    } else {
        std::fprintf(stderr, "desktop_probe: unknown command %s\n", command.c_str());
        return 2;
    }
    return 0;
}
