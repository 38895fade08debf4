// Stands in front of the program's own raw requests to the X server, preloaded into it
// (LD_PRELOAD). It makes them fail, as they fail when a window goes away while they are on their
// way: of the Xlib calls named in QUILLORY_X_FAILS (separated by commas), each one the program
// itself makes (not the toolkit or another library on its behalf) is made on a window that has just
// been destroyed, and one line "x_calls: NAME made to fail" goes to standard error. The libraries
// the program uses, and the processes it starts, make their calls as always.
//
// With QUILLORY_X_LACKS=SHAPE the server seems to lack the shape extension, as some do (the test
// server cannot be started without it): asked, the extension is not there, and a shape request
// does what Xlib does then: it prints that the extension is missing and sends nothing.
//
// With QUILLORY_X_PAUSE=lift each time the program takes a window's shape away it says so
// ("x_calls: veil lifted with its picture", or "without a picture" when it lent the server no
// background for the window first), and when it lent one, it stops ("x_calls: paused") once the
// server has carried the request out: the screen then shows what the server drew into the window,
// before the program draws anything more, until the test lets it go on (SIGCONT).
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <dlfcn.h>
#include <link.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// The program's children (its web processes) are not the program.
__attribute__((constructor)) void leave_children_alone() {
    unsetenv("LD_PRELOAD");
}

bool listed(const char* name) {
    const char* list = std::getenv("QUILLORY_X_FAILS");
    if (!list) return false;
    std::string names = std::string(",") + list + ",";
    return names.find(std::string(",") + name + ",") != std::string::npos;
}

// Whether `address` lies in the program itself: the first object the dynamic linker lists.
bool in_program(const void* address) {
    struct Search {
        std::uintptr_t address;
        bool found = false;
    } search{reinterpret_cast<std::uintptr_t>(address)};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) -> int {
            auto* search = static_cast<Search*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                if (header.p_type != PT_LOAD) continue;
                std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
                if (search->address >= start && search->address < start + header.p_memsz)
                    search->found = true;
            }
            return 1; // the program comes first; nothing after it
        },
        &search);
    return search.found;
}

// Whether the call `name` made from `caller` is to fail; says so when it is.
bool failing(const char* name, const void* caller) {
    if (!listed(name) || !in_program(caller)) return false;
    std::fprintf(stderr, "x_calls: %s made to fail\n", name);
    return true;
}

// A window that was there a moment ago: the server answers a request on it with an error.
Window vanished(Display* display) {
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, window);
    return window;
}

template <class Function> Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool lacks_shapes() {
    const char* lacks = std::getenv("QUILLORY_X_LACKS");
    return lacks && std::strcmp(lacks, "SHAPE") == 0;
}

// Xlib's own words for a request of an extension the server lacks.
bool refused_without_shapes(Display* display) {
    if (!lacks_shapes()) return false;
    std::fprintf(stderr, "Xlib:  extension \"SHAPE\" missing on display \"%s\".\n",
                 DisplayString(display));
    return true;
}

// Whether the program's last background for each window was a picture it lent the server.
std::map<Window, bool> lent;

bool pausing_at_lift() {
    const char* pause = std::getenv("QUILLORY_X_PAUSE");
    return pause && std::strcmp(pause, "lift") == 0;
}

void lifted(Display* display, Window window) {
    const bool with_picture = lent[window];
    std::fprintf(stderr, "x_calls: veil lifted %s\n",
                 with_picture ? "with its picture" : "without a picture");
    if (!with_picture) return;
    XSync(display, False);
    std::fprintf(stderr, "x_calls: paused\n");
    raise(SIGSTOP);
}

} // namespace

#define CALLER __builtin_extract_return_addr(__builtin_return_address(0))

extern "C" {

Bool XShapeQueryExtension(Display* display, int* event_base, int* error_base) {
    if (lacks_shapes()) return False;
    return real<decltype(&XShapeQueryExtension)>("XShapeQueryExtension")(display, event_base,
                                                                         error_base);
}

void XShapeCombineRectangles(Display* display, Window window, int kind, int x, int y,
                             XRectangle* rectangles, int count, int op, int ordering) {
    if (refused_without_shapes(display)) return;
    if (failing("XShapeCombineRectangles", CALLER)) window = vanished(display);
    real<decltype(&XShapeCombineRectangles)>("XShapeCombineRectangles")(
        display, window, kind, x, y, rectangles, count, op, ordering);
}

void XShapeCombineMask(Display* display, Window window, int kind, int x, int y, Pixmap mask,
                       int op) {
    if (refused_without_shapes(display)) return;
    const void* caller = CALLER;
    const Window shaped = window;
    if (failing("XShapeCombineMask", caller)) window = vanished(display);
    real<decltype(&XShapeCombineMask)>("XShapeCombineMask")(display, window, kind, x, y, mask, op);
    if (pausing_at_lift() && mask == None && in_program(caller)) lifted(display, shaped);
}

Pixmap XCreatePixmap(Display* display, Drawable drawable, unsigned width, unsigned height,
                     unsigned depth) {
    if (failing("XCreatePixmap", CALLER)) drawable = vanished(display);
    return real<decltype(&XCreatePixmap)>("XCreatePixmap")(display, drawable, width, height, depth);
}

int XSetWindowBackgroundPixmap(Display* display, Window window, Pixmap pixmap) {
    const void* caller = CALLER;
    if (in_program(caller)) lent[window] = pixmap != None;
    if (failing("XSetWindowBackgroundPixmap", caller)) window = vanished(display);
    return real<decltype(&XSetWindowBackgroundPixmap)>("XSetWindowBackgroundPixmap")(
        display, window, pixmap);
}

int XFreePixmap(Display* display, Pixmap pixmap) {
    if (failing("XFreePixmap", CALLER)) pixmap = vanished(display);
    return real<decltype(&XFreePixmap)>("XFreePixmap")(display, pixmap);
}

int XSetInputFocus(Display* display, Window focus, int revert_to, Time time) {
    if (failing("XSetInputFocus", CALLER)) focus = vanished(display);
    return real<decltype(&XSetInputFocus)>("XSetInputFocus")(display, focus, revert_to, time);
}

Status XGetWindowAttributes(Display* display, Window window, XWindowAttributes* attributes) {
    if (failing("XGetWindowAttributes", CALLER)) window = vanished(display);
    return real<decltype(&XGetWindowAttributes)>("XGetWindowAttributes")(display, window,
                                                                         attributes);
}

int XGetWindowProperty(Display* display, Window window, Atom property, long offset, long length,
                       Bool remove, Atom type, Atom* actual_type, int* actual_format,
                       unsigned long* count, unsigned long* after, unsigned char** data) {
    if (failing("XGetWindowProperty", CALLER)) window = vanished(display);
    return real<decltype(&XGetWindowProperty)>("XGetWindowProperty")(
        display, window, property, offset, length, remove, type, actual_type, actual_format, count,
        after, data);
}

} // extern "C"
