#include "guard/walk_commands.h"

#include "guard/guard.h"
#include "guard/recognition.h"
#include "main/page_calls.h"
#include "main/windows.h"

#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

struct Episode {
    Distraction distraction;
    bool gentle;
};

std::optional<Episode> current_episode(Shared& shared) {
    std::lock_guard lock(shared.swat_lock);
    if (!shared.swat.episode) return std::nullopt;
    return Episode{shared.swat.episode->distraction, shared.swat.episode->gentle};
}

// A Ctrl+W where the user has moved on, or one that joins a held Shift, closes what it should not.
bool safe_to_close(App& app, const Distraction& distraction) {
    auto again = is_distracting_foreground(app);
    if (!again || !again->in_browser || again->window.id != distraction.window.id) return false;
    return app.desktop->modifiers_held() == false;
}

void count_swat(Shared& shared) {
    std::lock_guard lock(shared.host_lock);
    uint32_t& swats = shared.host.prefs.swats;
    if (swats < std::numeric_limits<uint32_t>::max()) ++swats;
    save_prefs(shared, shared.host.prefs);
}

} // namespace

void strike(App& app, const Distraction& distraction, bool gentle) {
    if (gentle) return;
    if (app.desktop) {
        if (!distraction.in_browser) {
            (void)app.desktop->minimise_window(distraction.window.id); // nothing to tell anyone
        } else if (safe_to_close(app, distraction)) {
            (void)app.desktop->send_ctrl_w();
        }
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
        {
            std::lock_guard lock(app.shared->swat_lock);
            if (app.shared->swat.episode) app.shared->swat.episode->started = true;
        }
        send(app, cat_calls::swat(cat_calls::SwatStage::Leave));
    } else if (stage == "hit") {
        send(app, cat_calls::swat(cat_calls::SwatStage::Hit));
        // The desktop's answers may take a while: not on the main thread.
        bool queued = app.workers->tasks.post(
            [&app, episode] { strike(app, episode->distraction, episode->gentle); });
        if (!queued) std::fputs("Quillory: too many tasks waiting; a swat was dropped\n", stderr);
    } else if (stage == "back") {
        send(app, cat_calls::swat(cat_calls::SwatStage::Back));
    } else if (stage == "done") {
        close_window(app, walk_label);
        end_swat(app, false, swat_cooldown_seconds);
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
