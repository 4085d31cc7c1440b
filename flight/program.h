// The program: its macro texts, the start-up sequence that builds the frames and the title, and
// the entry that hands over to the flight loop.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "flight/flight_loop.h"
#include "screen/screen.h"

namespace tavro {

inline constexpr std::string_view kLevelMacroA =
    "gr2g2r4frfrdgl5h2lhl6ed2br6ur4d2nr4lhbr7bu4lbl2lbl6lbl2l";
inline constexpr std::string_view kRotorSuffix = "blbd3nenfngnhc0ud2hr2lc3hbu2br2r14";
inline constexpr std::string_view kTiltPrefix = "ta-24";

// The four macro texts, joined once at entry.
struct MacroTexts {
  std::string levelMacroA;
  std::string levelMacroB;
  std::string tiltedMacroA;
  std::string tiltedMacroB;
};
MacroTexts buildMacroTexts();

// The capture rectangles, first corner first.
struct CaptureBox {
  float x1, y1, x2, y2;
};
inline constexpr CaptureBox kLevelBox{141, 85, 178, 115};   // 38 x 31
inline constexpr CaptureBox kTiltedBox{139, 85, 178, 115};  // 40 x 31

// Each frame's storage: 151 elements of 4 bytes.
inline constexpr std::size_t kFrameStorageBytes = 604;
using FrameStorage = BlockStorage;
struct FrameSet {
  FrameStorage levelFrameA{kFrameStorageBytes};
  FrameStorage levelFrameB{kFrameStorageBytes};
  FrameStorage tiltedFrameA{kFrameStorageBytes};
  FrameStorage tiltedFrameB{kFrameStorageBytes};
  Frames frames() const { return {levelFrameA, levelFrameB, tiltedFrameA, tiltedFrameB}; }
};

inline constexpr std::string_view kCreditsLine = "Ported to C++ in 2026";
inline constexpr std::array<std::string_view, 6> kTitleLines = {
    "Tavro - Helicopter moving",
    kCreditsLine,
    "Controlli:",
    "o - sinistra -- p - destra",
    "q - su -- a - gi\x97",  // the u with a grave accent of code page 437
    "x - uscita",
};

// Switches to the four-colour mode, draws and captures the four frames, and shows the title.
void buildFramesAndTitle(Screen& screen, const MacroTexts& macros, FrameSet& frames);

// Runs `body`; an error raised inside it ends the program through the error report: the display
// given back as at the end of the program, then "Error N at pgm-ctr: P" on the text screen, then
// exit status 0. Never returns.
[[noreturn]] void runWithErrorReport(Screen& screen, const std::function<void()>& body);

// The whole program on the given platform: start-up, then the flight loop. Never returns: the
// process ends inside endProgram, or after the error report.
[[noreturn]] void runProgram(Platform& platform);

}  // namespace tavro
