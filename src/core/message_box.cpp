/*
 * Runs the dialog as a posted task. The text and owner are captured by copy because the task may
 * run after this call returns.
 */
#include "core/message_box.h"

#include "core/app_context.h"

#include <cstdio>

void show_message_box(App& app, std::string text, std::string owner) {
    shell::Shell& shell = app.shell;
    bool queued = app.workers->tasks.post(
        [&shell, text, owner] { shell.message_box(product_name, text, owner); });
    if (!queued)
        std::fprintf(stderr, "%s: too many tasks waiting; this message was not shown: %s\n",
                     product_name, text.c_str());
}
