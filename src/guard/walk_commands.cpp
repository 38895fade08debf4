#include "guard/walk_commands.h"

#include "core/page_calls.h"
#include "core/windows.h"
#include "guard/guard.h"
#include "guard/recognition.h"
#include "guard/swat.h"

#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

struct Episode {
    std::uint64_t id;
    Distraction distraction;
    bool gentle;
};

std::optional<Episode> current_episode(Shared& shared) {
    std::lock_guard lock(shared.swat_lock);
    if (!shared.swat.episode) return std::nullopt;
    const SwatEpisode& episode = *shared.swat.episode;
    return Episode{episode.id, episode.distraction, episode.gentle};
}

// Whether the tap may still act: its episode is the one under way, and a focus session runs now.
// A session that has stopped meanwhile ends the episode calmly.
bool still_acting(App& app, std::uint64_t id) {
    auto episode = current_episode(*app.shared);
    if (!episode || episode->id != id) return false;
    if (guard_active(*app.shared)) return true;
    end_episode(app, id, true);
    return false;
}

// The window in front still shows a distraction: the user may have moved to another tab or site.
bool still_distracting(App& app, const Distraction& distraction) {
    auto again = is_distracting_foreground(app);
    return again && again->in_browser && again->window.id == distraction.window.id;
}

// Marks a tap of episode `id` as handed to a worker; false when that episode has ended.
bool begin_tap(Shared& shared, std::uint64_t id) {
    std::lock_guard lock(shared.swat_lock);
    auto& episode = shared.swat.episode;
    if (!episode || episode->id != id) return false;
    ++episode->taps;
    return true;
}

// A tap of episode `id` has finished: when the overlay said "done" meanwhile, the episode ends
// now, as "done" would have ended it.
void end_tap(App& app, std::uint64_t id) {
    {
        std::lock_guard lock(app.shared->swat_lock);
        auto& episode = app.shared->swat.episode;
        if (!episode || episode->id != id) return;
        if (episode->taps > 0) --episode->taps;
        if (episode->taps > 0 || !episode->done) return;
    }
    end_swat_episode(app, id, swat_cooldown_seconds);
}

// The overlay of episode `id` has finished. The episode ends, unless a tap is still under way:
// its Ctrl+W and its count belong to the episode, which then ends when that tap has finished.
void overlay_done(App& app, std::uint64_t id) {
    close_window(app, walk_label);
    {
        std::lock_guard lock(app.shared->swat_lock);
        auto& episode = app.shared->swat.episode;
        if (episode && episode->id == id && episode->taps > 0) {
            episode->done = true;
            return;
        }
    }
    end_swat_episode(app, id, swat_cooldown_seconds);
}

// Hands the tap of `episode` to a worker: the desktop's answers may take a while.
void tap(App& app, const Episode& episode) {
    if (!begin_tap(*app.shared, episode.id)) return;
    bool queued = app.workers->tasks.post([&app, episode] {
        strike(app, episode.id, episode.distraction, episode.gentle);
        end_tap(app, episode.id);
    });
    if (!queued) {
        std::fputs("Quillory: too many tasks waiting; a swat was dropped\n", stderr);
        end_tap(app, episode.id);
    }
}

// Where the paw of episode `id` shows once on the tab; none when that cannot be seen.
std::optional<shell::Rect> paw_spot(Shared& shared, std::uint64_t id) {
    std::lock_guard lock(shared.swat_lock);
    const auto& episode = shared.swat.episode;
    if (!episode || episode->id != id) return std::nullopt;
    return episode->paw_spot;
}

void count_swat(Shared& shared) {
    std::lock_guard lock(shared.host_lock);
    uint32_t& swats = shared.host.prefs.swats;
    if (swats < std::numeric_limits<uint32_t>::max()) ++swats;
    save_prefs(shared, shared.host.prefs);
}

} // namespace

void strike(App& app, std::uint64_t id, const Distraction& distraction, bool gentle) {
    if (gentle || !still_acting(app, id)) return;
    if (app.desktop && !distraction.in_browser) {
        (void)app.desktop->minimise_window(distraction.window.id); // nothing to tell anyone
    } else if (app.desktop && still_distracting(app, distraction)) {
        // That look may have taken a second: the session is asked again, and the desktop checks
        // the window in front in the very step that sends the keys. A refusal means the user
        // has moved on, which is theirs to do.
        if (!still_acting(app, id)) return;
        (void)app.desktop->send_ctrl_w_to(distraction.window.id);
    }
    count_swat(*app.shared);
}

void handle_walk(App& app, const nlohmann::json& msg) {
    if (!msg.is_object()) return;
    auto type = msg.find("type");
    if (type == msg.end() || !type->is_string()) return;
    auto episode = current_episode(*app.shared);
    if (!episode) return;
    const std::string& stage = type->get_ref<const std::string&>();
    if (stage == "left") {
        send(app, cat_calls::swat(cat_calls::SwatStage::Leave));
    } else if (stage == "hit") {
        if (!episode->gentle && !still_acting(app, episode->id)) return;
        send(app, cat_calls::swat(cat_calls::SwatStage::Hit));
        // The tab goes once the user could see the paw on it: the page's frames may come to the
        // screen later than its messages. The paw rests there a while, so the next paint shows
        // it; looking only then keeps the reach's other frames cheap.
        if (auto spot = paw_spot(*app.shared, episode->id)) {
            const std::uint64_t id = episode->id;
            (void)app.shell.notify_when_drawn(walk_label, {*spot},
                                              [&app, id] { paw_drawn(app, id); });
        } else {
            tap(app, *episode);
        }
    } else if (stage == "back") {
        send(app, cat_calls::swat(cat_calls::SwatStage::Back));
    } else if (stage == "done") {
        overlay_done(app, episode->id);
    }
}

void handle_walk_kit(App& app, const nlohmann::json& kit) {
    std::uint64_t id;
    {
        std::lock_guard lock(app.shared->swat_lock);
        auto& episode = app.shared->swat.episode;
        if (!episode) return;
        episode->payload["kit"] = kit;
        id = episode->id;
    }
    // A script evaluated before the overlay's page has replaced its empty first document is
    // lost with that document: hand the payload over again until the page says it has it.
    app.shell.start_timer(std::chrono::milliseconds(0),
                          [&app, id]() -> std::optional<std::chrono::milliseconds> {
                              nlohmann::json payload;
                              {
                                  std::lock_guard lock(app.shared->swat_lock);
                                  const auto& episode = app.shared->swat.episode;
                                  if (!episode || episode->id != id || episode->started)
                                      return std::nullopt;
                                  payload = episode->payload;
                              }
                              if (!app.shell.window_exists(walk_label)) return std::nullopt;
                              send(app, walk_calls::go(payload));
                              return payload_retry;
                          });
}

void overlay_drawn(App& app, std::uint64_t id) {
    {
        std::lock_guard lock(app.shared->swat_lock);
        auto& episode = app.shared->swat.episode;
        if (!episode || episode->id != id) return;
        episode->started = true;
    }
    send(app, walk_calls::shown());
}

void paw_drawn(App& app, std::uint64_t id) {
    app.shell.start_timer(paw_dwell, [&app, id]() -> std::optional<std::chrono::milliseconds> {
        if (auto episode = current_episode(*app.shared); episode && episode->id == id)
            tap(app, *episode);
        return std::nullopt;
    });
}
