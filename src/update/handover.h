// Handing over to the installer: a process of its own that outlives the program, waits, runs the
// installer silently, removes it and starts the program the installer put in place.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The fixed script the hand-over's /bin/sh runs: $1 is the installer, $2 the program that ran,
// $3 the program the installer puts in place. That one starts when the installer worked and left
// it there; otherwise the one that ran comes back, as it was. The installer is removed only once
// its shell has ended, as it reads itself while it runs. The paths travel as arguments, never as
// shell text.
inline constexpr const char* handover_script =
    "sleep 2; next=$2; /bin/sh \"$1\" /S && [ -x \"$3\" ] && next=$3; "
    "rm -f \"$1\"; rmdir \"${1%/*}\"; exec \"$next\"";

// Starts /bin/sh with the hand-over script and `installer`, `running` and `installed` as its
// arguments, in a session of its own, its standard streams on /dev/null and no other descriptor
// of this process open in it. A description of the failure when it could not be started.
std::optional<std::string> start_handover(const std::filesystem::path& installer,
                                          const std::string& running, const std::string& installed);
