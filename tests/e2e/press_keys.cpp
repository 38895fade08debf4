// Presses keys on the X server's own keyboard device (not the XTEST device that xdotool uses,
// whose presses the program rightly drops as injected), as a physical keyboard would.
//
//   press_keys --key CODE            one press and release of the X keycode CODE
//   press_keys PER_SECOND SECONDS    types at a steady rate: each key held 50 ms, the letters of
//                                    the three letter rows taking turns
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// X keycodes of the letter rows on a US layout: q..p, a..l, z..m.
constexpr unsigned letters[] = {24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 38, 39, 40,
                                41, 42, 43, 44, 45, 46, 52, 53, 54, 55, 56, 57, 58};

XDevice* server_keyboard(Display* display) {
    int count = 0;
    XDeviceInfo* devices = XListInputDevices(display, &count);
    XID id = 0;
    for (int i = 0; i < count; ++i)
        if (devices[i].use == IsXExtensionKeyboard && !std::strstr(devices[i].name, "XTEST"))
            id = devices[i].id;
    if (devices) XFreeDeviceList(devices);
    return id ? XOpenDevice(display, id) : nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: press_keys --key CODE | press_keys PER_SECOND SECONDS\n");
        return 2;
    }
    const bool one_key = std::strcmp(argv[1], "--key") == 0;
    const double rate = one_key ? 0 : std::atof(argv[1]);
    const double seconds = one_key ? 0 : std::atof(argv[2]);
    if (!one_key && (rate <= 0 || seconds < 0)) return 2;

    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XDevice* keyboard = server_keyboard(display);
    if (!keyboard) {
        std::fprintf(stderr, "press_keys: the server has no keyboard device of its own\n");
        return 3;
    }
    if (one_key) {
        unsigned code = static_cast<unsigned>(std::atoi(argv[2]));
        XTestFakeDeviceKeyEvent(display, keyboard, code, True, nullptr, 0, 0);
        XTestFakeDeviceKeyEvent(display, keyboard, code, False, nullptr, 0, 0);
        XSync(display, False);
        XCloseDevice(display, keyboard);
        XCloseDisplay(display);
        return 0;
    }
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration<double>(1.0 / rate);
    const auto hold = std::chrono::milliseconds(50);
    const auto start = clock::now();
    const long total = static_cast<long>(rate * seconds);
    for (long i = 0; i < total; ++i) {
        std::this_thread::sleep_until(start +
                                      std::chrono::duration_cast<clock::duration>(i * period));
        unsigned code = letters[i % (sizeof letters / sizeof *letters)];
        XTestFakeDeviceKeyEvent(display, keyboard, code, True, nullptr, 0, 0);
        XFlush(display);
        std::this_thread::sleep_for(hold);
        XTestFakeDeviceKeyEvent(display, keyboard, code, False, nullptr, 0, 0);
        XFlush(display);
    }
    XSync(display, False);
    std::printf("pressed %ld keys\n", total);
    XCloseDevice(display, keyboard);
    XCloseDisplay(display);
    return 0;
}
