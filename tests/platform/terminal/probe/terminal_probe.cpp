// Drives the terminal backend alone, for the pseudo-terminal tests: each scenario is one way the
// program meets the terminal. What the probe sees is reported on file descriptor 3, one line at a
// time, so that it never mixes with what the backend sends to the terminal.
//
//   terminal_probe keys     takes the terminal, then reports each key press as "CHAR SCAN";
//                           x ends it as the program does
//   terminal_probe error    takes the terminal, then fails: the error report, "Error 5 at
//                           pgm-ctr: 4"
//   terminal_probe hover    takes the terminal, then writes and polls as a hovering pass does,
//                           for ever
//   terminal_probe crash N  takes the terminal, then raises signal N
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flight/program.h"
#include "platform/terminal/terminal_platform.h"
#include "screen/screen.h"

using namespace tavro;

namespace {

void report(const std::string& line) {
  const std::string text = line + "\n";
  if (write(3, text.data(), text.size()) < 0) std::_Exit(3);
}

// The hovering pass: two frames' worth of bytes, then a poll.
[[noreturn]] void hover(Screen& screen, Platform& platform) {
  bool reported = false;
  for (int pass = 0;; ++pass) {
    // Something that changes, so that pictures are sent.
    screen.surface().pixels[static_cast<size_t>(pass % kPixelBytes)] ^= 0xFF;
    platform.surfaceWritten(310);
    platform.surfaceWritten(310);
    if (platform.takeKey() == KeyPress{'x', 0}) screen.endProgram();
    if (!reported) {
      report("flying");
      reported = true;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string scenario = argv[1];
  static const GlyphSet glyphs{};
  TerminalPlatform platform(glyphs, TerminalPlatform::Options{});
  Screen screen(platform);
  if (scenario == "error") {
    runWithErrorReport(screen, [&] {
      screen.at(2).setScreenMode(ModeArgs::leading(1));
      screen.at(4).raise(error::kIllegalCall);
    });
  }
  screen.setScreenMode(ModeArgs::leading(1));
  screen.setColors(ColourArgs::leading(4, 0));
  if (scenario == "keys") {
    report("ready");
    for (;;) {
      const std::optional<KeyPress> key = platform.takeKey();
      if (!key) continue;
      report(std::to_string(key->character) + " " + std::to_string(key->scanCode));
      if (*key == KeyPress{'x', 0}) screen.endProgram();
    }
  }
  if (scenario == "hover") hover(screen, platform);
  if (scenario == "crash" && argc == 3) {
    report("ready");
    raise(std::atoi(argv[2]));
  }
  return 2;
}
