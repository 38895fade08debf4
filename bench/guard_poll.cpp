// The cost of the guard's look at the desktop, as its watch makes it: the foreground window
// alone, and the foreground window with the browser's address bar read over the accessibility
// bus. Prints one JSON line of wall times in ms (median, 90th percentile, largest) per kind.
//
//   guard_poll [POLLS]        (default 50; one poll every 400 ms, as the watch polls)
#include "guard/recognition.h"
#include "shell/atspi/atspi_accessibility.h"
#include "shell/x11/x11_desktop.h"

#include <nlohmann/json.hpp>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

nlohmann::json summary(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    auto at = [&](double share) {
        return times[static_cast<std::size_t>(share * (times.size() - 1))];
    };
    return {{"median", at(0.5)}, {"p90", at(0.9)}, {"max", times.back()}};
}

} // namespace

int main(int argc, char** argv) {
    XInitThreads();
    int polls = argc > 1 ? std::stoi(argv[1]) : 50;
    auto desktop = shell::x11::make_desktop();
    auto accessibility = shell::atspi::make_accessibility();
    std::vector<double> foreground, with_address;
    int answered = 0;
    for (int i = 0; i < polls; ++i) {
        auto start = Clock::now();
        auto window = desktop->foreground_window();
        foreground.push_back(ms_since(start));
        if (window && is_browser(window->exe)) {
            auto address = accessibility->address_bar(*window, address_bound);
            if (address) ++answered;
        }
        with_address.push_back(ms_since(start));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    nlohmann::json out = {{"polls", polls},
                          {"addresses_read", answered},
                          {"foreground_ms", summary(foreground)},
                          {"poll_ms", summary(with_address)},
                          {"budget_ms", 400}};
    std::puts(out.dump().c_str());
}
