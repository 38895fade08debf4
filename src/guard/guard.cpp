/*
 * Runs the guard's watch and keeps the swat state that the watch, the timer and the test swat
 * share. Each pass sleeps, then checks the switch, the cooldown and a running focus session. It
 * then asks recognition for a distraction and commits through commit_swat before acting, so only
 * one response is under way. The strict style reaches at once; the others warn, wait, and check
 * again that the session runs and the same window is in front. end_swat and end_swat_episode clear
 * the state and set the cooldown that may_look honours.
 */
#include "guard/guard.h"

#include "core/page_calls.h"
#include "core/threads.h"
#include "guard/recognition.h"
#include "guard/swat.h"

namespace {

enum class Style { Strict, Warn, Gentle };

// Compared byte for byte: anything but "strict" and "gentle" is the warn style.
Style style_of(const std::optional<std::string>& stored) {
    if (stored == "strict") return Style::Strict;
    if (stored == "gentle") return Style::Gentle;
    return Style::Warn;
}

// The cheap tests, under both locks (main first): the switch, a response under way, the cooldown.
bool may_look(App& app) {
    std::lock_guard host(app.shared->host_lock);
    std::lock_guard swat(app.shared->swat_lock);
    if (app.shared->host.prefs.swat_on == false || app.shared->swat.swatting) return false;
    // Quiet until the time end_swat set: with calm_cooldown_seconds at 3, no look for 3 s.
    return app.clock.now() >= app.shared->swat.cooldown_until;
}

bool still_in_front(App& app, const Distraction& distraction) {
    auto window = app.desktop->foreground_window();
    return window && window->id == distraction.window.id;
}

} // namespace

bool guard_active(Shared& shared) {
    std::lock_guard lock(shared.host_lock);
    const nlohmann::json& state = shared.host.last_state;
    if (!state.is_object()) return false;
    auto mode = state.find("mode");
    // A missing mode, or one that is not a string, counts as focus; only another string turns the
    // guard off, so {"running":true} is active and {"mode":"break","running":true} is not.
    bool focus = mode == state.end() || !mode->is_string() || *mode == "focus";
    auto running = state.find("running");
    return focus && running != state.end() && *running == true;
}

bool commit_swat(Shared& shared) {
    std::lock_guard lock(shared.swat_lock);
    // Test and set in one hold of swat_lock, so two callers cannot both see false.
    if (shared.swat.swatting) return false;
    shared.swat.swatting = true;
    return true;
}

void end_swat(App& app, bool calm, int cooldown_seconds) {
    // The calm call goes out before swat_lock is taken, so the lock is not held while the page is
    // called.
    if (calm) send(app, cat_calls::swat(cat_calls::SwatStage::Calm));
    std::lock_guard lock(app.shared->swat_lock);
    app.shared->swat.swatting = false;
    app.shared->swat.episode.reset();
    app.shared->swat.cooldown_until = app.clock.now() + std::chrono::seconds(cooldown_seconds);
}

bool end_swat_episode(App& app, std::uint64_t id, int cooldown_seconds) {
    std::lock_guard lock(app.shared->swat_lock);
    SwatState& swat = app.shared->swat;
    // A stale id, for an episode already ended or replaced, leaves the state alone, so a late end
    // cannot clear a newer response.
    if (!swat.episode || swat.episode->id != id) return false;
    swat.swatting = false;
    swat.episode.reset();
    swat.cooldown_until = app.clock.now() + std::chrono::seconds(cooldown_seconds);
    return true;
}

void guard_follow_timer(App& app) {
    if (guard_active(*app.shared)) return;
    std::optional<std::uint64_t> id;
    {
        std::lock_guard lock(app.shared->swat_lock);
        const auto& episode = app.shared->swat.episode;
        // The test swat reaches whatever the timer does, and closes nothing.
        if (episode && !episode->gentle) id = episode->id;
    }
    // The id is copied out under swat_lock and the episode is ended after the lock is released.
    if (id) end_episode(app, *id, true);
}

void guard_pass(App& app) {
    // The sleep comes first, so a pass that returns early still waits guard_poll before the next
    // one.
    app.clock.sleep(guard_poll);
    if (!may_look(app) || !guard_active(*app.shared)) return;
    auto found = is_distracting_foreground(app);
    // Committing after recognition means a response committed elsewhere in the meantime makes this
    // pass give up.
    if (!found || !commit_swat(*app.shared)) return;

    std::optional<std::string> stored_style;
    {
        std::lock_guard lock(app.shared->host_lock);
        stored_style = app.shared->host.prefs.swat_style;
    }
    Style style = style_of(stored_style);
    if (style == Style::Strict) return run_swat(app, *found, false);

    send(app, cat_calls::swat(cat_calls::SwatStage::Warn));
    app.clock.sleep(guard_look);
    // After the 600 ms warning, a stopped session or another window in front ends the response
    // calmly with the short cooldown.
    if (!guard_active(*app.shared) || !still_in_front(app, *found))
        return end_swat(app, true, calm_cooldown_seconds);
    if (style == Style::Gentle) {
        send(app, cat_calls::swat(cat_calls::SwatStage::NoNo));
        return end_swat(app, false, swat_cooldown_seconds);
    }
    // Recognition runs again so the reach acts on what is in front now, not on what the first look
    // found.
    auto again = is_distracting_foreground(app);
    if (!again || again->window.id != found->window.id)
        return end_swat(app, true, calm_cooldown_seconds);
    run_swat(app, *again, false);
}

void guard_loop(App& app) {
    // stopping is read only between passes, so the loop ends after the pass in progress, sleeps
    // included.
    while (!app.workers->stopping)
        guard_pass(app);
}

void start_guard(App& app) {
    // A second call does nothing while the thread is joinable.
    if (!app.desktop || app.workers->guard.joinable()) return;
    app.workers->guard = start_thread([&app] { guard_loop(app); });
}
