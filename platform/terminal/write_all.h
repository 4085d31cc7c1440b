// Writing to the terminal with write(2): safe in a signal handler.
#pragma once

#include <cstddef>

namespace tavro {

// Writes all `length` bytes to `fd`, again after an interrupting signal; gives up when the
// descriptor takes nothing more (a terminal that hung up).
void writeAll(int fd, const char* data, std::size_t length);

}  // namespace tavro
