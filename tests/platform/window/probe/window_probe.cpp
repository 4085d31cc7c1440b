// Drives the window backend with the program itself, for the window tests and benchmarks: paced
// by TAVRO_SPEED as tavro is, with every poll counted. Every 20 passes it reports on file
// descriptor 3 "passes N refreshes R shown S KIND keys K": the passes so far, the display's
// refresh moments, the pictures the window has shown in them, how it shows them (surface or
// renderer) and the key presses the program has taken, so that what it reports never mixes with
// what the program writes. The reader must keep reading: a full pipe stops the program.
//
//   window_probe fly             the window's own surface where it can be had
//   window_probe fly renderer    through an SDL renderer always
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flight/program.h"
#include "platform/backend_start.h"
#include "platform/glyphs.h"
#include "platform/pacing.h"
#include "platform/window/window_platform.h"
#include "support/counting_platform.h"

using namespace tavro;

namespace {

using testing::CountingPlatform;
using testing::report;

// What the window has shown by the time of `passes` polls.
void reportWindow(const WindowPlatform& window, uint64_t passes, uint64_t keys) {
  report("passes " + std::to_string(passes) + " refreshes " +
         std::to_string(window.refreshMoments()) + " shown " +
         std::to_string(window.picturesShown()) + " " + window.presenterKind() + " keys " +
         std::to_string(keys));
}

}  // namespace

int main(int argc, char** argv) {
  // Reports go nowhere when descriptor 3 is not open at the start (the window alone is then what
  // is looked at); later the number may be the X connection's.
  const bool reporting = fcntl(3, F_GETFD) != -1;
  if (argc < 2 || std::strcmp(argv[1], "fly") != 0) return 2;
  const bool renderer = argc == 3 && std::strcmp(argv[2], "renderer") == 0;
  const PaceSettingChoice pace = parsePaceSetting(std::getenv("TAVRO_SPEED"));
  if (!pace.setting) return 2;
  static const GlyphSet glyphs = loadPcGlyphs();
  try {
    static WindowPlatform window(glyphs, WindowPlatform::Options{*pace.setting, renderer});
    static CountingPlatform counted(window, [reporting](uint64_t passes) {
      if (reporting) reportWindow(window, passes, counted.keysTaken());
    });
    runProgram(counted);
  } catch (const PlatformStartError& e) {
    std::fprintf(stderr, "window_probe: %s\n", e.what.c_str());
    return 1;
  }
}
