/*
 * Starts the hand-over shell with posix_spawn and returns a reason when it cannot. SpawnSetup owns
 * the spawn attributes and file actions and destroys them on every return. start_handover fills
 * them in and builds the argument vector with the fixed script and the three paths. It then spawns
 * /bin/sh without waiting for it.
 */
#include "update/handover.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

#include <system_error>

extern char** environ;

namespace {

// Frees the spawn attributes and file actions however the start ends.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;
    bool ready = false;
    // ready is true only when both inits succeeded. On a partial success the one that was made is
    // destroyed here, so the destructor never destroys one twice or one that was never made.
    SpawnSetup() {
        bool attributes_made = posix_spawnattr_init(&attributes) == 0;
        bool actions_made = posix_spawn_file_actions_init(&actions) == 0;
        ready = attributes_made && actions_made;
        if (!ready) {
            if (attributes_made) posix_spawnattr_destroy(&attributes);
            if (actions_made) posix_spawn_file_actions_destroy(&actions);
        }
    }
    ~SpawnSetup() {
        if (!ready) return;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
};

} // namespace

std::optional<std::string> start_handover(const std::filesystem::path& installer,
                                          const std::string& running,
                                          const std::string& installed) {
    SpawnSetup setup;
    if (!setup.ready) return "The installer could not be started (no memory).";
    // Its own session, so the end of this program's does not end it; default signal handling
    // and nothing blocked, whatever this thread had.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    int error = posix_spawnattr_setflags(
        &setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (!error) error = posix_spawnattr_setsigmask(&setup.attributes, &none);
    if (!error) error = posix_spawnattr_setsigdefault(&setup.attributes, &all);
    // Descriptors 0 to 2 are reopened on /dev/null, read-only for input and write-only for output
    // and error, so the shell never reads or writes this program's streams.
    for (int fd = 0; fd <= 2 && !error; ++fd)
        error = posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null",
                                                 fd == 0 ? O_RDONLY : O_WRONLY, 0);
    // Locks and sockets this program holds must not live on in the program started again.
    if (!error) error = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    if (error)
        return "The installer could not be started: " + std::system_category().message(error) + ".";

    std::string installer_path = installer.string();
    char shell[] = "/bin/sh";
    char dash_c[] = "-c";
    std::string script = handover_script;
    char name[] = "quillory-update"; // $0
    // The script and the paths follow the name, so they arrive as the script's $1, $2 and $3.
    char* argv[] = {shell,
                    dash_c,
                    script.data(),
                    name,
                    installer_path.data(),
                    const_cast<char*>(running.c_str()),
                    const_cast<char*>(installed.c_str()),
                    nullptr};
    pid_t pid = 0;
    // The child's pid is not kept: nothing here waits for it.
    error = posix_spawn(&pid, shell, &setup.actions, &setup.attributes, argv, environ);
    if (error)
        return "The installer could not be started: " + std::system_category().message(error) + ".";
    // Success means only that the shell started; what the script then does is never reported back.
    return std::nullopt;
}
