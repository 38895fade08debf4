#include "guard/swat.h"

#include "core/bridge.h"
#include "core/page_calls.h"
#include "core/windows.h"
#include "guard/guard.h"
#include "guard/reach.h"
#include "guard/walk_commands.h"

#include <cmath>

namespace {

// Logical pixels around the cat, the arm's start and the target that the arm may cover on its
// way: its rise and bow, the paw's size and the stroke's half-width, at the largest cat.
constexpr double reach_margin = 90;
// The overlay's area is made of strips this high (logical pixels): small enough to follow a
// slanted reach closely, few enough to stay cheap.
constexpr double reach_strip = 8;
// How far around the target (logical pixels) the overlay's drawing is looked at for the paw: the
// tip of the arm and the middle of the pad lie on the target once the paw is on the tab.
constexpr double paw_spot_radius = 2;

// The overlay's page takes the payload, drawing the arm at rest, as soon as it comes or at its
// load.
constexpr const char* go_line =
    "window.__go = (p) => window.WALK ? WALK.go(p) : addEventListener('load', () => WALK.go(p));";

void fail(App& app) {
    end_swat(app, false, swat_cooldown_seconds);
}

bool under_way(Shared& shared, std::uint64_t id) {
    std::lock_guard lock(shared.swat_lock);
    return shared.swat.episode && shared.swat.episode->id == id;
}

// The episode's time-out: ends it unless it has ended already, and only it.
void start_timeout(App& app, std::uint64_t id) {
    app.shell.start_timer(swat_timeout, [&app, id]() -> std::optional<std::chrono::milliseconds> {
        end_episode(app, id, false);
        return std::nullopt;
    });
}

} // namespace

bool end_episode(App& app, std::uint64_t id, bool calm) {
    if (!under_way(*app.shared, id)) return false;
    // No later episode can be under way: this one still holds `swatting`.
    close_window(app, walk_label);
    if (calm) send(app, cat_calls::swat(cat_calls::SwatStage::Calm));
    return end_swat_episode(app, id, calm ? calm_cooldown_seconds : swat_cooldown_seconds);
}

shell::WindowSpec walk_window(int width, int height) {
    shell::WindowSpec look = window_spec(walk_label, "walk.html", bridge_script() + "\n" + go_line);
    look.width = width;
    look.height = height;
    look.visible = false;
    look.transparent = true;
    look.decorated = false;
    look.shadow = false;
    look.always_on_top = true;
    look.skip_taskbar = true;
    look.resizable = false;
    look.focusable = false;
    look.overlay = true;
    return look;
}

void run_swat(App& app, const Distraction& distraction, bool gentle) {
    if (!app.shell.window_exists(cat_label)) return fail(app);

    std::optional<shell::Rect> window_rect, tab_rect;
    if (app.desktop) window_rect = app.desktop->window_rect(distraction.window.id);
    if (distraction.in_browser && app.accessibility)
        tab_rect = app.accessibility->selected_tab(distraction.window, tab_bound);

    auto cat = app.shell.outer_position(cat_label);
    auto cat_size = app.shell.outer_size(cat_label);
    if (!cat || !cat_size) return fail(app);
    shell::Point target = choose_target(tab_rect, window_rect, *cat, *cat_size);

    std::optional<shell::Monitor> monitor;
    if (auto at = app.shell.monitor_at(target); at && *at) monitor = **at;
    if (!monitor)
        if (auto current = app.shell.current_monitor(cat_label); current && *current)
            monitor = **current;
    if (!monitor || !(monitor->scale > 0)) return fail(app);
    auto from = start_point(*cat, *cat_size, *monitor);
    if (!from) return fail(app);

    close_window(app, walk_label);
    const double s = monitor->scale;
    auto look = walk_window(static_cast<int>(monitor->size.width / s),
                            static_cast<int>(monitor->size.height / s));
    if (build_window(app, look)) return fail(app);
    // Failures from here on leave the overlay unseen; the time-out ends the episode then.
    (void)app.shell.set_outer_position(walk_label, monitor->position);
    (void)app.shell.set_outer_size(walk_label, monitor->size);
    shell::Rect cat_rect{cat->x, cat->y, static_cast<int>(cat_size->width),
                         static_cast<int>(cat_size->height)};
    shell::Rect bounds{monitor->position.x, monitor->position.y,
                       static_cast<int>(monitor->size.width),
                       static_cast<int>(monitor->size.height)};
    const std::vector<shell::Rect> band = reach_area(
        cat_rect, *from, target, scaled(reach_margin, s), bounds, scaled(reach_strip, s));
    (void)app.shell.set_visible_area(walk_label, band);
    (void)app.shell.show_window(walk_label);

    auto point = [&](double x, double y) { return to_logical_json(x, y, monitor->position, s); };
    nlohmann::json payload = {
        {"from", point(from->x, from->y)},
        {"target", point(target.x, target.y)},
        {"gentle", gentle},
        {"win", point(cat->x, cat->y)},
        {"kit", nullptr},
    };
    const int r = scaled(paw_spot_radius, s);
    SwatEpisode episode;
    episode.distraction = distraction;
    episode.gentle = gentle;
    episode.payload = std::move(payload);
    // A target off the overlay (a window reaching above the screen, no tab found) has none: the
    // paw goes out of sight there.
    if (target.x >= bounds.x && target.y >= bounds.y &&
        target.x < bounds.x + static_cast<long long>(bounds.width) &&
        target.y < bounds.y + static_cast<long long>(bounds.height))
        episode.paw_spot =
            shell::Rect{target.x - bounds.x - r, target.y - bounds.y - r, 2 * r + 1, 2 * r + 1};
    std::uint64_t id;
    {
        std::lock_guard lock(app.shared->swat_lock);
        id = episode.id = ++app.shared->swat.episodes;
        app.shared->swat.episode = std::move(episode);
    }
    // A pause or a break while the overlay was being built: from now on the timer's next state
    // would end the episode, but that state may have come already.
    if (!gentle && !guard_active(*app.shared)) {
        end_episode(app, id, true);
        return;
    }
    // The page draws the arm at rest once the kit has come; its reach waits until that is seen.
    (void)app.shell.notify_when_drawn(walk_label, band, [&app, id] { overlay_drawn(app, id); });
    send(app, cat_calls::swat_aim((target.x - from->x) / s, (target.y - from->y) / s));
    if (app.shell.window_exists(cat_label)) send(app, cat_calls::request_walk_kit());
    start_timeout(app, id);
}
