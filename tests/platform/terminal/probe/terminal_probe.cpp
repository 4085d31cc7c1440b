// Drives the terminal backend alone, for the pseudo-terminal tests: each scenario is one way the
// program meets the terminal. What the probe sees is reported on file descriptor 3, one line at a
// time, so that it never mixes with what the backend sends to the terminal.
//
//   terminal_probe keys     takes the terminal, then reports each key press as "CHAR SCAN";
//                           x ends it as the program does
//   terminal_probe error    takes the terminal, shows a picture, then fails: the error
//                           report, "Error 5 at pgm-ctr: 4"
//   terminal_probe hover    takes the terminal, then writes and polls as a hovering pass does,
//                           for ever; `hover keys` reports each key taken as "key CHAR"
//   terminal_probe crash N  takes the terminal, then raises signal N
//   terminal_probe graphics takes the terminal, reports what detection found ("graphics kitty
//                           cell 9x18 most 0x0 sync 1 edits 1 at 8,0 64x24 576x432": the
//                           protocol, the cell and the largest picture in pixels, synchronized
//                           output, kitty's frame edits, the picture's first cell, its cells and
//                           its pixels), sends the picture, then reports each key as keys
//                           does
//   terminal_probe fly      the program itself, paced by TAVRO_SPEED as tavro is, its polls
//                           counted: "passes N" every 20 passes
//   terminal_probe scribble N  takes the terminal, shows N pictures of random changes (random
//                           rectangles of random bytes), then reports keys as keys does
//   terminal_probe still    the program's start-up (frames and title), then passes that write
//                           and poll as hovering passes do but change no pixel; "passes N" as
//                           for fly
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "flight/program.h"
#include "platform/glyphs.h"
#include "platform/live_recording.h"
#include "platform/pacing.h"
#include "platform/terminal/terminal_platform.h"
#include "screen/screen.h"
#include "support/counting_platform.h"

using namespace tavro;

namespace {

using testing::CountingPlatform;
using testing::kPassesPerReport;
using testing::report;

// The hovering pass: two frames' worth of bytes, then a poll.
[[noreturn]] void hover(Screen& screen, Platform& platform, bool reportKeys) {
  bool reported = false;
  for (int pass = 0;; ++pass) {
    // Something that changes, so that pictures are sent.
    screen.surface().pixels[static_cast<size_t>(pass % kPixelBytes)] ^= 0xFF;
    platform.surfaceWritten(310);
    platform.surfaceWritten(310);
    const std::optional<KeyPress> key = platform.takeKey();
    if (key == KeyPress{'x', 0}) screen.endProgram();
    if (key && reportKeys) report("key " + std::to_string(key->character));
    if (!reported) {
      report("flying");
      reported = true;
    }
  }
}

void reportPasses(uint64_t passes) {
  report("passes " + std::to_string(passes));
}

// The program's own setting of the pace.
PaceSetting paceFromEnvironment() {
  const PaceSettingChoice pace = parsePaceSetting(std::getenv("TAVRO_SPEED"));
  if (!pace.setting) std::_Exit(2);
  return *pace.setting;
}

[[noreturn]] void fly() {
  static const GlyphSet glyphs = loadPcGlyphs();
  TerminalPlatform terminal(glyphs, TerminalPlatform::Options{paceFromEnvironment()});
  CountingPlatform counted(terminal, reportPasses);
  runProgram(counted);
}

[[noreturn]] void holdStill() {
  static const GlyphSet glyphs = loadPcGlyphs();
  TerminalPlatform platform(glyphs, TerminalPlatform::Options{paceFromEnvironment()});
  Screen screen(platform);
  FrameSet frames;
  buildFramesAndTitle(screen, buildMacroTexts(), frames);
  report("title");
  for (uint64_t passes = 0;;) {
    platform.surfaceWritten(static_cast<std::size_t>(kHoverPassBytes / 2));
    platform.surfaceWritten(static_cast<std::size_t>(kHoverPassBytes / 2));
    if (platform.takeKey() == KeyPress{'x', 0}) screen.endProgram();
    if (++passes % kPassesPerReport == 0) reportPasses(passes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string scenario = argv[1];
  if (scenario == "fly") fly();
  if (scenario == "still") holdStill();
  static const GlyphSet glyphs{};
  TerminalPlatform platform(glyphs, TerminalPlatform::Options{});
  // TAVRO_RECORD as the program has it, for the ends that only the probe can bring about.
  static std::optional<LiveRecording> recording;
  if (const char* file = std::getenv(kRecordSetting); file != nullptr && *file != '\0') {
    recording.emplace(file);
    if (!recording->ok()) return 2;
    platform.record(&*recording);
  }
  Screen screen(platform);
  if (scenario == "error") {
    runWithErrorReport(screen, [&] {
      screen.at(2).setScreenMode(ModeArgs::leading(1));
      platform.surfaceWritten(2 * kPixelBytes);  // longer than a refresh: a picture is shown
      screen.at(4).raise(error::kIllegalCall);
    });
  }
  screen.setScreenMode(ModeArgs::leading(1));
  screen.setColors(ColourArgs::leading(4, 0));
  if (scenario == "graphics") {
    const TerminalGraphics& g = platform.graphics();
    const PixelLayout l = platform.pixelLayout();
    const auto pair = [](int a, int b, char between) {
      return std::to_string(a) + between + std::to_string(b);
    };
    report(std::string("graphics ") + graphicsName(g.protocol) + " cell " +
           pair(g.cellWidth, g.cellHeight, 'x') + " most " + pair(g.mostWidth, g.mostHeight, 'x') +
           " sync " + std::to_string(g.synchronizedOutput) + " edits " +
           std::to_string(g.kittyFrameEdits) + " at " + pair(l.column, l.row, ',') + " " +
           pair(l.columns, l.rows, 'x') + " " + pair(l.width, l.height, 'x'));
    // Two whole pictures written last longer than a refresh: the picture is sent before ready.
    platform.surfaceWritten(2 * kPixelBytes);
  }
  if (scenario == "scribble" && argc == 3) {
    std::mt19937 random(20261226);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int picture = std::atoi(argv[2]); picture > 0; --picture) {
      for (int k = 1 + below(3); k > 0; --k) {
        const int x = below(kBytesPerRow);
        const int y = below(kScreenHeight);
        for (int j = y; j < std::min(y + 1 + below(16), kScreenHeight); ++j) {
          for (int i = x; i < std::min(x + 1 + below(8), kBytesPerRow); ++i) {
            screen.surface().pixels[static_cast<size_t>(j * kBytesPerRow + i)] =
                static_cast<uint8_t>(random());
          }
        }
      }
      platform.surfaceWritten(2 * kPixelBytes);  // longer than a refresh: a picture is shown
    }
  }
  if (scenario == "keys" || scenario == "graphics" || scenario == "scribble") {
    report("ready");
    for (;;) {
      const std::optional<KeyPress> key = platform.takeKey();
      if (!key) continue;
      report(std::to_string(key->character) + " " + std::to_string(key->scanCode));
      if (*key == KeyPress{'x', 0}) screen.endProgram();
    }
  }
  if (scenario == "hover") hover(screen, platform, argc == 3 && std::strcmp(argv[2], "keys") == 0);
  if (scenario == "crash" && argc == 3) {
    report("ready");
    raise(std::atoi(argv[2]));
  }
  return 2;
}
