// A window the guard acts on, as recognition found it.
#pragma once

#include "shell/desktop.h"

struct Distraction {
    shell::ForegroundWindow window;
    bool in_browser = false; // a listed site in a known browser; false: an app matched by name
    bool operator==(const Distraction&) const = default;
};
