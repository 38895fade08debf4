// Messages the user must see, shown without making the caller wait.
#pragma once

#include "core/app.h"

#include <string>

// Shows an information dialog titled with the program's name, as a task of the app's task queue,
// and returns at once; several may be open side by side. It stands over the window labelled
// `owner`, the one the message is about (none: a window of its own). A full queue drops the
// message and says so on standard error.
void show_message_box(App& app, std::string text, std::string owner = {});
