// Handing over to the installer: a process of its own that outlives the program, waits, runs the
// installer silently and starts the program again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The fixed script the hand-over's /bin/sh runs; the installer's path is $1, the program's $2.
// The paths travel as arguments, never as shell text.
inline constexpr const char* handover_script = "sleep 2; /bin/sh \"$1\" /S; exec \"$2\"";

// Starts /bin/sh with the hand-over script, `installer` and `program` as its arguments, in a
// session of its own, its standard streams on /dev/null and no other descriptor of this
// process open in it. A description of the failure when it could not be started.
std::optional<std::string> start_handover(const std::filesystem::path& installer,
                                          const std::string& program);
