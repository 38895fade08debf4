// This program's own release. Fixed when the program is built (one small generated file per
// executable defines it), so that a build made to test updates can be a later release.
#pragma once

#include <cstdint>

extern const char own_version[];      // shown to the user, never compared
extern const std::uint32_t own_build; // a manifest's build above it is newer
