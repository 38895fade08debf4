// The update manifest's record and the state of the update machinery.
#pragma once

#include <string>

struct Release {
    std::string version;
    std::string build;
    std::string sha256;
    std::string url;
};

// Idle until a check finds a release; nothing returns it to idle. Not saved.
struct UpdateStatus {
    enum class Kind { Idle, Available, Installing };
    Kind kind = Kind::Idle;
    Release release; // meaningful when Available
};
