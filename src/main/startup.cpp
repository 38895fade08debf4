#include "main/startup.h"

#include "main/bridge.h"
#include "main/input_relay.h"
#include "main/message_box.h"
#include "main/placement.h"
#include "main/pointer_watch.h"
#include "main/test_actions.h"
#include "main/threads.h"
#include "main/windows.h"
#include "menu/panel.h"
#include "menu/tray.h"

#include <cstdio>
#include <cstdlib>

std::optional<std::filesystem::path> resolve_data_dir() {
    std::filesystem::path base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        base = std::filesystem::path(home) / ".config";
    else
        return std::nullopt;
    return base / "app.quillory.windows";
}

namespace {

void start_companion_worker(App& app) {
    spawn_detached([&app] { start_companion(app); });
}

bool fail_start(App& app, const std::string& reason) {
    std::fprintf(stderr, "Quillory could not start: %s\n", reason.c_str());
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
        std::fprintf(stderr,
                     "Quillory could not start: another Quillory, in another session, is using "
                     "%s; this one ends without changing anything.\n",
                     data_dir.c_str());
        std::fflush(stderr);
        app.shell.exit(1);
        return std::nullopt;
    }
    remove_leftover_temporaries(data_dir);
    LoadedPrefs loaded = read_prefs_file(data_dir);
    bool tour_needed = !loaded.prefs.onboarded || app.has_arg("--tour");
    app.shared = std::make_unique<Shared>(data_dir, std::move(loaded.prefs));
    app.shared->folder_lock = std::move(std::get<FolderLock>(locked));
    shell::Shell& shell = app.shell;
    app.shared->writer.set_failure_handler([&shell](const std::string& reason) {
        show_message_box(shell, "Quillory could not save its settings: " + reason +
                                    ".\n\nThe settings file keeps what was last saved. Quillory "
                                    "tries again at the next change and tells you again only "
                                    "if saving stops working after it has worked.");
    });
    if (loaded.keep_file) {
        app.shared->writer.refuse();
        show_message_box(shell, "Quillory cannot read its settings file " +
                                    (data_dir / "settings.json").string() + ": " +
                                    *loaded.keep_file +
                                    ".\n\nIt starts with the default settings and will not "
                                    "overwrite that file: changes made until Quillory is "
                                    "started again are not saved.");
    }
    if (tour_needed) {
        std::lock_guard lock(app.shared->host_lock);
        app.shared->host.prefs.onboarded = false; // in memory only: the tour's end saves it
    }
    // The first-run tour has no page in this build: the companion starts at once and
    // `onboarded` stays false, so the tour shows on the first start that has it.
    start_companion_worker(app);
    return std::nullopt;
}

void start_companion(App& app) {
    if (app.shell.window_exists("cat")) return;

    Shared& shared = *app.shared;
    std::map<std::string, nlohmann::json> store;
    std::optional<std::array<int32_t, 2>> cat_pos;
    bool cat_hidden;
    {
        std::lock_guard lock(shared.host_lock);
        store = shared.host.prefs.store;
        cat_pos = shared.host.prefs.cat_pos;
        cat_hidden = shared.host.prefs.cat_hidden;
    }

    // The keyboard-sound player comes with keyboard sounds; until then no sound is preset.
    std::string script = cat_init_script(store, std::nullopt, "", [] { return std::nullopt; });
    if (auto error = app.shell.build_window(cat_window(script))) {
        fail_start(app, *error);
        return;
    }
    if (auto error = place_cat_window(app, cat_pos)) {
        fail_start(app, *error);
        return;
    }
    if (!cat_hidden) {
        if (auto error = app.shell.show_window("cat")) {
            fail_start(app, *error);
            return;
        }
    }
    app.shell.set_window_event_handler(
        "cat", [&app](const shell::WindowEvent& event) { on_cat_window_event(app, event); });
    start_test_actions(app);
    if (auto error = create_tray(app)) {
        fail_start(app, *error);
        return;
    }
    spawn_detached([&app] { look_loop(app); });
    start_input_relay(app);
    if (!app.has_arg("--autostart")) open_panel(app);
}

void exit_app(App& app, int code) {
    if (app.shared) app.shared->writer.stop();
    app.shell.exit(code);
}

void on_second_instance(App& app) {
    // A second launch is often the moment before a logout or an update: what waits is written.
    app.shared->writer.write_soon();
    // While the tour shows (no cat yet) a second launch changes nothing.
    if (app.shell.window_exists("cat")) open_panel(app);
}
