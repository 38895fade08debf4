#include "shell/x11/x11_desktop.h"

#include "shell/x11/x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace shell::x11 {

namespace {

// The EWMH title: UTF-8 text, asked for with any type so that one set with another still reads.
std::optional<std::string> utf8_title(Display* display, Window window) {
    Property title;
    // 64 KiB of title is more than any window shows.
    read_property(display, window, XInternAtom(display, "_NET_WM_NAME", False), AnyPropertyType,
                  16384, title);
    if (title.type == None || title.format != 8 || !title.data) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(title.data), title.count);
}

// The ICCCM title, in Latin-1 or compound text, converted to UTF-8.
std::optional<std::string> icccm_title(Display* display, Window window) {
    XTextProperty property{};
    if (!XGetWMName(display, window, &property) || !property.value) return std::nullopt;
    std::optional<std::string> value;
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && list) {
        if (count > 0 && list[0]) value = std::string(list[0]);
        XFreeStringList(list);
    }
    XFree(property.value);
    return value;
}

std::string executable_of(std::uint32_t pid) {
    if (pid == 0) return {};
    std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char path[4096];
    ssize_t length = ::readlink(link.c_str(), path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return {};
    return std::string(path, static_cast<std::size_t>(length));
}

// When process `pid` started, in clock ticks since boot (field 22 of its stat); 0 when it cannot
// be read.
std::uint64_t process_started(std::uint32_t pid) {
    if (pid == 0) return 0;
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(file, stat)) return 0;
    // The name in parentheses (field 2) may hold spaces and parentheses itself.
    std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return 0;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string field;
    for (int number = 3; number <= 22 && fields >> field; ++number)
        if (number == 22) return std::strtoull(field.c_str(), nullptr, 10);
    return 0;
}

// Whether `ancestor` is `window` or holds it, however deep.
bool within(Display* display, Window window, Window ancestor) {
    Window root = DefaultRootWindow(display);
    for (int depth = 0; window != None && window != root && depth < 64; ++depth) {
        if (window == ancestor) return true;
        Window parent = None, top = None;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &top, &parent, &children, &count)) return false;
        if (children) XFree(children);
        window = parent;
    }
    return false;
}

// Why keys typed now would not reach `window` alone, or nothing when they would: it must be the
// active window and hold the keyboard focus (itself or one of its own windows), and no key that
// changes a shortcut may be down, or Ctrl+W would become another shortcut.
std::optional<std::string> why_not_keys_for(Display* display, Window window) {
    auto active = single_value(display, DefaultRootWindow(display),
                               XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW);
    if (!active || static_cast<Window>(*active) != window)
        return std::string("the window is no longer the active one");
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot || !within(display, focus, window))
        return std::string("the window does not have the keyboard focus");
    Window root = None, child = None;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &root_x, &root_y, &x, &y,
                       &mask))
        return std::string("the keyboard's state cannot be read");
    // Mod2 is Num Lock and Lock is Caps Lock on every common map: they change no shortcut.
    constexpr unsigned shortcut_modifiers =
        ShiftMask | ControlMask | Mod1Mask | Mod3Mask | Mod4Mask | Mod5Mask;
    if (mask & shortcut_modifiers) return std::string("a modifier key is held");
    return std::nullopt;
}

class X11Desktop final : public Desktop {
  public:
    std::optional<ForegroundWindow> foreground_window() override {
        std::lock_guard lock(x_.lock);
        Display* display = x_.get();
        if (!display) return std::nullopt;
        auto active = single_value(display, DefaultRootWindow(display),
                                   XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW);
        Window window = active ? static_cast<Window>(*active) : None;
        // None while the focus passes from one window to another, or on the bare desktop.
        if (window == None) return std::nullopt;

        ForegroundWindow found;
        found.id = window;
        auto title = utf8_title(display, window);
        if (!title) title = icccm_title(display, window);
        found.title = title.value_or("");
        auto pid =
            single_value(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL);
        if (pid) found.pid = static_cast<std::uint32_t>(*pid);
        found.exe = executable_of(found.pid);
        found.started = process_started(found.pid);
        return found;
    }

    std::optional<Rect> window_rect(WindowId id) override {
        std::lock_guard lock(x_.lock);
        Display* display = x_.get();
        if (!display) return std::nullopt;
        Window window = static_cast<Window>(id);
        XWindowAttributes attributes;
        // A window that is gone answers with an error, which the display's handler swallows.
        if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
        int x = 0, y = 0;
        Window child = None;
        if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y,
                                   &child))
            return std::nullopt;
        Rect rect{x, y, attributes.width, attributes.height};
        // The window manager's frame: left, right, top, bottom.
        Property extents;
        read_property(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False),
                      XA_CARDINAL, 4, extents);
        if (extents.type == XA_CARDINAL && extents.format == 32 && extents.count == 4 &&
            extents.data) {
            const auto* sides = reinterpret_cast<const long*>(extents.data);
            rect.x -= static_cast<int>(sides[0]);
            rect.y -= static_cast<int>(sides[2]);
            rect.width += static_cast<int>(sides[0] + sides[1]);
            rect.height += static_cast<int>(sides[2] + sides[3]);
        }
        return rect;
    }

    std::optional<std::string> minimise_window(WindowId window) override {
        std::lock_guard lock(x_.lock);
        Display* display = x_.get();
        if (!display) return std::string("no X display");
        if (!XIconifyWindow(display, static_cast<Window>(window), DefaultScreen(display)))
            return std::string("the window could not be minimised");
        XSync(display, False);
        return std::nullopt;
    }

    std::optional<std::string> activate_window(const ForegroundWindow& expected) override {
        if (expected.pid == 0 || expected.started == 0)
            return std::string("whose the window was cannot be told");
        std::lock_guard lock(x_.lock);
        Display* display = x_.get();
        if (!display) return std::string("no X display");
        Window window = static_cast<Window>(expected.id);
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes))
            return std::string("the window is gone");
        if (attributes.map_state != IsViewable) return std::string("the window is not shown");
        // The same process, started at the same moment: a window that came later may have been
        // given the id, and a process that came later the number.
        auto pid =
            single_value(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL);
        if (!pid || *pid != expected.pid || process_started(expected.pid) != expected.started)
            return std::string("the window now belongs to another program");
        // The request a task bar or pager sends (source 2): the window manager carries it out
        // whatever the window's owner did last.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        if (!XSendEvent(display, DefaultRootWindow(display), False,
                        SubstructureRedirectMask | SubstructureNotifyMask, &event))
            return std::string("the window manager could not be asked");
        XSync(display, False);
        return std::nullopt;
    }

    std::optional<std::string> send_ctrl_w_to(WindowId id) override {
        std::lock_guard lock(x_.lock);
        Display* display = x_.get();
        if (!display) return std::string("no X display");
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor))
            return std::string("the X server offers no XTEST");
        KeyCode control = XKeysymToKeycode(display, XK_Control_L);
        KeyCode w = XKeysymToKeycode(display, XK_w);
        if (!control || !w) return std::string("the keyboard map has no Control or W key");
        // While the server is held no other program's request is carried out: the window manager
        // cannot move the focus between the checks and the keys.
        XGrabServer(display);
        std::optional<std::string> refused = why_not_keys_for(display, static_cast<Window>(id));
        if (!refused) {
            XTestFakeKeyEvent(display, control, True, CurrentTime);
            XTestFakeKeyEvent(display, w, True, CurrentTime);
            XTestFakeKeyEvent(display, w, False, CurrentTime);
            XTestFakeKeyEvent(display, control, False, CurrentTime);
        }
        XUngrabServer(display);
        XSync(display, False);
        return refused;
    }

  private:
    OwnDisplay x_;
};

} // namespace

std::unique_ptr<Desktop> make_desktop() {
    return std::make_unique<X11Desktop>();
}

} // namespace shell::x11
