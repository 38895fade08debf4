// Presses keys on the X server's own keyboard device (not the XTEST device that xdotool uses,
// whose presses the program rightly drops as injected), as a physical keyboard would.
//
//   press_keys --key CODE             one press and release of the X keycode CODE
//   press_keys PER_SECOND SECONDS     types at a steady rate: each key held 50 ms, the letters of
//                                     the three letter rows taking turns
//   press_keys --type PER_SECOND TEXT types TEXT (lower-case letters, spaces, new lines, full
//                                     stops and commas) at a steady rate, each key held 50 ms
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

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

// The keycodes that type `text` on the server's layout, or nothing when it holds a character of
// another kind.
std::optional<std::vector<unsigned>> codes_for(Display* display, const char* text) {
    std::vector<unsigned> codes;
    for (const char* c = text; *c; ++c) {
        KeySym sym = NoSymbol;
        if (*c >= 'a' && *c <= 'z')
            sym = XK_a + static_cast<KeySym>(*c - 'a');
        else if (*c == ' ')
            sym = XK_space;
        else if (*c == '\n')
            sym = XK_Return;
        else if (*c == '.')
            sym = XK_period;
        else if (*c == ',')
            sym = XK_comma;
        KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (!code) return std::nullopt;
        codes.push_back(code);
    }
    return codes;
}

// Presses `codes` in turn, `rate` a second from the first, each held 50 ms.
void type_at(Display* display, XDevice* keyboard, double rate, const std::vector<unsigned>& codes) {
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration<double>(1.0 / rate);
    const auto hold = std::chrono::milliseconds(50);
    const auto start = clock::now();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<clock::duration>(static_cast<double>(i) * period));
        XTestFakeDeviceKeyEvent(display, keyboard, codes[i], True, nullptr, 0, 0);
        XFlush(display);
        std::this_thread::sleep_for(hold);
        XTestFakeDeviceKeyEvent(display, keyboard, codes[i], False, nullptr, 0, 0);
        XFlush(display);
    }
    XSync(display, False);
}

} // namespace

int main(int argc, char** argv) {
    const bool one_key = argc == 3 && std::strcmp(argv[1], "--key") == 0;
    const bool text = argc == 4 && std::strcmp(argv[1], "--type") == 0;
    const bool steady = argc == 3 && !one_key;
    const double rate = text ? std::atof(argv[2]) : steady ? std::atof(argv[1]) : 0;
    if (!(one_key || text || steady) || (!one_key && rate <= 0)) {
        std::fprintf(stderr, "usage: press_keys --key CODE | press_keys PER_SECOND SECONDS | "
                             "press_keys --type PER_SECOND TEXT\n");
        return 2;
    }
    const double seconds = steady ? std::atof(argv[2]) : 0;
    if (seconds < 0) return 2;

    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XDevice* keyboard = server_keyboard(display);
    if (!keyboard) {
        std::fprintf(stderr, "press_keys: the server has no keyboard device of its own\n");
        return 3;
    }
    std::vector<unsigned> codes;
    if (one_key) {
        codes.push_back(static_cast<unsigned>(std::atoi(argv[2])));
    } else if (text) {
        auto typed = codes_for(display, argv[3]);
        if (!typed) {
            std::fprintf(stderr, "press_keys: a character of the text has no key here\n");
            return 2;
        }
        codes = *typed;
    } else {
        const long total = static_cast<long>(rate * seconds);
        for (long i = 0; i < total; ++i)
            codes.push_back(letters[i % (sizeof letters / sizeof *letters)]);
    }
    if (one_key) {
        XTestFakeDeviceKeyEvent(display, keyboard, codes[0], True, nullptr, 0, 0);
        XTestFakeDeviceKeyEvent(display, keyboard, codes[0], False, nullptr, 0, 0);
        XSync(display, False);
    } else {
        type_at(display, keyboard, rate, codes);
        std::printf("pressed %zu keys\n", codes.size());
    }
    XCloseDevice(display, keyboard);
    XCloseDisplay(display);
    return 0;
}
