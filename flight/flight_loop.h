// The flight loop: the helicopter's state and the endless passes that move and show it.
#pragma once

#include <cstdint>
#include <span>

#include "flight/key_poll.h"
#include "pc/bits.h"
#include "screen/screen.h"

namespace tavro {

// The four captured frames, only read by the loop.
struct Frames {
  const BlockStorage& levelA;
  const BlockStorage& levelB;
  const BlockStorage& tiltedA;
  const BlockStorage& tiltedB;
};

// Single-precision values, each result rounded to the nearest (ties to even) when stored.
struct FlightState {
  float posX = 30.0f;
  float posY = 60.0f;
  float tilt = 0.0f;
  KeyText keyText{};
};

inline constexpr float kHorizontalStep = 4.0f;
inline constexpr float kVerticalStep = 2.0f;
inline constexpr float kTiltStepUp = bitCast<float>(0x3E19999Au);    // 0.150000006
inline constexpr float kTiltStepDown = bitCast<float>(0x3A83126Fu);  // 0.00100000005
inline constexpr float kTiltThreshold = 1.0f;
inline constexpr float kRightLimit = 280.0f;
inline constexpr float kBottomLimit = 160.0f;

// One pass: place the pair chosen by the tilt, poll the keyboard, apply the key, wrap at the
// edges. Ends the program (inside endProgram) on x or X.
void flightPass(Screen& screen, FlightState& state, const Frames& frames);

// Sets the state to its start values and runs the passes for ever; the process ends inside
// endProgram.
[[noreturn]] void flightLoop(Screen& screen, const Frames& frames);

}  // namespace tavro
