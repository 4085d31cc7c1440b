// The whole program on the headless platform: start-up, frames, title, and flight.
#include "flight/program.h"

#include <gtest/gtest.h>

#include <vector>

#include "flight/places.h"
#include "screen/blocks.h"
#include "support/reference_block.h"
#include "support/test_support.h"

namespace tavro {
namespace {

using testing::blockPixel;
using testing::HeadlessScreen;
using testing::pcGlyphs;

// The rectangle at (x, y) holds the complement of `frame`, as a placement with copyInverted leaves.
bool showsFrame(const VideoState& s, int x, int y, std::span<const uint8_t> frame) {
  for (unsigned r = 0; r < blockHeight(frame); ++r) {
    for (unsigned k = 0; k < blockWidth(frame); ++k) {
      // Inverting a two-bit index p gives 3 - p, so 0 and 3 change places, and so do 1 and 2.
      if (pixelAt(s, x + static_cast<int>(k), y + static_cast<int>(r)) !=
          3 - blockPixel(frame, k, r)) {
        return false;
      }
    }
  }
  return true;
}

struct Ink {
  int count = 0;
  // The minima start above any frame coordinate and the maxima at 0, so a frame with no pixel of
  // index 3 comes back with its minima still at 999.
  unsigned minColumn = 999, maxColumn = 0, minRow = 999, maxRow = 0;
  bool onlyZeroAndThree = true;
};
Ink inkOf(std::span<const uint8_t> frame) {
  Ink ink;
  for (unsigned r = 0; r < blockHeight(frame); ++r) {
    for (unsigned k = 0; k < blockWidth(frame); ++k) {
      const uint8_t p = blockPixel(frame, k, r);
      if (p != 0 && p != 3) ink.onlyZeroAndThree = false;
      if (p != 3) continue;
      ++ink.count;
      ink.minColumn = std::min(ink.minColumn, k);
      ink.maxColumn = std::max(ink.maxColumn, k);
      ink.minRow = std::min(ink.minRow, r);
      ink.maxRow = std::max(ink.maxRow, r);
    }
  }
  return ink;
}

// Start-up on a fresh headless screen, as the entry runs it.
struct StartedProgram {
  StartedProgram() { buildFramesAndTitle(h.screen, buildMacroTexts(), frames); }
  HeadlessScreen h;
  FrameSet frames;
};

TEST(MacroTexts, AreJoinedFromTheThreeConstants) {
  const MacroTexts m = buildMacroTexts();
  // The lengths confirm the joins: 90 - 56 leaves 34 characters for the suffix, and the five of
  // "ta-24" turn 56 into 61 and 90 into 95.
  EXPECT_EQ(m.levelMacroA.size(), 56u);
  EXPECT_EQ(m.levelMacroB.size(), 90u);
  EXPECT_EQ(m.tiltedMacroA.size(), 61u);
  EXPECT_EQ(m.tiltedMacroB.size(), 95u);
  EXPECT_EQ(m.levelMacroB, m.levelMacroA + std::string(kRotorSuffix));
  EXPECT_EQ(m.tiltedMacroA, "ta-24" + m.levelMacroA);
  EXPECT_EQ(m.tiltedMacroB, "ta-24" + m.levelMacroB);
}

TEST(TitleLines, AreTheProgramsBytes) {
  const std::vector<size_t> lengths = {25, 21, 10, 26, 17, 10};
  for (size_t i = 0; i < kTitleLines.size(); ++i) EXPECT_EQ(kTitleLines[i].size(), lengths[i]) << i;
  // The cast matters where char is signed: the byte 0x97 would then read as a negative number and
  // never equal the constant.
  EXPECT_EQ(static_cast<uint8_t>(kTitleLines[4].back()), 0x97);
}

TEST(StartUp, FramesHaveTheirSizesAndStrokes) {
  StartedProgram p;
  struct Case {
    const FrameStorage& frame;
    unsigned width;
    int count;
    unsigned minColumn, maxColumn;
    unsigned minRow, maxRow;
  };
  const Case cases[] = {
      {p.frames.levelFrameA, 38, 54, 10, 26, 15, 22},
      {p.frames.levelFrameB, 38, 58, 10, 26, 15, 22},
      {p.frames.tiltedFrameA, 40, 47, 12, 27, 13, 23},
      {p.frames.tiltedFrameB, 40, 60, 12, 28, 13, 23},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(blockWidth(c.frame), c.width);
    EXPECT_EQ(blockHeight(c.frame), 31u);
    const Ink ink = inkOf(c.frame);
    EXPECT_EQ(ink.count, c.count);
    EXPECT_EQ(ink.minColumn, c.minColumn);
    EXPECT_EQ(ink.maxColumn, c.maxColumn);
    EXPECT_EQ(ink.minRow, c.minRow);
    EXPECT_EQ(ink.maxRow, c.maxRow);
    EXPECT_TRUE(ink.onlyZeroAndThree);
    // No stroke in the outer 4 columns or the outer 2 rows, which the flight's strips rely on.
    EXPECT_GE(ink.minColumn, 4u);
    // In a frame 38 wide the last four columns are 34..37, so a stroke may reach column 33 at
    // most. A move of 4 columns or 2 rows leaves that much of the old border behind, and a stroke
    // in it would stay visible in the trail.
    EXPECT_LE(ink.maxColumn, c.width - 5);
    EXPECT_GE(ink.minRow, 2u);
    EXPECT_LE(ink.maxRow, 28u);
  }
}

TEST(StartUp, MainRotorRowOfTheLevelFrames) {
  StartedProgram p;
  std::vector<unsigned> a, b;
  for (unsigned k = 0; k < 38; ++k) {
    if (blockPixel(p.frames.levelFrameA, k, 16) == 3) a.push_back(k);
    if (blockPixel(p.frames.levelFrameB, k, 16) == 3) b.push_back(k);
  }
  // Frame A has gaps at 14, 17, 21 and 24, which the suffix of frame B's macro fills. Those four
  // pixels match the difference between the ink counts 54 and 58.
  EXPECT_EQ(a, (std::vector<unsigned>{12, 13, 15, 16, 18, 19, 20, 22, 23, 25, 26}));
  std::vector<unsigned> solid;
  for (unsigned k = 12; k <= 26; ++k) solid.push_back(k);
  EXPECT_EQ(b, solid);
}

TEST(StartUp, ScreenShowsOnlyTheTitle) {
  StartedProgram p;
  const DisplaySurface& s = p.h.screen.surface();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Six lines of 8 rows end before row 48, and the longest line, 26 characters of 8 columns,
      // ends before column 208.
      if (y < 48 && x < 208) continue;
      ASSERT_EQ(pixelAt(s, x, y), 0) << x << "," << y;
    }
  }
  // Each title row holds its line's glyphs in index 3 on index 0.
  const GlyphSet& glyphs = pcGlyphs();
  for (size_t line = 0; line < kTitleLines.size(); ++line) {
    // Shorter lines are checked over 26 characters too, with blanks expected after their end, so
    // anything left standing beside them is noticed.
    for (size_t i = 0; i < 26; ++i) {
      const uint8_t code =
          i < kTitleLines[line].size() ? static_cast<uint8_t>(kTitleLines[line][i]) : ' ';
      for (int row = 0; row < 8; ++row) {
        for (int bit = 0; bit < 8; ++bit) {
          // Bit 7 of a glyph row is its leftmost pixel, hence the shift by 7 for bit 0 of the
          // loop.
          const uint8_t expected =
              (glyphs.glyph[code][static_cast<size_t>(row)] >> (7 - bit)) & 1 ? 3 : 0;
          ASSERT_EQ(pixelAt(s, static_cast<int>(8 * i) + bit, static_cast<int>(8 * line) + row),
                    expected)
              << "line " << line << " char " << i;
        }
      }
    }
  }
  EXPECT_EQ(s.screenMode, 1);
  EXPECT_EQ(s.backgroundColor, 4);
  EXPECT_EQ(s.paletteSelect, 0);
  EXPECT_EQ(s.drawColor, 3);
  // The angle set by "ta-24" in the tilted macros outlasts them and stays in the screen's macro
  // state after start-up.
  EXPECT_EQ(s.macro.angleDegrees, -24);
  EXPECT_EQ(s.lastPoint, (Point{160, 100}));
  // Six title lines leave the cursor at the start of the seventh.
  EXPECT_EQ(s.textCursor, (TextCursor{7, 1}));
}

// Runs the whole program with a key script; snapshots of the flight at every pass up to `last`.
struct Flight {
  explicit Flight(std::vector<ReplayKey> keys, uint64_t limit, bool everyPass = false)
      : platform(pcGlyphs(), options(std::move(keys), limit, everyPass)) {
    try {
      runProgram(platform);
    } catch (const HeadlessEnd& e) {
      end = e;
    }
  }
  // This runs while platform is being initialised, before end and pictures are constructed. It may
  // do so because it touches neither of them: the callback only stores this, and it is needed only
  // once runProgram makes its passes, when all members exist.
  HeadlessPlatform::Options options(std::vector<ReplayKey> keys, uint64_t limit, bool everyPass) {
    HeadlessPlatform::Options o;
    o.keys = std::move(keys);
    o.passLimit = limit;
    if (everyPass) {
      for (uint64_t p = 1; p < limit; ++p) o.snapshotPasses.push_back(p);
      o.onSnapshot = [this](uint64_t, const VideoState& s) { pictures.push_back(s.pixels); };
    }
    return o;
  }
  HeadlessPlatform platform;
  HeadlessEnd end;
  std::vector<std::array<uint8_t, kPixelBytes + kPixelSlack>> pictures;
};

TEST(Flight, FirstPassPlacesTheLevelPairAtTheStart) {
  Flight f({}, 2);
  EXPECT_EQ(f.end.kind, HeadlessEnd::Kind::limit);
  const VideoState& s = *f.platform.finalSurface();
  StartedProgram reference;
  EXPECT_TRUE(showsFrame(s, 30, 60, reference.frames.levelFrameB));
  EXPECT_EQ(pixelAt(s, 29, 60), 0);
  EXPECT_EQ(pixelAt(s, 68, 60), 0);
}

TEST(Flight, SeventhMovementKeyTiltsForFiftyPassesThenOneKeyForOneHundredFifty) {
  std::vector<ReplayKey> keys;
  for (uint64_t p = 1; p <= 7; ++p) keys.push_back({p, {'a', 0}});
  keys.push_back({300, {'p', 0}});
  Flight f(keys, 600, true);
  StartedProgram reference;
  // A pass shows the tilted pair when the right-hand part of its rectangle holds tiltedFrameB.
  const auto tiltedAt = [&](const std::array<uint8_t, kPixelBytes + kPixelSlack>& pixels, int x,
                            int y) {
    DisplaySurface s;
    s.pixels = pixels;
    return showsFrame(s, x, y, reference.frames.tiltedFrameB);
  };
  int firstRun = 0, secondRun = 0;
  for (size_t i = 0; i < f.pictures.size(); ++i) {
    const uint64_t pass = i + 1;
    // A key moves the position after the placements of its pass, so pass 1 still draws at 60, pass
    // 2 at 62, and from pass 8 on the seven keys give 74. In the same way the 'p' of pass 300
    // first shows at 34 in pass 301.
    const int y = 60 + 2 * static_cast<int>(std::min<uint64_t>(pass - 1, 7));
    const int x = pass <= 300 ? 30 : 34;
    if (tiltedAt(f.pictures[i], x, y)) (pass < 300 ? firstRun : secondRun)++;
  }
  // The seventh key is taken in pass 7, so the tilted passes are 8..57; the key of pass 300 makes
  // them 301..450. The limit of 600 leaves room for both runs to end.
  EXPECT_EQ(firstRun, 50);
  EXPECT_EQ(secondRun, 150);
}

TEST(Flight, ExitWhileTiltedEndsWithStatusZeroAndNothingPrinted) {
  std::vector<ReplayKey> keys;
  for (uint64_t p = 1; p <= 7; ++p) keys.push_back({p, {'q', 0}});
  // Pass 8 is the first tilted one, so the exit in pass 9 comes while the tilted pair is still
  // shown. Seven steps of 2 up from 60 give row 46.
  keys.push_back({9, {'x', 0}});
  Flight f(keys, 1000);
  EXPECT_EQ(f.end.kind, HeadlessEnd::Kind::exit);
  EXPECT_EQ(f.end.status, 0);
  EXPECT_EQ(f.platform.passes(), 9u);
  EXPECT_EQ(f.platform.textScreen(), "");
  EXPECT_EQ(f.platform.finalSurface()->adapterMode, adapter::kText80);
  // The last picture holds the tilted pair at (30, 46).
  const VideoState* last = f.platform.lastPictureOfRun();
  ASSERT_NE(last, nullptr);
  StartedProgram reference;
  EXPECT_TRUE(showsFrame(*last, 30, 46, reference.frames.tiltedFrameB));
}

TEST(Flight, WrapsAfterThirtyOneUpKeys) {
  std::vector<ReplayKey> keys;
  for (uint64_t p = 1; p <= 31; ++p) keys.push_back({p, {'q', 0}});
  Flight at0(std::vector(keys.begin(), keys.end() - 1), 32);
  // 30 presses: posY 0, no wrap: the title is still there, the band runs from row 0 to 90.
  const VideoState& s0 = *at0.platform.finalSurface();
  EXPECT_EQ(pixelAt(s0, 30, 0), 3);
  EXPECT_EQ(pixelAt(s0, 30, 90), 3);
  // The wrap and its clear happen in pass 31, after the placements, and pass 32 is the first to
  // draw at row 160. The limit must therefore lie beyond the pass of the last key, as it does in
  // the run above.
  Flight wrapped(keys, 33);
  const VideoState& s1 = *wrapped.platform.finalSurface();
  // The 31st wrapped to 160 with a clear: title and band are gone.
  EXPECT_EQ(pixelAt(s1, 0, 0), 0);
  EXPECT_EQ(pixelAt(s1, 30, 0), 0);
  EXPECT_EQ(pixelAt(s1, 30, 160), 3);
  EXPECT_EQ(pixelAt(s1, 30, 190), 3);
}

TEST(ErrorReport, FailingOperationEndsThroughTheReport) {
  HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(1));
  // From column 30 this block would reach column 329, beyond 319, so the first placement fails
  // with error 5.
  BlockStorage wide(blockBytes(300, 2));
  h.screen.captureBlock(0, 0, 299, 1, 0, wide);  // cannot be placed at (30, 60)
  const Frames frames{wide, wide, wide, wide};
  try {
    runWithErrorReport(h.screen, [&] { flightLoop(h.screen, frames); });
    FAIL() << "returned";
  } catch (const HeadlessEnd& end) {
    EXPECT_EQ(end.kind, HeadlessEnd::Kind::error);
    // An error reported this way still ends with status 0, so the kind is what tells it apart from
    // the exit key.
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_EQ(h.platform.textScreen(), "Error 5 at pgm-ctr: " + std::to_string(place::kPlaceLevelA));
  EXPECT_EQ(h.screen.surface().adapterMode, adapter::kText80);  // given back before the report
}

}  // namespace
}  // namespace tavro
