/*
 * Follows the pointer for the cat page on a timer: each tick reads the pointer and, when it moved,
 * sends the page a look call with the pointer in the window's logical pixels and as a share of its
 * monitor. Ticks come every look_fast_interval until look_fast_polls polls in a row saw no change;
 * then the watch marks itself asleep and schedules nothing more. wake_pointer_watch sets moved
 * and, finding the watch asleep, schedules a tick at once; the two flags let only one of the tick
 * and the wake reschedule.
 */
#include "main/pointer_watch.h"

#include "core/app.h"
#include "core/windows.h"

#include <algorithm>
#include <cmath>

namespace {

struct CatGeometry {
    shell::Point position;
    shell::Size size;
    double scale = 1.0;
};

// True while the window is missing, stretched across the screen or hidden.
bool nothing_to_look_at(App& app) {
    if (!app.shell.window_exists(cat_label)) return true;
    Shared& shared = *app.shared;
    std::lock_guard lock(shared.host_lock);
    return shared.host.takeover.has_value() || shared.host.prefs.cat_hidden;
}

std::optional<CatGeometry> cat_geometry(shell::Shell& shell) {
    auto position = shell.outer_position(cat_label);
    auto size = shell.outer_size(cat_label);
    auto scale = shell.scale_factor(cat_label);
    if (!position || !size || !scale) return std::nullopt;
    return CatGeometry{*position, *size, *scale};
}

} // namespace

std::optional<std::chrono::milliseconds> look_pause(const PointerWatch& watch) {
    if (watch.unchanged < look_fast_polls) return look_fast_interval;
    return std::nullopt;
}

std::optional<PageCall> look_call(shell::Point pointer, shell::Point window, shell::Size size,
                                  double scale, const std::optional<shell::Monitor>& monitor) {
    double cx = pointer.x, cy = pointer.y;
    // Example: pointer (1100, 700), window (1000, 600), scale 2 gives (50, 50) logical, inside a
    // 200 x 200 physical window.
    double x = (cx - window.x) / scale;
    double y = (cy - window.y) / scale;
    bool inside = x >= 0 && y >= 0 && x < size.width / scale && y < size.height / scale;
    // With no monitor known, the pointer counts as at the monitor's middle.
    double nx = 0.5, ny = 0.5;
    if (monitor) {
        nx = (cx - monitor->position.x) / monitor->size.width;
        ny = (cy - monitor->position.y) / monitor->size.height;
    }
    // A zero monitor size or scale gives infinity or NaN; such a look is dropped.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(nx) || !std::isfinite(ny) ||
        !(scale > 0))
        return std::nullopt;
    return cat_calls::look(x, y, inside, nx, ny);
}

void poll_pointer(App& app, PointerWatch& watch) {
    if (nothing_to_look_at(app)) {
        // Raised to the threshold, never lowered, so look_pause ends fast polling on this tick.
        watch.unchanged = std::max(watch.unchanged, look_fast_polls);
        return;
    }
    auto pointer = app.input ? app.input->pointer_position() : std::nullopt;
    if (!pointer) { // as if unchanged: a pointer that cannot be asked is not followed forever
        ++watch.unchanged;
        return;
    }
    double cx = pointer->x, cy = pointer->y;
    if (cx == watch.last_x && cy == watch.last_y) {
        ++watch.unchanged;
        return;
    }
    auto cat = cat_geometry(app.shell);
    // Reset even when the window's geometry cannot be read, so a moving pointer keeps the watch
    // polling fast.
    watch.unchanged = 0;
    watch.last_x = cx;
    watch.last_y = cy;
    if (!cat) return;
    std::optional<shell::Monitor> monitor;
    if (auto answer = app.shell.monitor_at(*pointer)) monitor = *answer;
    if (auto call = look_call(*pointer, cat->position, cat->size, cat->scale, monitor))
        send(app, *call);
}

namespace {

std::optional<std::chrono::milliseconds> look_tick(App& app) {
    PointerWatch& watch = app.workers->pointer;
    // Cleared before the poll, so only a wake during this tick counts below.
    watch.moved.store(false);
    poll_pointer(app, watch);
    if (auto pause = look_pause(watch)) return pause;
    watch.asleep.store(true);
    // A move reported during the poll found the watch awake and scheduled nothing: take the
    // watch back, unless that move's wake already did.
    if (watch.moved.load() && watch.asleep.exchange(false)) return look_fast_interval;
    return std::nullopt;
}

void schedule_look(App& app, std::chrono::milliseconds first) {
    app.shell.start_timer(first, [&app] { return look_tick(app); });
}

} // namespace

void start_pointer_watch(App& app) {
    app.workers->pointer.asleep.store(false);
    schedule_look(app, look_fast_interval);
}

void wake_pointer_watch(App& app) {
    PointerWatch& watch = app.workers->pointer;
    watch.moved.store(true);
    if (watch.asleep.exchange(false)) schedule_look(app, std::chrono::milliseconds{0});
}
