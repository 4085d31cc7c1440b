#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace tavro {
namespace {

const char* checkedProgram = "tavro";
int firstError = 0;  // why the first flush that failed failed

extern "C" void closeStandardOutput() {
  // std::cout writes straight through to stdout (the streams are kept in step with stdio), so a
  // failed write of either shows in stdout's error flag or in the flush of what it holds.
  flushStandardOutput();
  int error = firstError;
  const bool failed = !std::cout.good() || std::ferror(stdout) != 0 || error != 0;
  // Some file systems report a failed write only at the close. A descriptor that was never open
  // is no failure when nothing went to it.
  if (::close(STDOUT_FILENO) != 0 && (errno != EBADF || failed)) {
    if (error == 0) error = errno;
  } else if (!failed) {
    return;
  }
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", checkedProgram,
               error != 0 ? std::strerror(error) : "a write failed");
  std::_Exit(2);
}

}  // namespace

void flushStandardOutput() {
  errno = 0;
  std::cout.flush();  // flushes stdout, which says why it failed in errno
  if (!std::cout.good() && errno != 0 && firstError == 0) firstError = errno;
  if (std::fflush(stdout) != 0 && firstError == 0) firstError = errno;
}

void checkStandardOutputAtExit(const char* program) {
  checkedProgram = program;
  std::atexit(closeStandardOutput);
}

}  // namespace tavro
