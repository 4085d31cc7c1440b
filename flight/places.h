// The places in the program from which operations that can fail are called, numbered in program
// order. The error report names the place after "pgm-ctr:".
#pragma once

namespace tavro::place {

// Start-up and title. Each frame is built at three places in a row: its screen cleared, its macro
// drawn (the next place) and its block captured (the one after).
inline constexpr int kHideKeyLine = 1;
inline constexpr int kSetScreenMode = 2;
inline constexpr int kClearForLevelA = 3;  // drawn at 4, captured at 5
inline constexpr int kClearForLevelB = 6;
inline constexpr int kClearForTiltedA = 9;
inline constexpr int kClearForTiltedB = 12;
inline constexpr int kClearForTitle = 15;
inline constexpr int kSetTitleColours = 16;
// The six lines of the title: 17, 19, ..., 27, each line's end at the place after it.
inline constexpr int kPrintTitle = 17;

// Flight loop.
inline constexpr int kStartState = 30;
inline constexpr int kTiltDown = 31;
inline constexpr int kPlaceLevelA = 32;
inline constexpr int kPlaceLevelB = 33;
inline constexpr int kPlaceTiltedA = 34;
inline constexpr int kPlaceTiltedB = 35;
inline constexpr int kKeyLeft = 36;
inline constexpr int kKeyRight = 37;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyDown = 39;
inline constexpr int kEndProgram = 40;
inline constexpr int kWrapLeft = 41;
inline constexpr int kWrapRight = 42;
inline constexpr int kWrapTop = 43;
inline constexpr int kWrapBottom = 44;

}  // namespace tavro::place
