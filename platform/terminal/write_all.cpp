/*
 * Loops over write(2), moving past the bytes accepted so far, until the whole length is out.
 */
#include "platform/terminal/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace tavro {

void writeAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

}  // namespace tavro
