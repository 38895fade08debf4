// Changes the size of the X screen's one monitor, as a user's xrandr would, and holds it there
// until it is stopped: the virtual X server forgets a mode, and with it the size, when the client
// that made it goes away.
//
//   screen_size WIDTH HEIGHT    prints "ready" once the monitor has its new size, then waits
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: screen_size WIDTH HEIGHT\n");
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    XSynchronize(display, True); // an error ends the program at the request that caused it
    Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResources(display, root);
    if (!resources || resources->noutput < 1 || resources->ncrtc < 1) {
        std::fprintf(stderr, "no monitor to resize\n");
        return 1;
    }
    RROutput output = resources->outputs[0];
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    RRCrtc crtc = info->crtc ? info->crtc : resources->crtcs[0];

    RRMode mode = 0;
    for (int i = 0; i < resources->nmode; ++i)
        if (resources->modes[i].width == unsigned(width) &&
            resources->modes[i].height == unsigned(height))
            mode = resources->modes[i].id;
    if (!mode) {
        std::string name = std::to_string(width) + "x" + std::to_string(height);
        XRRModeInfo* made = XRRAllocModeInfo(name.c_str(), static_cast<int>(name.size()));
        made->width = unsigned(width);
        made->height = unsigned(height);
        made->hTotal = unsigned(width);
        made->vTotal = unsigned(height);
        made->dotClock = 60ul * unsigned(width) * unsigned(height);
        mode = XRRCreateMode(display, root, made);
        XRRFreeModeInfo(made);
        XRRAddOutputMode(display, output, mode);
    }
    XGrabServer(display);
    XRRSetCrtcConfig(display, resources, crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
    XRRSetScreenSize(display, root, width, height, width * 254 / 960, height * 254 / 960);
    Status status = XRRSetCrtcConfig(display, resources, crtc, CurrentTime, 0, 0, mode, RR_Rotate_0,
                                     &output, 1);
    XUngrabServer(display);
    XSync(display, False);
    if (status != RRSetConfigSuccess) {
        std::fprintf(stderr, "the monitor kept its size\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::signal(SIGTERM, [](int) { _exit(0); });
    for (;;)
        pause();
}
