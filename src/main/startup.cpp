#include "main/startup.h"

#include "core/app_context.h"
#include "core/bridge.h"
#include "core/message_box.h"
#include "core/replace_file.h"
#include "core/threads.h"
#include "core/windows.h"
#include "guard/guard.h"
#include "main/cat_page.h"
#include "main/input_relay.h"
#include "main/onboarding.h"
#include "main/placement.h"
#include "main/pointer_watch.h"
#include "main/test_actions.h"
#include "menu/panel.h"
#include "menu/tray.h"
#include "update/autostart.h"
#include "update/update_check.h"

#include <cstdio>
#include <cstdlib>

// The companion starts off the main thread, whose loop must run meanwhile to build its windows.
void start_companion_worker(App& app) {
    if (app.workers->tasks.post([&app] { start_companion(app); })) return;
    std::fputs("failed to spawn thread\n", stderr);
    std::abort();
}

namespace {

bool fail_start(App& app, const std::string& reason) {
    std::fprintf(stderr, "%s could not start: %s\n", product_name, reason.c_str());
    std::fflush(stderr);
    exit_app(app, 1);
    return false;
}

} // namespace

std::optional<std::string> setup_app(App& app, const std::filesystem::path& data_dir) {
    // Before the file is read or anything in the folder changes: another Quillory (in another
    // session, out of reach of the single-instance hand-over) may be writing there.
    auto locked = lock_data_folder(data_dir);
    if (std::holds_alternative<FolderBusy>(locked)) {
        fail_start(app, "another Quillory, in another session, is using " + data_dir.string() +
                            "; this one ends without changing anything.");
        return std::nullopt;
    }
    remove_leftover_temporaries(data_dir);
    LoadedPrefs loaded = read_prefs_file(data_dir);
    bool tour_needed = !loaded.prefs.onboarded || app.has_arg("--tour");
    app.shared = std::make_unique<Shared>(data_dir, std::move(loaded.prefs));
    app.shared->folder_lock = std::move(std::get<FolderLock>(locked));
    app.shared->writer.set_failure_handler([&app](const std::string& reason) {
        show_message_box(app, "Quillory could not save its settings: " + reason +
                                  ".\n\nThe settings file keeps what was last saved. Quillory "
                                  "tries again at the next change and tells you again only "
                                  "if saving stops working after it has worked.");
    });
    if (loaded.keep_file) {
        app.shared->writer.refuse();
        show_message_box(app, "Quillory cannot read its settings file " +
                                  (data_dir / "settings.json").string() + ": " + *loaded.keep_file +
                                  ".\n\nIt starts with the default settings and will not "
                                  "overwrite that file: changes made until Quillory is "
                                  "started again are not saved.");
    }
    if (tour_needed) {
        {
            std::lock_guard lock(app.shared->host_lock);
            app.shared->host.prefs.onboarded = false; // in memory only: the tour's end saves it
        }
        // Without its window the companion starts at once; `onboarded` stays false, so the
        // tour is tried again at the next start.
        if (!open_onboarding(app)) return std::nullopt;
    }
    start_companion_worker(app);
    return std::nullopt;
}

std::optional<std::string> open_cat_window(App& app) {
    std::optional<std::array<int32_t, 2>> cat_pos;
    std::optional<double> cat_scale;
    bool cat_hidden;
    {
        std::lock_guard lock(app.shared->host_lock);
        cat_pos = app.shared->host.prefs.cat_pos;
        cat_scale = app.shared->host.prefs.cat_scale;
        cat_hidden = app.shared->host.prefs.cat_hidden;
    }
    if (auto error = build_window(app, cat_window(cat_start_script(app)))) return error;
    give_own_sample(app);
    // Listening before the first placement, so that the place in the corner is saved too.
    app.shell.set_window_event_handler(
        cat_label, [&app](const shell::WindowEvent& event) { on_cat_window_event(app, event); });
    if (auto error = place_cat_window(app, cat_pos, cat_scale)) return error;
    if (!cat_hidden) return app.shell.show_window(cat_label);
    return std::nullopt;
}

void start_companion(App& app) {
    if (app.shell.window_exists(cat_label)) return;

    if (auto error = open_cat_window(app)) {
        fail_start(app, *error);
        return;
    }
    start_test_actions(app);
    if (auto error = create_tray(app)) {
        fail_start(app, *error);
        return;
    }
    start_pointer_watch(app);
    start_input_relay(app);
    start_guard(app);
    app.workers->updates =
        start_thread([&app, &workers = *app.workers] { update_scheduler(app, workers); });
    if (!app.has_arg("--autostart")) open_panel(app);
    // Rewritten on every start so that the entry follows the program when it moves.
    refresh_autostart(app);
}

void on_second_instance(App& app) {
    // While the tour shows (no cat yet) a second launch changes nothing.
    if (app.shell.window_exists(cat_label)) open_panel(app);
}
