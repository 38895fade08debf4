// A file descriptor closed when it goes out of scope, and errno's text, for the code that reads
// and writes files itself.
#pragma once

#include <unistd.h>

#include <cstring>
#include <string>

struct Fd {
    int fd = -1;
    explicit Fd(int value) : fd(value) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // Hands the descriptor to a new owner; this one closes nothing then.
    int release() {
        int kept = fd;
        fd = -1;
        return kept;
    }
};

inline std::string error_text(int error) {
    return std::strerror(error);
}
