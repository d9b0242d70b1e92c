// Writing a whole buffer to a file descriptor, through short writes and
// interruptions. Private to drivers/posix; uses write() alone, so it is
// safe in a signal handler too.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace bgz::posix {

// False when the descriptor takes no more (a full disk, a closed pipe).
inline bool write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace bgz::posix
