// The program itself in the terminal backend, unpaced (as TAVRO_SPEED=max runs it), its polls
// counted in memory: after a second of flight it counts the passes of the next SECONDS and
// reports "passes_per_second N" on file descriptor 3, then ends as the program's x does. Run it
// in a pseudo-terminal (bench/pacing-hover does).
//
//   terminal_speed [SECONDS]   (default 3)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "flight/program.h"
#include "platform/glyphs.h"
#include "platform/terminal/terminal_platform.h"
#include "support/counting_platform.h"

using namespace tavro;

namespace {

using Wall = std::chrono::steady_clock;

// The clock is looked at every this many passes: often enough for a window of seconds.
constexpr uint64_t kPassesPerLook = testing::kPassesPerReport * 4096;

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3;
  if (seconds <= 0) return 2;
  static const GlyphSet glyphs = loadPcGlyphs();
  TerminalPlatform terminal(glyphs, TerminalPlatform::Options{PaceSetting{std::nullopt}});
  const Wall::time_point start = Wall::now();
  Wall::time_point from{};
  uint64_t fromPasses = 0;
  testing::CountingPlatform counted(terminal, [&](uint64_t passes) {
    if (passes % kPassesPerLook != 0) return;
    const Wall::time_point now = Wall::now();
    if (fromPasses == 0) {
      if (now - start >= std::chrono::seconds(1)) {
        from = now;
        fromPasses = passes;
      }
      return;
    }
    const double elapsed = std::chrono::duration<double>(now - from).count();
    if (elapsed < seconds) return;
    testing::report("passes_per_second " +
                    std::to_string(static_cast<double>(passes - fromPasses) / elapsed));
    terminal.exit(0, EndReason::programEnd);
  });
  runProgram(counted);
}
