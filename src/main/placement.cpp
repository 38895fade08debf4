#include "main/placement.h"

#include "core/page_calls.h"
#include "core/windows.h"
#include "main/cat_page.h"
#include "main/pointer_watch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace {
// Half the window's logical size, added to its physical place without scaling.
constexpr double test_offset_x = cat_width / 2.0;
constexpr double test_offset_y = cat_height / 2.0;
constexpr double corner_offset_x = 260;
constexpr double corner_offset_y = 246;
// How long a stretched window stays veiled when the page does not say that it has drawn there
// (its process is busy or gone): the user then sees the window as it is.
constexpr std::chrono::milliseconds unveil_at_last{1500};
// How long the cat window counts as on its way to a place the program sent it to, at most: a
// window shown again may be moved more than once by the desktop before it settles, and a window
// manager that keeps it elsewhere leaves it there. A drag the user starts ends it at once.
constexpr std::chrono::milliseconds arrival_at_last{3000};

shell::Point test_point(shell::Point place) {
    return {truncate_to_pixels(place.x + test_offset_x),
            truncate_to_pixels(place.y + test_offset_y)};
}

// Where a cat window standing at `place` belongs on the monitors as they are: there, when its test
// point lies on one of them; else the corner of the nearest one. Nothing when they cannot be asked.
std::optional<shell::Point> kept_on_a_monitor(App& app, shell::Point place) {
    shell::MonitorAnswer on = app.shell.monitor_at(test_point(place));
    if (!on) return std::nullopt;
    if (*on) return place;
    shell::MonitorAnswer nearest = app.shell.monitor_nearest(test_point(place));
    if (!nearest || !*nearest) return std::nullopt;
    return corner_position(**nearest);
}

// Unveils the stretched window, when it is still the stretch numbered `number`.
void unveil(App& app, unsigned number) {
    {
        std::lock_guard lock(app.shared->host_lock);
        std::optional<Takeover>& takeover = app.shared->host.takeover;
        if (!takeover || !takeover->veiled || takeover->number != number) return;
        takeover->veiled = false;
    }
    (void)app.shell.set_veiled(cat_label, false);
}

// The cat's size at its desk, in physical pixels.
shell::Size desk_size(double scale) {
    return {static_cast<unsigned>(truncate_to_pixels(cat_width * scale)),
            static_cast<unsigned>(truncate_to_pixels(cat_height * scale))};
}

// The cat's place at its desk becomes `place`, saved with the scale it stands at. Lock held.
void keep_at_desk(Shared& shared, shell::Point place, std::optional<double> scale) {
    HostState& host = shared.host;
    if (!host.cat_desk) host.cat_desk = CatDesk{place, std::nullopt};
    host.cat_desk->place = place;
    host.prefs.cat_pos = std::array<int32_t, 2>{place.x, place.y};
    host.prefs.cat_scale = scale;
    save_prefs(shared, host.prefs);
}

// The way to the desk place numbered `arrival` is over, if it still runs: the window was last seen
// where it stands, and nothing more may come to say so. Where that is, at the desk size, when the
// program did not put it there, is the user's: a move made while the desktop was still settling
// the window.
void end_arrival(App& app, unsigned arrival) {
    // Asked before the lock: the timer runs on the main thread, which answers at once.
    std::optional<double> scale = app.shell.scale_factor(cat_label);
    Shared& shared = *app.shared;
    std::lock_guard lock(shared.host_lock);
    HostState& host = shared.host;
    if (!host.cat_desk || host.cat_desk->arrivals != arrival || !host.cat_desk->arriving_until)
        return;
    CatDesk& desk = *host.cat_desk;
    desk.arriving_until.reset();
    std::optional<shell::Point> seen = std::exchange(desk.last_seen, std::nullopt);
    if (!seen || *seen == desk.place || host.takeover || host.prefs.cat_hidden) return;
    keep_at_desk(shared, *seen, scale);
}

// The program sends the window to its desk place: what the window reports for a moment after is
// its way there, not the user's move; `shown_again` when the window comes back from a hide or a
// stretch, whose way does not end at the first sight of it there but when its time is over.
// Lock held.
void begin_arrival(App& app, bool shown_again) {
    std::optional<CatDesk>& desk = app.shared->host.cat_desk;
    if (!desk) return;
    desk->arriving_until = app.clock.now() + arrival_at_last;
    desk->arrived_when_seen = !shown_again;
    desk->last_seen.reset();
    const unsigned arrival = ++desk->arrivals;
    if (!shown_again) return;
    app.shell.start_timer(arrival_at_last,
                          [&app, arrival]() -> std::optional<std::chrono::milliseconds> {
                              end_arrival(app, arrival);
                              return std::nullopt;
                          });
}

// Sends the window to a new desk place of the program's choosing, which is saved. No lock held.
std::optional<std::string> move_to_desk(App& app, const std::string& label, shell::Point place) {
    std::optional<double> scale = app.shell.scale_factor(label);
    {
        std::lock_guard lock(app.shared->host_lock);
        keep_at_desk(*app.shared, place, scale);
        begin_arrival(app, false);
    }
    return app.shell.set_outer_position(label, place);
}

// The stretched window leaves the keyboard where it found it: with the window that had it, or,
// where that is gone, is another program's now, or it was the cat's own, with the topmost window
// of another program (or none).
void give_keyboard_back(App& app, const std::optional<shell::ForegroundWindow>& keyboard_from) {
    if (!app.shell.has_focus(cat_label)) return; // the user took it elsewhere meanwhile
    if (keyboard_from && app.desktop && !app.desktop->activate_window(*keyboard_from)) return;
    (void)app.shell.release_focus(cat_label);
}

// One axis of rescaled_position. Near an edge: the same logical distance to it. Further in, where
// that distance would carry the window past the middle: the same share of the room left beside it.
int32_t rescaled_axis(int32_t saved, int32_t start, unsigned length, double old_size,
                      double new_size, double ratio) {
    double end = double(start) + double(length);
    double before = double(saved) - start;
    double after = end - (double(saved) + old_size);
    double old_room = double(length) - old_size, new_room = double(length) - new_size;
    double place;
    if (std::min(before, after) * ratio <= new_room / 2)
        place = before <= after ? start + before * ratio : end - new_size - after * ratio;
    else
        place = start + (old_room > 0 ? before / old_room : 0) * new_room;
    place = std::min(place, end - new_size);
    place = std::max(place, double(start));
    return truncate_to_pixels(place);
}
} // namespace

int32_t truncate_to_pixels(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::trunc(value));
}

shell::Point corner_position(const shell::Monitor& monitor) {
    return {monitor.work_position.x + static_cast<int>(monitor.work_size.width) -
                truncate_to_pixels(corner_offset_x * monitor.scale),
            monitor.work_position.y + static_cast<int>(monitor.work_size.height) -
                truncate_to_pixels(corner_offset_y * monitor.scale)};
}

shell::Point rescaled_position(shell::Point saved, double saved_scale,
                               const shell::Monitor& monitor) {
    double ratio = monitor.scale / saved_scale;
    return {rescaled_axis(saved.x, monitor.work_position.x, monitor.work_size.width,
                          cat_width * saved_scale, cat_width * monitor.scale, ratio),
            rescaled_axis(saved.y, monitor.work_position.y, monitor.work_size.height,
                          cat_height * saved_scale, cat_height * monitor.scale, ratio)};
}

void snap_cat_to_corner(App& app, const std::string& label) {
    shell::MonitorAnswer answer = app.shell.current_monitor(label);
    if (!answer) answer = app.shell.primary_monitor();
    if (!answer || !*answer) return;
    // A window that cannot be moved stays where the window manager put it.
    (void)move_to_desk(app, label, corner_position(**answer));
}

std::optional<std::string> place_cat_window(App& app,
                                            const std::optional<std::array<int32_t, 2>>& cat_pos,
                                            std::optional<double> cat_scale) {
    watch_monitors(app);
    if (cat_pos) {
        auto [x, y] = *cat_pos;
        shell::MonitorAnswer answer = app.shell.monitor_at(test_point({x, y}));
        if (answer && *answer) {
            const shell::Monitor& monitor = **answer;
            shell::Point place{x, y};
            if (cat_scale && *cat_scale != monitor.scale)
                place = rescaled_position(place, *cat_scale, monitor);
            return move_to_desk(app, cat_label, place);
        }
    }
    snap_cat_to_corner(app, cat_label);
    return std::nullopt;
}

void watch_monitors(App& app) {
    app.shell.set_monitors_handler([&app] { on_monitors_changed(app); });
}

void on_monitors_changed(App& app) {
    if (!app.shell.window_exists(cat_label)) return;
    Shared& shared = *app.shared;
    std::optional<Takeover> takeover;
    std::optional<CatDesk> desk;
    {
        std::lock_guard lock(shared.host_lock);
        takeover = shared.host.takeover;
        desk = shared.host.cat_desk;
    }
    if (!takeover) {
        auto position = desk ? std::optional(desk->place) : app.shell.outer_position(cat_label);
        if (!position) return;
        auto place = kept_on_a_monitor(app, *position);
        if (place && *place != *position) (void)move_to_desk(app, cat_label, *place);
        return;
    }
    // A break in progress covers its monitor as it now is, and the place to return to afterwards
    // lies on a monitor.
    auto across_at = app.shell.outer_position(cat_label);
    if (!across_at) return;
    shell::MonitorAnswer answer = app.shell.monitor_nearest(*across_at);
    if (!answer || !*answer) return;
    const shell::Monitor& monitor = **answer;
    auto back_to = kept_on_a_monitor(app, takeover->position);
    {
        std::lock_guard lock(shared.host_lock);
        if (!shared.host.takeover) return; // the break ended meanwhile
        shared.host.takeover->across = monitor.size;
        if (back_to) shared.host.takeover->position = *back_to; // saved once it is back
    }
    (void)app.shell.set_outer_bounds(cat_label, monitor.position, monitor.size);
}

void on_cat_window_event(App& app, const shell::WindowEvent& event) {
    switch (event.kind) {
    case shell::WindowEventKind::Moved:
        return save_cat_position(app, event.position, event.size);
    case shell::WindowEventKind::CloseRequested:
        // The cat window is never destroyed: closing it is hiding it, as the tray's item does.
        return set_cat_visible(app, false);
    case shell::WindowEventKind::Destroyed:
        return forget_cat_window(app);
    case shell::WindowEventKind::PageProcessEnded:
        return on_cat_page_ended(app, std::chrono::steady_clock::now());
    case shell::WindowEventKind::DragEnded:
        // The desktop kept the release from the page, which would wait for it and ignore the
        // next press.
        return send(app, cat_calls::dropped());
    }
}

void save_cat_position(App& app, shell::Point position, std::optional<shell::Size> size) {
    Shared& shared = *app.shared;
    // Asked before the lock: the window's handler runs on the main thread, which answers at once.
    std::optional<double> scale = app.shell.scale_factor(cat_label);
    std::lock_guard lock(shared.host_lock);
    HostState& host = shared.host;
    // Only the user moves the cat at its desk; across the screen, or hidden, it is not there. Nor
    // is a window of another size: it is on its way to or from a stretch, whatever the program
    // asked for last, since the desktop carries requests out later.
    if (host.takeover || host.prefs.cat_hidden) return;
    const bool desk_sized = !size || !scale || *size == desk_size(*scale);
    if (CatDesk* desk = host.cat_desk ? &*host.cat_desk : nullptr; desk && desk->arriving_until) {
        // Seen at its place, a window shown again is not yet settled there: a window manager that
        // frames it may still move it once more.
        const bool arrived = desk_sized && desk->arrived_when_seen && position == desk->place;
        if (arrived || app.clock.now() >= *desk->arriving_until) desk->arriving_until.reset();
        if (arrived) return;
        if (desk->arriving_until) { // on its way there, as far as anyone can tell yet
            desk->last_seen = desk_sized ? std::optional(position) : std::nullopt;
            return;
        }
    }
    if (!desk_sized) return;
    if (host.cat_desk && position == host.cat_desk->place) return;
    keep_at_desk(shared, position, scale);
}

bool begin_cat_drag(App& app) {
    std::lock_guard lock(app.shared->host_lock);
    HostState& host = app.shared->host;
    if (host.takeover) return false;
    if (host.cat_desk) host.cat_desk->arriving_until.reset(); // the user moves it from here on
    return true;
}

void forget_cat_window(App& app) {
    {
        std::lock_guard lock(app.shared->host_lock);
        app.shared->host.takeover.reset();
        app.shared->host.last_state = nullptr;
    }
    host_changed(app);
}

void enter_takeover(App& app) {
    if (!app.shell.window_exists(cat_label)) return;
    Shared& shared = *app.shared;
    // Asked before the lock: the other program's window is on another connection.
    std::optional<shell::ForegroundWindow> keyboard_from;
    if (!app.shell.has_focus(cat_label) && app.desktop)
        keyboard_from = app.desktop->foreground_window();
    shell::Monitor monitor;
    std::optional<shell::Point> place;
    bool hidden;
    unsigned number;
    {
        // Runs on the main thread, so the shell answers these queries directly.
        std::lock_guard lock(shared.host_lock);
        HostState& host = shared.host;
        if (host.takeover) return;
        // The place to return to is the program's own record: the window may be on its way
        // somewhere (back from a stretch, or shown again after a hide) and read as anywhere.
        place = host.cat_desk ? std::optional(host.cat_desk->place)
                              : app.shell.outer_position(cat_label);
        auto scale = app.shell.scale_factor(cat_label);
        auto answer = app.shell.current_monitor(cat_label);
        if (!place || !scale || !answer || !*answer) return;
        monitor = **answer;
        if (!host.cat_desk) host.cat_desk = CatDesk{*place, std::nullopt};
        host.cat_desk->arriving_until.reset();
        number = ++host.takeovers;
        hidden = host.prefs.cat_hidden;
        host.takeover =
            Takeover{*place, desk_size(*scale), monitor.size, true, number, keyboard_from};
    }
    // Each step goes as far as the window lets it; the page's overlay shows whatever the window
    // manages, and leaving restores the geometry saved above. Veiled until the page has drawn its
    // overlay across the screen: until then the new size shows a blank window. A hidden cat is
    // shown at its place before it goes across, or a window manager would put it anywhere.
    (void)app.shell.set_veiled(cat_label, true);
    (void)app.shell.set_backdrop(cat_label, true);
    if (hidden) (void)app.shell.set_outer_position(cat_label, *place);
    (void)app.shell.show_window(cat_label);
    (void)app.shell.set_outer_bounds(cat_label, monitor.position, monitor.size);
    (void)app.shell.focus_window(cat_label);
    // The last resort of this stretch only: a break that ends and another that starts within it
    // has a moment of its own.
    app.shell.start_timer(unveil_at_last,
                          [&app, number]() -> std::optional<std::chrono::milliseconds> {
                              unveil(app, number);
                              return std::nullopt;
                          });
}

void on_overlay_painted(App& app, double width, double height) {
    std::optional<double> scale = app.shell.scale_factor(cat_label);
    if (!scale) return;
    {
        std::lock_guard lock(app.shared->host_lock);
        const std::optional<Takeover>& takeover = app.shared->host.takeover;
        if (!takeover || !takeover->veiled) return;
        // Drawn before the window reached its new size: the blank new size would still show.
        if (std::abs(width * *scale - takeover->across.width) > 2 * *scale ||
            std::abs(height * *scale - takeover->across.height) > 2 * *scale)
            return;
    }
    // The page's drawing may still be on its way to the window: the veil waits for it there. Still
    // veiled as far as the stretch knows, so that its last resort and its end lift the veil
    // whatever the window has drawn.
    (void)app.shell.unveil_once_drawn(cat_label);
}

void exit_takeover(App& app) {
    if (!app.shell.window_exists(cat_label)) return;
    Shared& shared = *app.shared;
    std::optional<Takeover> saved;
    bool cat_hidden = false;
    std::optional<double> scale = app.shell.scale_factor(cat_label);
    {
        std::lock_guard lock(shared.host_lock);
        HostState& host = shared.host;
        saved = std::exchange(host.takeover, std::nullopt);
        if (saved) {
            cat_hidden = host.prefs.cat_hidden;
            // A change of monitors during the stretch found the cat another place.
            if (!host.cat_desk || host.cat_desk->place != saved->position)
                keep_at_desk(shared, saved->position, scale);
            begin_arrival(app, true);
        }
    }
    if (!saved) return;
    // As on entering: a step the window refuses leaves it as it is, and nothing is retried.
    (void)app.shell.set_backdrop(cat_label, false);
    (void)app.shell.set_outer_bounds(cat_label, saved->position, saved->size);
    if (saved->veiled) (void)app.shell.set_veiled(cat_label, false);
    give_keyboard_back(app, saved->keyboard_from);
    if (cat_hidden)
        (void)app.shell.hide_window(cat_label);
    else
        wake_pointer_watch(app); // the pointer may have moved while the watch slept
}

void set_cat_visible(App& app, bool show) {
    Shared& shared = *app.shared;
    bool in_takeover;
    std::optional<shell::Point> place;
    {
        std::lock_guard lock(shared.host_lock);
        HostState& host = shared.host;
        host.prefs.cat_hidden = !show;
        save_prefs(shared, host.prefs);
        in_takeover = host.takeover.has_value();
        if (show && !in_takeover && host.cat_desk) {
            place = host.cat_desk->place;
            begin_arrival(app, true);
        }
    }
    if (app.shell.window_exists(cat_label)) {
        // The choice is saved either way; a window that refuses shows it at the next start.
        // Shown, it stands at its desk place, wherever a window manager would put a window
        // that comes back.
        if (place) (void)app.shell.set_outer_position(cat_label, *place);
        if (show || in_takeover)
            (void)app.shell.show_window(cat_label);
        else
            (void)app.shell.hide_window(cat_label);
    }
    if (show && !in_takeover) wake_pointer_watch(app); // it slept while the cat was hidden
    host_changed(app);
}

void toggle_cat_visible(App& app) {
    bool cat_hidden;
    {
        std::lock_guard lock(app.shared->host_lock);
        cat_hidden = app.shared->host.prefs.cat_hidden;
    }
    // Flips whatever the menus say: a hidden cat is shown, a shown one hidden.
    set_cat_visible(app, cat_hidden);
}
