// Writing with write(2) alone: safe in a signal handler (the terminal, a file on the way out).
#pragma once

#include <cstddef>

namespace tavro {

// Writes all `length` bytes to `fd`, again after an interrupting signal; gives up when the
// descriptor takes nothing more (a terminal that hung up, a full disk). True when all went.
bool writeAll(int fd, const void* data, std::size_t length);

}  // namespace tavro
