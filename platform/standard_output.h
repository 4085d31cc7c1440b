// Standard output checked at the end, as the system's own tools check it: a program whose output
// could not be written (a full disk, a closed descriptor) fails, even when all it printed was its
// version.
#pragma once

namespace tavro {

// From now on, the end of the process flushes and closes standard output. When that fails, or a
// write before it did, "PROGRAM: cannot write standard output: REASON" goes to standard error and
// the process ends with status 2. A standard output closed before the start is no failure as
// long as nothing is written to it. Call it first in main, so that it runs after every other
// handler at exit that may still print.
void checkStandardOutputAtExit(const char* program);

// Flushes std::cout and stdout now, keeping the reason of a failure for the check at exit.
void flushStandardOutput();

}  // namespace tavro
