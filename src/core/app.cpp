/*
 * Forwards host changes to their hook; exiting stops the writer before the shell exits.
 */
#include "core/app.h"

void host_changed(App& app) {
    if (app.hooks.host_changed) app.hooks.host_changed(app);
}

void exit_app(App& app, int code) {
    if (app.shared) app.shared->writer.stop();
    app.shell.exit(code);
}
