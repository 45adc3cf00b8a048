#pragma once

// The C floors' one way of reading a file: POSIX calls only, so a floor that
// uses it loads no C++ runtime.

#include <fcntl.h>
#include <unistd.h>

namespace FloorFile {

// Up to `size` bytes of the file into `buffer`; the count, or -1 when the file
// cannot be opened.
inline long read(const char *path, char *buffer, long size)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    long filled = 0;
    for (long got; filled < size && (got = ::read(fd, buffer + filled, size_t(size - filled))) > 0;)
        filled += got;
    close(fd);
    return filled;
}

} // namespace FloorFile
