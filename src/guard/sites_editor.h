// The distracting-sites editor: its window and the `native` commands its page sends.
#pragma once

#include "core/app.h"

#include <string>

// Focuses the editor when it is open, else builds it.
void open_sites(App& app);

// "sites" answers the lists as JSON; "sites-save" stores the cleaned list and closes the editor;
// "close" closes it. Anything else answers the empty text.
std::string sites_command(App& app, const std::string& cmd, const std::string& arg);
