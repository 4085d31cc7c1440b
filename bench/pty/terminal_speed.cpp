// The program itself in the terminal backend, unpaced (as TAVRO_SPEED=max runs it): after a
// second of flight it counts the passes of the next SECONDS and reports "passes_per_second N" on
// file descriptor 3, then flies on until its x comes (bench/pacing-hover sends it). The passes
// are the polls of the backend's own key log, read by a thread of its own that sleeps between two
// looks, so that the program runs on the backend exactly as a person's run does, with no layer
// between them. Run it in a pseudo-terminal (bench/pacing-hover does).
//
//   terminal_speed [SECONDS]   (default 3)
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "flight/program.h"
#include "platform/glyphs.h"
#include "platform/terminal/terminal_platform.h"
#include "support/counting_platform.h"

using namespace tavro;

namespace {

using Wall = std::chrono::steady_clock;

// The counting thread takes no signal: an ending signal goes to the program's own thread, which
// gives the terminal back.
std::thread countingThread(const KeyLog& log, double seconds) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  std::thread counting([&log, seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Wall::time_point from = Wall::now();
    const uint64_t fromPasses = log.polls();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const uint64_t passes = log.polls();
    const double elapsed = std::chrono::duration<double>(Wall::now() - from).count();
    testing::report("passes_per_second " +
                    std::to_string(static_cast<double>(passes - fromPasses) / elapsed));
  });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return counting;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3;
  if (seconds <= 0) return 2;
  static const GlyphSet glyphs = loadPcGlyphs();
  TerminalPlatform terminal(glyphs, TerminalPlatform::Options{PaceSetting{std::nullopt}});
  // The process ends inside the program's end, with the thread asleep or done.
  countingThread(terminal.keyLog(), seconds).detach();
  runProgram(terminal);
}
