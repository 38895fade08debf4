// Messages the user must see, shown without making the caller wait.
#pragma once

#include "shell/shell.h"

#include <string>

// Shows an information dialog titled "Quillory" from a thread of its own and returns at once;
// several may be open side by side.
void show_message_box(shell::Shell& shell, std::string text);
