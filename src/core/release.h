// A published release and what the program knows of newer ones.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

// The vendor's manifest; copied, never shared, between the status, the panel and the installer.
struct Release {
    std::string version;     // shown to the user, never compared
    std::uint32_t build = 0; // decides whether a release is newer
    std::string sha256;      // the installer's digest in hexadecimal
    std::string url;         // the installer's download address

    bool operator==(const Release&) const = default;
};

struct UpdateIdle {};
struct UpdateAvailable {
    Release release;
};
struct UpdateInstalling {};

// Idle at start (never saved); available once a check finds a newer release or an installation
// fails; installing while one runs. Nothing returns it to idle.
using UpdateStatus = std::variant<UpdateIdle, UpdateAvailable, UpdateInstalling>;
