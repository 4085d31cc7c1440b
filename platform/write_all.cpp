/*
 * Repeats write(2), moving past whatever each partial write took, until no bytes remain.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace tavro {

bool writeAll(int fd, const void* data, std::size_t length) {
  const char* at = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t n = write(fd, at, length);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too: retrying without progress could loop forever.
    if (n <= 0) return false;
    at += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace tavro
