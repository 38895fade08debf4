// Reading a small file that someone else may have put in place: never waiting, never reading a
// device or a FIFO, never more than a bound.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

struct FileRead {
    enum Kind { Missing, Read, Refused } kind;
    std::string text;   // Read: the whole file
    std::string reason; // Refused: why it cannot be used
};

// Opens without blocking (a FIFO would wait for a writer for ever), refuses anything but a
// regular file, and stops after `bound` bytes (a link to /dev/zero never ends).
FileRead read_bounded(const std::filesystem::path& path, std::size_t bound);
