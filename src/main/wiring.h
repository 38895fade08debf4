// Joins the parts of the program that must not include each other.
#pragma once

#include "core/app.h"

// Fills app.hooks with the tray, the cat window, the guard and the updates.
void wire_features(App& app);
