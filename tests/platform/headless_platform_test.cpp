// The headless platform: the key queue, scripted keys, pass counting and pictures at polls.
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <string>

#include "pc/fault_flags.h"
#include "platform/key_queue.h"
#include "platform/replay_script.h"

namespace tavro {
namespace {

const GlyphSet kNoGlyphs{};

TEST(KeyQueue, KeepsFifteenPressesInOrderAndDropsTheRest) {
  KeyQueue q;
  for (uint8_t i = 1; i <= 20; ++i) EXPECT_EQ(q.push({i, 0}), i <= 15) << int{i};
  EXPECT_EQ(q.size(), 15u);
  for (uint8_t i = 1; i <= 15; ++i) EXPECT_EQ(q.pop(), (KeyPress{i, 0}));
  EXPECT_FALSE(q.pop().has_value());
  // Wrapping round the ring keeps the order.
  for (uint8_t round = 0; round < 40; ++round) {
    q.push({round, 1});
    q.push({round, 2});
    EXPECT_EQ(q.pop(), (KeyPress{round, 1}));
    EXPECT_EQ(q.pop(), (KeyPress{round, 2}));
  }
}

TEST(HeadlessPlatform, ScriptedKeysEnterJustBeforeTheirPoll) {
  HeadlessPlatform::Options o;
  o.keys = {{3, {'b', 0}}, {2, {'a', 0}}, {3, {'c', 0}}, {5, {0, 72}}};
  HeadlessPlatform p(kNoGlyphs, o);
  std::vector<std::optional<KeyPress>> got;
  for (int i = 0; i < 6; ++i) got.push_back(p.takeKey());
  const std::vector<std::optional<KeyPress>> expected = {std::nullopt,     KeyPress{'a', 0},
                                                         KeyPress{'b', 0}, KeyPress{'c', 0},
                                                         KeyPress{0, 72},  std::nullopt};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(p.passes(), 6u);
}

// Where a walk of a script stands: the pass of its next press, which a replay reads its input
// at, after the presses of each pass are handed on or passed over.
TEST(ReplayWalk, TheNextPressIsTheFirstNotYetHandedOnOrPassedOver) {
  ReplayWalk walk({{7, {'c', 0}}, {3, {'a', 0}}, {3, {'b', 0}}, {9, {'d', 0}}});
  EXPECT_EQ(walk.nextPass(), 3u);
  struct Step {
    uint64_t pass;
    std::string entered;
    uint64_t next;
  };
  const Step steps[] = {{1, "", 3}, {3, "ab", 7}, {5, "", 7}, {8, "", 9}, {9, "d", UINT64_MAX}};
  for (const Step& step : steps) {
    std::string entered;
    walk.keysAt(step.pass, [&](KeyPress k) { entered += static_cast<char>(k.character); });
    EXPECT_EQ(entered, step.entered) << step.pass;
    EXPECT_EQ(walk.nextPass(), step.next) << step.pass;
  }
  EXPECT_TRUE(walk.done());
}

TEST(HeadlessPlatform, MoreThanFifteenPressesAtOnePassAreDropped) {
  HeadlessPlatform::Options o;
  for (int i = 0; i < 20; ++i) o.keys.push_back({1, {static_cast<uint8_t>('a' + i), 0}});
  HeadlessPlatform p(kNoGlyphs, o);
  int taken = 0;
  while (p.takeKey()) ++taken;
  EXPECT_EQ(taken, 15);
}

TEST(HeadlessPlatform, PicturesAtPollsAndTheLimitStopsBeforeTheKey) {
  VideoState surface;
  HeadlessPlatform::Options o;
  o.keys = {{3, {'p', 0}}};
  o.passLimit = 3;
  o.snapshotPasses = {3, 1, 9};
  std::vector<uint64_t> seen;
  o.onSnapshot = [&](uint64_t pass, const VideoState& s) {
    EXPECT_EQ(&s, &surface);
    seen.push_back(pass);
  };
  HeadlessPlatform p(kNoGlyphs, o);
  p.attach(surface);
  p.takeKey();
  p.takeKey();
  try {
    p.takeKey();
    FAIL() << "no stop at the limit";
  } catch (const HeadlessEnd& end) {
    EXPECT_EQ(end.kind, HeadlessEnd::Kind::limit);
  }
  EXPECT_EQ(seen, (std::vector<uint64_t>{1, 3}));
  EXPECT_EQ(p.passes(), 3u);
  ASSERT_NE(p.lastPictureOfRun(), nullptr);
}

// The platform says it keeps the floating-point flags, so the flight loop does not look for a
// fault after a placement: whatever writing a picture does to them is undone, and the program's
// own flags stay as they were.
TEST(HeadlessPlatform, APicturesWorkLeavesTheProgramsFlags) {
#if !TAVRO_HAS_FP_FLAGS
  GTEST_SKIP() << "this platform has no floating-point exception flags (WebAssembly)";
#else
  struct Case {
    const char* what;
    int programs;  // raised by the program before the poll
    void (*spoil)();
  };
  const Case cases[] = {
      {"faults raised", FE_UNDERFLOW,
       [] { std::feraiseexcept(fault::kInvalid | fault::kDivisionByZero | fault::kOverflow); }},
      {"the program's flags cleared", fault::kInvalid, [] { std::feclearexcept(FE_ALL_EXCEPT); }},
  };
  for (const Case& c : cases) {
    VideoState surface;
    HeadlessPlatform::Options o;
    o.snapshotPasses = {2};
    o.onSnapshot = [&](uint64_t, const VideoState&) { c.spoil(); };
    HeadlessPlatform p(kNoGlyphs, o);
    EXPECT_TRUE(p.keepsFlags());
    p.attach(surface);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(c.programs);
    for (int i = 0; i < 3; ++i) {
      p.takeKey();
      p.surfaceWritten(310);
    }
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), c.programs) << c.what;
  }
  std::feclearexcept(FE_ALL_EXCEPT);
#endif
}

// Scripted keys, snapshots, keys pressed meanwhile and the limit, each at polls of its own, far
// apart: each comes at its own poll, whatever lies between.
TEST(HeadlessPlatform, EachDuePollHappensAtItsPass) {
  VideoState surface;
  HeadlessPlatform::Options o;
  o.keys = {{2, {'a', 0}}, {40, {'b', 0}}, {40, {'c', 0}}, {900, {'d', 0}}};
  o.snapshotPasses = {7, 333, 40};
  o.passLimit = 1000;
  std::vector<uint64_t> snapshots;
  o.onSnapshot = [&](uint64_t pass, const VideoState&) { snapshots.push_back(pass); };
  HeadlessPlatform p(kNoGlyphs, o);
  p.attach(surface);
  std::vector<std::pair<uint64_t, uint8_t>> taken;
  std::size_t bytes = 0;
  try {
    for (uint64_t poll = 1; poll <= 2000; ++poll) {
      if (poll == 500) p.press({'e', 0});  // taken at poll 500
      if (const auto key = p.takeKey()) taken.emplace_back(poll, key->character);
      // The counts stand as every call made them, whichever the platform let pass.
      ASSERT_EQ(p.passes(), poll);
      p.surfaceWritten(poll % 7);
      bytes += poll % 7;
      ASSERT_EQ(p.bytesWritten(), bytes);
    }
    FAIL() << "no stop at the limit";
  } catch (const HeadlessEnd& end) {
    EXPECT_EQ(end.kind, HeadlessEnd::Kind::limit);
  }
  const std::vector<std::pair<uint64_t, uint8_t>> expected = {
      {2, 'a'}, {40, 'b'}, {41, 'c'}, {500, 'e'}, {900, 'd'}};
  EXPECT_EQ(taken, expected);
  EXPECT_EQ(snapshots, (std::vector<uint64_t>{7, 40, 333}));
  EXPECT_EQ(p.passes(), 1000u);
}

TEST(HeadlessPlatform, ExitUnwindsWithItsReason) {
  HeadlessPlatform p(kNoGlyphs);
  try {
    p.exit(0, EndReason::errorReport);
  } catch (const HeadlessEnd& end) {
    EXPECT_EQ(end.kind, HeadlessEnd::Kind::error);
    EXPECT_EQ(end.status, 0);
  }
  p.writeText("Error 5");
  p.writeText(" at pgm-ctr: 1");
  EXPECT_EQ(p.textScreen(), "Error 5 at pgm-ctr: 1");
}

}  // namespace
}  // namespace tavro
