// Figures for the global input relay and the pointer watch:
// - latency from a key event arriving on the hook thread to the host handing the page call
//   `key(...)` to the web view (the page's own run of WT.key cannot be timed from outside without
//   a hook in the page, so the web view's share is not in these figures);
// - the CPU time of the pointer watch while the pointer rests, with the real X11 pointer query
//   when a display is there (run under xvfb-run), otherwise with a fake one; its main-loop timer
//   is run on this thread.
#include "../tests/unit/fake_input.h"
#include "../tests/unit/fake_shell.h"

#include "main/input_relay.h"
#include "main/pointer_watch.h"
#include "shell/x11/x11_input.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int key_count = 1000;

// Delivers key presses one at a time, each once the previous one has reached the shell.
class KeySource final : public shell::InputSource {
  public:
    std::atomic<int>& handed;
    std::vector<Clock::time_point> sent;
    explicit KeySource(std::atomic<int>& handed_to_view) : handed(handed_to_view) {}

    void run(const std::function<void(const shell::RawInput&)>& deliver) override {
        const int codes[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36}; // a, b, c, d, e, f, ...
        for (int i = 0; i < key_count; ++i) {
            int code = codes[i % 10];
            sent.push_back(Clock::now());
            deliver(shell::RawKey{code, true, false, false});
            deliver(shell::RawKey{code, false, false, false});
            while (handed.load() <= i)
                std::this_thread::yield();
        }
    }
    std::optional<shell::Point> pointer_position() override { return std::nullopt; }
    bool own_window_at(shell::Point) override { return false; }
};

double micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void key_latency() {
    TestApp t;
    t.shell.windows["cat"];
    std::atomic<int> handed{0};
    std::vector<Clock::time_point> arrived(key_count);
    t.shell.on_eval = [&](const std::string&, const std::string&) {
        arrived[static_cast<std::size_t>(handed.load())] = Clock::now();
        handed.fetch_add(1);
    };
    KeySource source(handed);
    t.app.input = &source;
    start_input_relay(t.app); // starts the hook thread on `source` and the relay thread
    while (handed.load() < key_count)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    t.app.workers.reset(); // the hook and relay threads end before `source` goes

    std::vector<double> latency;
    for (int i = 0; i < key_count; ++i)
        latency.push_back(micros(arrived[static_cast<std::size_t>(i)] -
                                 source.sent[static_cast<std::size_t>(i)]));
    std::sort(latency.begin(), latency.end());
    std::printf("key event on the hook thread -> key() handed to the web view, %d keys:\n",
                key_count);
    std::printf("  median %.1f us, p95 %.1f us, max %.1f us\n", latency[latency.size() / 2],
                latency[latency.size() * 95 / 100], latency.back());
}

double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void pointer_watch_at_rest(std::chrono::seconds span) {
    TestApp t;
    t.shell.windows["cat"].size = {240, 236};
    t.shell.monitors = {make_monitor(0, 0, 1280, 800)};
    std::unique_ptr<shell::InputSource> x11;
    FakeInputSource fake;
    fake.pointer = shell::Point{300, 300};
    const bool real = std::getenv("DISPLAY") != nullptr;
    if (real) x11 = shell::x11::make_input_source();
    t.app.input = real ? x11.get() : &fake;

    int polls = 0;
    double cpu_start = thread_cpu_ms();
    auto end = Clock::now() + span;
    // The fake shell's timer, run here as the main loop would run it.
    start_pointer_watch(t.app);
    while (Clock::now() < end) {
        std::this_thread::sleep_for(t.shell.timers.at(0).due);
        t.shell.fire_timers();
        ++polls;
    }
    double cpu = thread_cpu_ms() - cpu_start;
    double seconds = static_cast<double>(span.count());
    std::printf("pointer watch at rest for %.0f s (%s pointer query): %d polls, %zu look calls,\n",
                seconds, real ? "X11" : "fake", polls, t.shell.evals.size());
    std::printf("  thread CPU %.2f ms in all, %.3f ms a second (%.4f %% of a core)\n", cpu,
                cpu / seconds, cpu / seconds / 10.0);
}

} // namespace

int main() {
    key_latency();
    pointer_watch_at_rest(std::chrono::seconds(5));
}
