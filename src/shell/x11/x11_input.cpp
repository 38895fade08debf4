#include "shell/x11/x11_input.h"

#include "shell/x11/x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <unistd.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

namespace shell::x11 {

namespace {

bool has_property(Display* display, Window window, Atom property) {
    Property value;
    read_property(display, window, property, AnyPropertyType, 0, value);
    return value.type != None;
}

// The slave devices through which XTEST injects input: one keyboard and one pointer per
// master, marked by the server's "XTEST Device" property (and named "... XTEST ...").
std::set<int> xtest_devices(Display* display) {
    std::set<int> ids;
    Atom marker = XInternAtom(display, "XTEST Device", True);
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& device = devices[i];
        if (device.use != XISlaveKeyboard && device.use != XISlavePointer) continue;
        bool marked = false;
        if (marker != None) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XIGetProperty(display, device.deviceid, marker, 0, 1, False, AnyPropertyType, &type,
                              &format, &items, &after, &data) == Success &&
                type != None)
                marked = true;
            if (data) XFree(data);
        }
        if (marked || std::string_view(device.name).find(" XTEST ") != std::string_view::npos)
            ids.insert(device.deviceid);
    }
    if (devices) XIFreeDeviceInfo(devices);
    return ids;
}

void select_raw_events(Display* display, Window root) {
    unsigned char input_bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(input_bits, XI_RawKeyPress);
    XISetMask(input_bits, XI_RawKeyRelease);
    XISetMask(input_bits, XI_RawButtonPress);
    // Devices move the pointer with raw motion wherever it is; a program that places the pointer
    // (a warp) makes none, only motion on the window under it, which reaches the root when that
    // window is the root or does not listen itself.
    XISetMask(input_bits, XI_RawMotion);
    XISetMask(input_bits, XI_Motion);
    unsigned char hierarchy_bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(hierarchy_bits, XI_HierarchyChanged);
    XIEventMask masks[2] = {
        {XIAllMasterDevices, sizeof input_bits, input_bits},
        {XIAllDevices, sizeof hierarchy_bits, hierarchy_bits},
    };
    XISelectEvents(display, root, masks, 2);
    XFlush(display);
}

class X11InputSource final : public InputSource {
  public:
    void run(const std::function<void(const RawInput&)>& deliver) override {
        Display* display = open_own_display();
        if (!display) return;
        int opcode = 0, first_event = 0, first_error = 0;
        int major = 2, minor = 2; // 2.1 and later name the source device of raw events
        if (!XQueryExtension(display, "XInputExtension", &opcode, &first_event, &first_error) ||
            XIQueryVersion(display, &major, &minor) != Success || (major == 2 && minor < 1)) {
            close_own_display(display);
            return;
        }
        Window root = DefaultRootWindow(display);
        std::set<int> injecting = xtest_devices(display);
        select_raw_events(display, root);

        for (;;) {
            XEvent event;
            XNextEvent(display, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != opcode ||
                !XGetEventData(display, cookie))
                continue;
            if (cookie->evtype == XI_HierarchyChanged) {
                injecting = xtest_devices(display);
            } else if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
                const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                RawKey key;
                key.code = raw->detail - 8; // X keycodes are the kernel's codes plus 8
                key.pressed = cookie->evtype == XI_RawKeyPress;
                key.repeat = (raw->flags & XIKeyRepeat) != 0;
                key.injected = injecting.count(raw->sourceid) > 0;
                deliver(key);
            } else if (cookie->evtype == XI_RawMotion || cookie->evtype == XI_Motion) {
                deliver(RawMotion{});
            } else if (cookie->evtype == XI_RawButtonPress) {
                const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                RawButton button;
                button.button = raw->detail;
                Window root_back = None, child = None;
                int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
                unsigned int buttons = 0;
                XQueryPointer(display, root, &root_back, &child, &root_x, &root_y, &win_x, &win_y,
                              &buttons);
                button.position = {root_x, root_y};
                deliver(button);
            }
            XFreeEventData(display, cookie);
        }
    }

    std::optional<Point> pointer_position() override {
        std::lock_guard lock(queries_.lock);
        Display* display = queries_.get();
        if (!display) return std::nullopt;
        Window root = DefaultRootWindow(display), root_back = None, child = None;
        int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
        unsigned int buttons = 0;
        if (!XQueryPointer(display, root, &root_back, &child, &root_x, &root_y, &win_x, &win_y,
                           &buttons))
            return std::nullopt; // the pointer is on another screen
        return Point{root_x, root_y};
    }

    bool own_window_at(Point physical) override {
        std::lock_guard lock(queries_.lock);
        Display* display = queries_.get();
        if (!display) return false;
        Atom wm_state = XInternAtom(display, "WM_STATE", False);
        Atom wm_pid = XInternAtom(display, "_NET_WM_PID", False);
        Window root = DefaultRootWindow(display);

        // Down the stack of windows at the point: the window manager's frame, then the client
        // window that carries WM_STATE and, from the toolkit, the owner's process id.
        std::vector<Window> chain;
        Window window = root;
        for (int depth = 0; depth < 32; ++depth) {
            Window child = None;
            int x = 0, y = 0;
            if (!XTranslateCoordinates(display, root, window, physical.x, physical.y, &x, &y,
                                       &child) ||
                child == None)
                break;
            window = child;
            chain.push_back(window);
            if (has_property(display, window, wm_state)) {
                chain = {window};
                break;
            }
        }
        for (Window candidate : chain)
            if (auto pid = single_value(display, candidate, wm_pid, XA_CARDINAL))
                return *pid == static_cast<unsigned long>(::getpid());
        return false;
    }

  private:
    OwnDisplay queries_; // for the pointer queries, from any thread
};

} // namespace

std::unique_ptr<InputSource> make_input_source() {
    XInitThreads();
    return std::make_unique<X11InputSource>();
}

} // namespace shell::x11
