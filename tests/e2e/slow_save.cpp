// Loaded into the program by the end-to-end tests (LD_PRELOAD): the flush of every settings file
// the program writes takes QUILLORY_SLOW_SAVE_MS milliseconds, as on a slow or busy disk, so a test
// can end the program while a save is in flight and see that it still lands.
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int delay_ms = 0;

// Whether `fd` is open on a settings file being written: "settings.json.<random>.tmp".
bool writing_settings(int fd) {
    char link[4096];
    ssize_t length =
        readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    if (length <= 0) return false;
    std::string path(link, static_cast<std::size_t>(length));
    std::string name = path.substr(path.rfind('/') + 1);
    return name.starts_with("settings.json.") && name.ends_with(".tmp");
}

__attribute__((constructor)) void take_settings() {
    if (const char* ms = std::getenv("QUILLORY_SLOW_SAVE_MS")) delay_ms = std::atoi(ms);
    // The program's own children (its web processes) run as they would.
    unsetenv("LD_PRELOAD");
    unsetenv("QUILLORY_SLOW_SAVE_MS");
}

} // namespace

extern "C" int fsync(int fd) {
    if (delay_ms > 0 && writing_settings(fd))
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    return static_cast<int>(syscall(SYS_fsync, fd));
}
