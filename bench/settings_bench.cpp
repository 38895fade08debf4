// The cost of saving the settings: one save of a year of history on the writer thread (time,
// processor time and bytes), and the longest stall of the main thread while the cat is dragged,
// against a reference measured in the same run: writing the file on the main thread at every
// move, as the host did before it had a writer thread.
#include "core/app.h"
#include "core/prefs.h"
#include "core/shared.h"
#include "core/windows.h"
#include "fake_shell.h"
#include "main/placement.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// What the cat page keeps after a year of daily use.
Prefs year_of_history() {
    std::string history = "{";
    for (int day = 0; day < 366; ++day) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "%s\"2025-%02d-%02d\":{\"count\":%d,\"minutes\":%d}",
                      day ? "," : "", day / 31 + 1, day % 31 + 1, 3 + day % 6, 75 + day % 150);
        history += entry;
    }
    history += "}";
    Prefs prefs;
    prefs.store["wt-history"] = history;
    prefs.store["wt-settings"] =
        R"({"focus":25,"short":5,"long":15,"every":4,"auto":false,"sound":true,"takeover":true})";
    prefs.store["wt-today"] = R"({"date":"2025-12-31","count":4,"minutes":100})";
    prefs.store["wt-cycle"] = "2";
    prefs.onboarded = true;
    prefs.cat_pos = std::array<int32_t, 2>{1020, 554};
    return prefs;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Stalls {
    double longest = 0;
    double median = 0;
};

Stalls summarise(std::vector<Clock::duration> stalls) {
    std::sort(stalls.begin(), stalls.end());
    return {ms(stalls.back()), ms(stalls[stalls.size() / 2])};
}

// A drag of `moves` window moves, one every frame of a 60 Hz screen; `move` handles one.
template <class Move> std::vector<Clock::duration> drag(int moves, Move move) {
    std::vector<Clock::duration> stalls;
    auto next = Clock::now();
    for (int i = 0; i < moves; ++i) {
        auto started = Clock::now();
        move(i);
        stalls.push_back(Clock::now() - started);
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    return stalls;
}

} // namespace

int main(int argc, char** argv) {
    // A folder on the disk under test; the current folder (the build folder) by default.
    fs::path base = argc > 1 ? fs::path(argv[1]) : fs::current_path();
    fs::path dir = base / ("settings-bench-" + std::to_string(getpid()));
    constexpr int moves = 120; // two seconds of dragging
    constexpr int saves = 20;
    Prefs prefs = year_of_history();
    std::size_t file_bytes = format_prefs(prefs).size();
    std::printf("settings.json with 366 days of history: %zu bytes (data folder %s)\n", file_bytes,
                base.c_str());

    // Reference: the file written whole on the main thread at every move.
    Prefs moving = prefs;
    auto old_stalls = drag(moves, [&](int i) {
        moving.cat_pos = std::array<int32_t, 2>{i, i};
        (void)write_prefs_file(dir, moving); // the reference ignores failures, as it did
    });
    Stalls old_drag = summarise(old_stalls);

    // One save at a time on the writer thread.
    // The host needs no desktop to handle a move: the tests' recording shell stands in.
    FakeShell shell;
    shell.create_window(cat_window(""));
    App app{shell, {"settings_bench"}, std::make_unique<Shared>(dir, prefs)};
    Shared& shared = *app.shared;
    for (int i = 0; i < saves; ++i) {
        {
            std::lock_guard lock(shared.host_lock);
            shared.host.prefs.swats = uint32_t(i);
            save_prefs(shared, shared.host.prefs);
        }
        flush_prefs(shared); // one write each
    }
    PrefsWriterStats one = shared.writer.stats();
    double per_save_ms = ms(one.busy) / double(one.writes);
    double per_save_cpu_ms = ms(one.cpu) / double(one.writes);

    // The drag through the host's own handler.
    auto new_stalls = drag(moves, [&](int i) {
        on_cat_window_event(app, {shell::WindowEventKind::Moved, {i, i}});
    });
    flush_prefs(shared);
    PrefsWriterStats after = shared.writer.stats();
    Stalls new_drag = summarise(new_stalls);
    app.shared.reset();
    fs::remove_all(dir);

    std::printf("one save on the writer thread: %.2f ms (%.2f ms processor time), %.0f bytes "
                "written (mean of %llu saves)\n",
                per_save_ms, per_save_cpu_ms, double(one.bytes) / double(one.writes),
                static_cast<unsigned long long>(one.writes));
    std::printf("drag of %d moves at 60 Hz, main thread stall per move:\n", moves);
    std::printf("  writing at every move (reference): longest %.3f ms, median %.3f ms, "
                "%d files written\n",
                old_drag.longest, old_drag.median, moves);
    std::printf("  with the writer thread:            longest %.3f ms, median %.3f ms, "
                "%llu files written\n",
                new_drag.longest, new_drag.median,
                static_cast<unsigned long long>(after.writes - one.writes));
    return 0;
}
