// A window manager that frames each new window the way reparenting managers do, slowly: the
// window goes into a frame that is first created at the screen's corner, is told of its new
// place in the frame, and only after a pause is the frame moved to where the window asked to be
// and mapped. The frame's move is not a move of the window from the manager's point of view,
// so the window hears of it by no event. Programs that read their position while framed (and
// keep that reading) see the corner.
//
//   framing_wm [PAUSE_MS]   runs until killed; prints "ready" once it manages the screen
//
// Later moves and resizes a program asks for are done at once, on the frame. It lists its windows
// for other programs in _NET_CLIENT_LIST_STACKING (bottom to top: the last one shown on top), and
// never gives any of them the keyboard: where the keyboard goes is up to the programs.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

namespace {

bool other_manager = false;

int on_redirect_error(Display*, XErrorEvent*) {
    other_manager = true;
    return 0;
}

// Windows that are destroyed while we work on them are no fault of ours.
int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

void send_configure_notify(Display* display, Window client, int x, int y, int width, int height) {
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = client;
    event.xconfigure.window = client;
    event.xconfigure.x = x;
    event.xconfigure.y = y;
    event.xconfigure.width = width;
    event.xconfigure.height = height;
    XSendEvent(display, client, False, StructureNotifyMask, &event);
}

// The shown windows, bottom to top, as other programs read them.
void publish_stacking(Display* display, const std::vector<Window>& stacking) {
    std::vector<unsigned long> ids(stacking.begin(), stacking.end()); // Xlib's 32-bit items
    XChangeProperty(display, DefaultRootWindow(display),
                    XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(ids.data()),
                    static_cast<int>(ids.size()));
    XFlush(display);
}

void forget(std::vector<Window>& stacking, Window window) {
    stacking.erase(std::remove(stacking.begin(), stacking.end(), window), stacking.end());
}

} // namespace

int main(int argc, char** argv) {
    const int pause_ms = argc > 1 ? std::atoi(argv[1]) : 1500;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "framing_wm: no display\n");
        return 1;
    }
    Window root = DefaultRootWindow(display);
    XSetErrorHandler(on_redirect_error);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    if (other_manager) {
        std::fprintf(stderr, "framing_wm: another window manager runs\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    std::map<Window, Window> framed; // each window's frame
    std::vector<Window> stacking;    // the shown ones, bottom to top
    publish_stacking(display, stacking);
    std::printf("ready\n");
    std::fflush(stdout);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case MapRequest: {
            Window client = event.xmaprequest.window;
            auto known = framed.find(client);
            if (known != framed.end()) {
                XMapWindow(display, client);
                XMapWindow(display, known->second);
                forget(stacking, client);
                stacking.push_back(client);
                publish_stacking(display, stacking);
                break;
            }
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, client, &attributes)) break;
            const int want_x = attributes.x, want_y = attributes.y;
            const int width = attributes.width, height = attributes.height;
            Window frame = XCreateSimpleWindow(display, root, 0, 0, width, height, 0, 0, 0);
            XSelectInput(display, frame, SubstructureRedirectMask | SubstructureNotifyMask);
            XAddToSaveSet(display, client);
            XReparentWindow(display, client, frame, 0, 0);
            // The window's place inside its frame: a real ConfigureNotify while the frame is
            // still at the corner.
            XMoveResizeWindow(display, client, 0, 0, width, height);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
            XMoveWindow(display, frame, want_x, want_y);
            XMapWindow(display, client);
            XMapWindow(display, frame);
            XSync(display, False);
            framed[client] = frame;
            stacking.push_back(client);
            publish_stacking(display, stacking);
            break;
        }
        case ConfigureRequest: {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            auto known = framed.find(request.window);
            if (known == framed.end()) {
                XWindowChanges changes{};
                changes.x = request.x;
                changes.y = request.y;
                changes.width = request.width;
                changes.height = request.height;
                XConfigureWindow(display, request.window,
                                 request.value_mask & (CWX | CWY | CWWidth | CWHeight), &changes);
                break;
            }
            Window frame = known->second;
            XWindowAttributes now;
            if (!XGetWindowAttributes(display, frame, &now)) break;
            int x = request.value_mask & CWX ? request.x : now.x;
            int y = request.value_mask & CWY ? request.y : now.y;
            int width = request.value_mask & CWWidth ? request.width : now.width;
            int height = request.value_mask & CWHeight ? request.height : now.height;
            XMoveResizeWindow(display, frame, x, y, width, height);
            XResizeWindow(display, request.window, width, height);
            // A move of the frame is told to the window, as managers must.
            send_configure_notify(display, request.window, x, y, width, height);
            break;
        }
        case UnmapNotify: {
            auto known = framed.find(event.xunmap.window);
            if (known != framed.end() && event.xunmap.event == known->second) {
                XUnmapWindow(display, known->second);
                forget(stacking, known->first);
                publish_stacking(display, stacking);
            }
            break;
        }
        case DestroyNotify: {
            auto known = framed.find(event.xdestroywindow.window);
            if (known != framed.end()) {
                XDestroyWindow(display, known->second);
                forget(stacking, known->first);
                framed.erase(known);
                publish_stacking(display, stacking);
            }
            break;
        }
        default:
            break;
        }
    }
}
