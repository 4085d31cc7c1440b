// The flight loop over synthetic frames of the program's sizes.
#include "flight/flight_loop.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>
#include <vector>

#include "flight/places.h"
#include "pc/bits.h"
#include "screen/blocks.h"
#include "support/test_support.h"

namespace tavro {
namespace {

using testing::HeadlessScreen;

// Every test starts from fresh members, so state holds its defaults: position (30, 60) and tilt 0.
// The frames are blank apart from one mark each, and placement inverts them, so a placed frame
// shows as a solid block of index 3 with one hole of index 0. The offset of that hole tells which
// frame was placed last.
class FlightLoop : public ::testing::Test {
 protected:
  FlightLoop() {
    screen.setScreenMode(ModeArgs::leading(1));
    // Each frame holds a distinct mark in colour 3, away from the outer columns and rows.
    levelA = frame(38, 10, 15);
    levelB = frame(38, 12, 16);
    tiltedA = frame(40, 14, 17);
    tiltedB = frame(40, 16, 18);
    // Without this clear the mark of tiltedB, the last frame drawn, would still stand at (116, 68)
    // when a test begins.
    screen.clearScreen();
  }

  BlockStorage frame(int width, int markX, int markY) {
    screen.clearScreen();
    // The captured rectangle starts at (100, 50), so the mark lands at (markX, markY) inside the
    // block. Width 38 gives columns 100..137, and rows 50..80 give a height of 31. The clear above
    // keeps the previous frame's mark out of this one.
    setPixel(screen.surface(), 100 + markX, 50 + markY, 3);
    BlockStorage storage(604);
    screen.captureBlock(100, 50, static_cast<float>(100 + width - 1), 80, 0, storage);
    return storage;
  }
  Frames frames() const { return {levelA, levelB, tiltedA, tiltedB}; }

  void pass(std::optional<KeyPress> key = std::nullopt) {
    // The key is queued before the pass, but the pass polls only after its placements. A movement
    // key therefore changes state in this pass and the picture only in the following one.
    if (key) h.platform.press(*key);
    flightPass(screen, state, frames());
  }
  void passWith(char c) { pass(KeyPress{static_cast<uint8_t>(c), 0}); }
  uint8_t at(int x, int y) const { return pixelAt(screen.surface(), x, y); }
  // Index-3 pixels of row y over [x0, x1].
  bool solidRow(int y, int x0, int x1, uint8_t index) const {
    for (int x = x0; x <= x1; ++x) {
      if (at(x, y) != index) return false;
    }
    return true;
  }

  HeadlessScreen h;
  Screen& screen = h.screen;
  BlockStorage levelA{604}, levelB{604}, tiltedA{604}, tiltedB{604};
  FlightState state;
};

TEST_F(FlightLoop, ConstantsHaveTheirBitPatterns) {
  // These are 0.15 and 0.001 as floats. The pass counts checked further down depend on how the two
  // values round, so the exact bits matter.
  EXPECT_EQ(bitCast<uint32_t>(kTiltStepUp), 0x3E19999Au);
  EXPECT_EQ(bitCast<uint32_t>(kTiltStepDown), 0x3A83126Fu);
}

TEST_F(FlightLoop, FirstPassPlacesTheLevelPairAtTheStart) {
  pass();
  // The second frame of the pair, inverted, covers columns 30..67 and rows 60..90.
  EXPECT_TRUE(solidRow(60, 30, 67, 3));
  EXPECT_TRUE(solidRow(90, 30, 67, 3));
  EXPECT_EQ(at(29, 60), 0);
  EXPECT_EQ(at(68, 60), 0);
  EXPECT_EQ(at(30, 91), 0);
  EXPECT_EQ(at(30 + 12, 60 + 16), 0);  // levelB's mark, cut out
  EXPECT_EQ(at(30 + 10, 60 + 15), 3);  // levelA's mark covered by levelB
  // Tilt is lowered only in a pass that shows the tilted pair, so a level pass leaves it at
  // exactly 0.
  EXPECT_EQ(state.tilt, 0.0f);
}

TEST_F(FlightLoop, RightKeyLeavesAFourColumnStrip) {
  pass();
  passWith('p');
  EXPECT_EQ(state.posX, 34.0f);
  pass();
  EXPECT_TRUE(solidRow(75, 30, 33, 3));
  EXPECT_TRUE(solidRow(60, 34, 71, 3));
  EXPECT_EQ(at(34 + 12, 60 + 16), 0);
  EXPECT_EQ(at(72, 60), 0);
}

TEST_F(FlightLoop, WrapSequences) {
  struct Case {
    char key;
    int presses;
    std::vector<float> expectedAfter;  // position after each press, only the last few listed
    bool horizontal;
  };
  // 'p' from 30: 34, 38, ..., 278, then 282 wraps to 0; the next presses give 4, ..., 280, 0.
  {
    std::vector<float> xs;
    for (int i = 0; i < 63 + 71; ++i) {
      passWith('p');
      xs.push_back(state.posX);
    }
    EXPECT_EQ(xs[0], 34.0f);
    // The index is one less than the press: 30 + 4 * 62 = 278 after press 62. From 0, another 70
    // presses give exactly 280, which is still allowed, so a wrap needs a position beyond 280.
    EXPECT_EQ(xs[61], 278.0f);
    EXPECT_EQ(xs[62], 0.0f);  // 282 wrapped
    EXPECT_EQ(xs[63], 4.0f);
    EXPECT_EQ(xs[132], 280.0f);
    EXPECT_EQ(xs[133], 0.0f);  // 284 wrapped
  }
  // 'o' at 0 gives -4, which wraps to 280, where the tilted pair fits exactly.
  passWith('o');
  EXPECT_EQ(state.posX, 280.0f);
  // A tilt of 1.5 forces the tilted pair, the widest at 40 columns: from 280 it ends at 319, the
  // last column of the screen.
  state.tilt = 1.5f;
  EXPECT_NO_THROW(pass());
  EXPECT_EQ(at(319, 60), 3);
  // 'q' from 60: 30 presses reach 0 without a wrap; the 31st wraps to 160.
  for (int i = 0; i < 30; ++i) passWith('q');
  EXPECT_EQ(state.posY, 0.0f);
  passWith('q');
  EXPECT_EQ(state.posY, 160.0f);
  // Down from 160 gives 162, past the lower limit, so the position returns to 0.
  passWith('a');
  EXPECT_EQ(state.posY, 0.0f);
}

TEST_F(FlightLoop, AWrapClearsTheScreen) {
  state.posX = 280;
  pass();
  // This pixel lies outside every rectangle the test places, so only a clear of the whole screen
  // can remove it.
  setPixel(screen.surface(), 0, 199, 3);
  passWith('p');
  EXPECT_EQ(state.posX, 0.0f);
  EXPECT_EQ(at(0, 199), 0);
  EXPECT_EQ(at(300, 70), 0);  // the last rectangle is gone
  EXPECT_EQ(screen.surface().lastPoint, (Point{160, 100}));
}

TEST_F(FlightLoop, TiltAccumulatorCountsPasses) {
  for (int i = 0; i < 6; ++i) passWith('a');
  EXPECT_FLOAT_EQ(state.tilt, 0.8999999762f);
  EXPECT_EQ(bitCast<uint32_t>(state.tilt), bitCast<uint32_t>(0.8999999762f));
  passWith('q');
  EXPECT_EQ(bitCast<uint32_t>(state.tilt), bitCast<uint32_t>(1.0499999523f));

  const auto tiltedPasses = [&] {
    int n = 0;
    while (true) {
      // Tilt is read before the pass, because the pass itself lowers it. The negated comparison
      // counts a NaN as tilted as well. The level pass that ends the run has been made by then but
      // is not counted.
      const bool tilted = !(kTiltThreshold > state.tilt);
      pass();
      if (!tilted) return n;
      ++n;
    }
  };
  // Lowering 1.05 by 0.001 fifty times would give exactly 1 in decimal arithmetic, and a tilt of 1
  // still counts as tilted. Float rounding ends just below it, at 0.99999768, so the run is 50
  // passes and not 51.
  EXPECT_EQ(tiltedPasses(), 50);
  EXPECT_EQ(bitCast<uint32_t>(state.tilt), bitCast<uint32_t>(0.99999768f));
  // One key adds 0.15, which is 150 steps of 0.001. The repetition checks that rounding never adds
  // up to a pass more or less, also across the wraps at the 8th and 79th press, where 'o' takes
  // the position below 0.
  for (int key = 0; key < 144; ++key) {
    passWith('o');
    ASSERT_EQ(tiltedPasses(), 150) << "key " << key;
  }
}

TEST_F(FlightLoop, TiltedPairIsPlacedAndItsRightColumnsStayWhenLevelReturns) {
  state.tilt = 1.0f;  // one tilted pass, then level
  pass();
  EXPECT_EQ(at(30 + 16, 60 + 18), 0);  // tiltedB's mark
  EXPECT_TRUE(solidRow(60, 30, 69, 3));
  pass();
  EXPECT_EQ(at(30 + 12, 60 + 16), 0);    // level again
  EXPECT_TRUE(solidRow(60, 68, 69, 3));  // the two right-most tilted columns stay behind
}

TEST_F(FlightLoop, OtherKeysChangeNothing) {
  pass();
  // Movement letters count only in lower case and only in the first field: {0, 'p'} has a zero
  // there and is ignored, although its second field holds a movement letter.
  const std::vector<KeyPress> ignored = {{'O', 0}, {'P', 0}, {'Q', 0}, {'A', 0},  {3, 0},
                                         {0, 72},  {0, 59},  {0, 'p'}, {0x97, 0}, {' ', 0}};
  for (const KeyPress k : ignored) {
    pass(k);
    EXPECT_EQ(state.posX, 30.0f);
    EXPECT_EQ(state.posY, 60.0f);
    EXPECT_EQ(state.tilt, 0.0f);
  }
  EXPECT_EQ(state.keyText, (KeyText{1, {' ', 0}}));
}

TEST_F(FlightLoop, PollTakesOneKeyAPassInOrder) {
  h.platform.press({'p', 0});
  h.platform.press({'q', 0});
  pass();
  EXPECT_EQ(state.posX, 34.0f);
  EXPECT_EQ(state.posY, 60.0f);
  pass();
  EXPECT_EQ(state.posY, 58.0f);
  pass();
  EXPECT_EQ(state.keyText.length, 0);
}

TEST_F(FlightLoop, ExitKeyEndsAfterThePlacementsOfThatPass) {
  for (char exitKey : {'x', 'X'}) {
    // The exit throws and leaves its screen in text mode, so each exit key needs a screen of its
    // own.
    HeadlessScreen other;
    other.screen.setScreenMode(ModeArgs::leading(1));
    FlightState st;
    st.tilt = 1.5f;
    st.posY = 161;  // would wrap, if the wrap rules ran
    other.platform.press({static_cast<uint8_t>(exitKey), 0});
    try {
      flightPass(other.screen, st, frames());
      FAIL() << "the pass did not end the program";
    } catch (const HeadlessEnd& end) {
      EXPECT_EQ(end.kind, HeadlessEnd::Kind::exit);
      EXPECT_EQ(end.status, 0);
    }
    EXPECT_EQ(st.posY, 161.0f);  // no wrap test
    // The step down comes before the exit key is handled, while the wrap test comes after it, so
    // only the first has changed the state.
    EXPECT_EQ(st.tilt, 1.5f - kTiltStepDown);
    // The pass's placements were made: the tilted pair stands at (30, 161).
    const auto& shown = other.platform.lastGraphicsPicture();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(pixelAt(*shown, 30, 161), 3);
    EXPECT_EQ(pixelAt(*shown, 30 + 16, 161 + 18), 0);
    EXPECT_EQ(other.screen.surface().adapterMode, adapter::kText80);
  }
}

TEST_F(FlightLoop, FailingPlacementRaisesFromItsPlace) {
  BlockStorage wide(604);
  screen.captureBlock(0, 0, 59, 30, 0, wide);  // 60 columns: does not fit at 280
  const Frames bad{wide, wide, wide, wide};
  state.posX = 280;
  try {
    // At 280 a block of 60 columns would reach column 339. Tilt is 0, so the first level placement
    // already throws and the pass gets no further.
    flightPass(screen, state, bad);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 5);
    EXPECT_EQ(e.place(), 32);
  }
}

// Forwards to a headless platform; once armed, its work at one moment of the pass (the n-th write
// of the picture, or the poll) leaves a fault pending, computed in single precision: the fault
// that the next check of the pass must find, at its own place.
class FaultingPlatform final : public Platform {
 public:
  // Division by zero must surface as error 11, overflow and invalid both as error 6.
  enum class Fault { divisionByZero, overflow, invalid };
  FaultingPlatform(HeadlessPlatform& inner, int atWrite, bool atPoll, Fault fault)
      : inner_(inner), atWrite_(atWrite), atPoll_(atPoll), fault_(fault) {}
  DisplayStart displayStart() override { return inner_.displayStart(); }
  void attach(const VideoState& video) override { inner_.attach(video); }
  void switchMode(uint8_t adapterMode) override { inner_.switchMode(adapterMode); }
  void arm() { armed_ = true; }
  void written(std::size_t bytes) override {
    inner_.surfaceWritten(bytes);
    // Writes made before arm() are not counted, so setting the screen mode cannot shift the
    // numbering. Counting starts at 1, so an atWrite of 0 never fires, which the poll cases use.
    if (armed_ && ++writes_ == atWrite_) raise();
  }
  void writeText(std::string_view text) override { inner_.writeText(text); }
  const GlyphSet& glyphs() override { return inner_.glyphs(); }
  std::optional<KeyPress> polled() override {
    // The fault is raised before the key is handed over, so it is pending when the loop starts on
    // that key and is found at the key's own place.
    if (armed_ && atPoll_) raise();
    return inner_.takeKey();
  }
  [[noreturn]] void exit(int status, EndReason reason) override { inner_.exit(status, reason); }

 private:
  void raise() const {
    // volatile keeps the compiler from working out the result in advance, which would set no flag
    // at run time. The operands give max * 2 for overflow, 0 / 0 for invalid and 1 / 0 for
    // division by zero.
    volatile float a = fault_ == Fault::overflow ? std::numeric_limits<float>::max() : 1.0f;
    volatile float b = fault_ == Fault::overflow ? 2.0f : 0.0f;
    volatile float r =
        fault_ == Fault::overflow ? a * b : (fault_ == Fault::invalid ? b / b : a / b);
    (void)r;
  }
  HeadlessPlatform& inner_;
  int atWrite_;
  bool atPoll_;
  Fault fault_;
  bool armed_ = false;
  int writes_ = 0;
};

TEST_F(FlightLoop, FaultsAreFoundAtTheCheckAfterTheirStep) {
#if !TAVRO_HAS_FP_FLAGS
  GTEST_SKIP() << "this platform has no floating-point exception flags to raise (WebAssembly)";
#else
  using Fault = FaultingPlatform::Fault;
  const float signalingNan = std::numeric_limits<float>::signaling_NaN();
  struct Case {
    const char* what;
    float posX, tilt;
    char key;  // 0: none
    int atWrite;
    bool atPoll;
    Fault fault;
    int number, place;
  };
  // Writes 1 and 2 of a pass are its two placements, and a wrap adds a third, its clear. That is
  // why "clear of a wrap" starts at posX 0 and presses 'o', which gives -4.
  const Case cases[] = {
      {"first level frame", 30, 0, 0, 1, false, Fault::divisionByZero, 11, place::kPlaceLevelA},
      {"second level frame", 30, 0, 0, 2, false, Fault::overflow, 6, place::kPlaceLevelB},
      {"first tilted frame", 30, 1.5f, 0, 1, false, Fault::invalid, 6, place::kPlaceTiltedA},
      {"second tilted frame", 30, 1.5f, 0, 2, false, Fault::divisionByZero, 11,
       place::kPlaceTiltedB},
      {"poll, then o", 30, 0, 'o', 0, true, Fault::overflow, 6, place::kKeyLeft},
      {"poll, then p", 30, 0, 'p', 0, true, Fault::divisionByZero, 11, place::kKeyRight},
      {"poll, then q", 30, 0, 'q', 0, true, Fault::invalid, 6, place::kKeyUp},
      {"poll, then a", 30, 0, 'a', 0, true, Fault::divisionByZero, 11, place::kKeyDown},
      {"clear of a wrap", 0, 0, 'o', 3, false, Fault::divisionByZero, 11, place::kWrapLeft},
      // No platform fault: the loop's own subtraction from a signaling NaN.
      {"tilt lowered", 30, signalingNan, 0, 0, false, Fault::invalid, 6, place::kTiltDown},
  };
  for (const Case& c : cases) {
    // The flags are sticky: one left over from an earlier case would be found at the first check
    // and blamed on the wrong place.
    std::feclearexcept(FE_ALL_EXCEPT);
    HeadlessPlatform inner(testing::pcGlyphs());
    FaultingPlatform faulting(inner, c.atWrite, c.atPoll, c.fault);
    Screen on(faulting);
    on.setScreenMode(ModeArgs::leading(1));
    faulting.arm();
    if (c.key != 0) inner.press({static_cast<uint8_t>(c.key), 0});
    FlightState st;
    st.posX = c.posX;
    st.tilt = c.tilt;
    try {
      flightPass(on, st, frames());
      ADD_FAILURE() << c.what << ": no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), c.number) << c.what;
      EXPECT_EQ(e.place(), c.place) << c.what;
    }
    // Reporting a fault must also clear its flag, or the next check would report it a second time.
    EXPECT_EQ(std::fetestexcept(fault::kFaults), 0) << c.what << ": the fault was taken";
  }
#endif
}

TEST_F(FlightLoop, LoopRunsUntilThePlatformStopsIt) {
  HeadlessPlatform::Options options;
  options.passLimit = 1000;
  HeadlessScreen limited(options);
  limited.screen.setScreenMode(ModeArgs::leading(1));
  try {
    flightLoop(limited.screen, frames());
  } catch (const HeadlessEnd& end) {
    EXPECT_EQ(end.kind, HeadlessEnd::Kind::limit);
  }
  EXPECT_EQ(limited.platform.passes(), 1000u);
}

}  // namespace
}  // namespace tavro
