#include "flight/flight_loop.h"

#include "flight/places.h"
#include "screen/blocks.h"

namespace tavro {
namespace {

constexpr int kCopyInverted = static_cast<int>(BlockAction::copyInverted);

// Every step of a pass computes in single precision, so its check reads only where single
// precision flags a fault.
void checkStep(int place) {
  checkPendingFault<fault::Precision::single>(place);
}

// A placement computes nothing that flags a fault; what its check finds, the platform's work in
// it left (or its poll before it, unchecked when no key came). A platform that keeps the flags
// leaves none, and the status read costs more than the placement's rows.
[[gnu::always_inline]] inline void checkPlacement(const Screen& screen, int place) {
  if (!screen.platform().keepsFlags()) checkStep(place);
}

// Inline, with the placements in it: as a call its arguments and the pass's state went through
// the stack.
[[gnu::always_inline]] inline void placePair(Screen& screen, float x, float y,
                                             const BlockStorage& first, int firstPlace,
                                             const BlockStorage& second, int secondPlace) {
  screen.at(firstPlace).placeBlock(x, y, first, kCopyInverted);
  checkPlacement(screen, firstPlace);
  screen.at(secondPlace).placeBlock(x, y, second, kCopyInverted);
  checkPlacement(screen, secondPlace);
}

// A movement key: one step along one axis, and the tilt fed.
void move(float& position, float step, float& tilt, int place) {
  position = position + step;
  checkStep(place);
  tilt = tilt + kTiltStepUp;
  checkStep(place);
}

void wrap(Screen& screen, float& position, float to, int place) {
  screen.at(place).clearScreen();
  position = to;
  checkStep(place);
}

}  // namespace

void flightPass(Screen& screen, FlightState& st, const Frames& frames) {
  // The comparison comes before the subtraction: the pass that brings the tilt below 1 still
  // places the tilted pair.
  if (kTiltThreshold > st.tilt) {
    placePair(screen, st.posX, st.posY, frames.levelA, place::kPlaceLevelA, frames.levelB,
              place::kPlaceLevelB);
  } else {
    st.tilt = st.tilt - kTiltStepDown;
    checkStep(place::kTiltDown);
    placePair(screen, st.posX, st.posY, frames.tiltedA, place::kPlaceTiltedA, frames.tiltedB,
              place::kPlaceTiltedB);
  }

  st.keyText = pollKey(screen.platform());

  // Every row of the key table is compared; a text equals at most one of them.
  if (st.keyText.is('o')) move(st.posX, -kHorizontalStep, st.tilt, place::kKeyLeft);
  if (st.keyText.is('p')) move(st.posX, kHorizontalStep, st.tilt, place::kKeyRight);
  if (st.keyText.is('q')) move(st.posY, -kVerticalStep, st.tilt, place::kKeyUp);
  if (st.keyText.is('a')) move(st.posY, kVerticalStep, st.tilt, place::kKeyDown);
  if (st.keyText.is('x') || st.keyText.is('X')) screen.at(place::kEndProgram).endProgram();

  // Strict comparisons, each rule on its own: 0, 280 and 160 do not wrap.
  if (st.posX < 0.0f) wrap(screen, st.posX, kRightLimit, place::kWrapLeft);
  if (st.posX > kRightLimit) wrap(screen, st.posX, 0.0f, place::kWrapRight);
  if (st.posY < 0.0f) wrap(screen, st.posY, kBottomLimit, place::kWrapTop);
  if (st.posY > kBottomLimit) wrap(screen, st.posY, 0.0f, place::kWrapBottom);
}

void flightLoop(Screen& screen, const Frames& frames) {
  FlightState state;
  checkPendingFault(place::kStartState);
  for (;;) flightPass(screen, state, frames);
}

}  // namespace tavro
