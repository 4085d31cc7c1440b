// Block capture and placement against plain pixel-by-pixel references.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "pc/bits.h"
#include "screen/blocks.h"
#include "screen/rounding.h"
#include "support/reference_block.h"
#include "support/test_support.h"

namespace tavro {
namespace {

using testing::blockPixel;
using testing::errorOf;
using testing::HeadlessScreen;

class Blocks : public ::testing::Test {
 protected:
  Blocks() { screen.setScreenMode(ModeArgs::leading(1)); }
  DisplaySurface& surface() { return screen.surface(); }

  void fillRandom(uint32_t seed) {
    std::mt19937 rng(seed);
    for (int i = 0; i < kPixelBytes; ++i)
      surface().pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(rng());
  }

  HeadlessScreen h;
  Screen& screen = h.screen;
};

TEST_F(Blocks, CaptureOfTheLevelBoxGivesHeaderAndMaskedRows) {
  fillRandom(1);
  std::vector<uint8_t> storage(604, 0xAB);
  screen.captureBlock(141, 85, 178, 115, 0, storage);
  EXPECT_EQ(std::vector<uint8_t>(storage.begin(), storage.begin() + 4),
            (std::vector<uint8_t>{0x26, 0x00, 0x1F, 0x00}));
  for (unsigned r = 0; r < 31; ++r) {
    for (unsigned k = 0; k < 38; ++k) {
      ASSERT_EQ(blockPixel(storage, k, r),
                pixelAt(surface(), 141 + static_cast<int>(k), 85 + static_cast<int>(r)))
          << k << "," << r;
    }
    EXPECT_EQ(storage[4 + r * 10 + 9] & 0x0F, 0) << "row " << r;  // beyond the width: 0
  }
  EXPECT_EQ(storage[314], 0xAB);  // the rest of the storage is not written
  EXPECT_EQ(surface().lastPoint, (Point{141, 85}));
}

TEST_F(Blocks, TiltedBoxHeaderAndFullLastByte) {
  std::vector<uint8_t> storage(604);
  screen.captureBlock(139, 85, 178, 115, 0, storage);
  EXPECT_EQ(std::vector<uint8_t>(storage.begin(), storage.begin() + 4),
            (std::vector<uint8_t>{0x28, 0x00, 0x1F, 0x00}));
  EXPECT_EQ(blockBytes(40, 31), 314u);
}

TEST_F(Blocks, CornersInEitherOrderGiveTheSameBuffer) {
  fillRandom(2);
  std::vector<uint8_t> a(604), b(604);
  screen.captureBlock(141, 85, 178, 115, 0, a);
  screen.captureBlock(178, 115, 141, 85, 0, b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(surface().lastPoint, (Point{178, 115}));
}

TEST_F(Blocks, SinglePixelCapture) {
  setPixel(surface(), 201, 7, 2);
  std::vector<uint8_t> storage(5);
  screen.captureBlock(201, 7, 201, 7, 0, storage);
  EXPECT_EQ(storage, (std::vector<uint8_t>{1, 0, 1, 0, 0x80}));
}

TEST_F(Blocks, CaptureAtEveryAlignmentAndWidthMatchesThePixels) {
  fillRandom(3);
  for (int left = 300; left < 304; ++left) {
    for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 16}) {
      const int right = std::min(left + width - 1, 319);
      std::vector<uint8_t> storage(blockBytes(static_cast<unsigned>(right - left + 1), 3));
      screen.captureBlock(static_cast<float>(left), 197, static_cast<float>(right), 199, 0,
                          storage);
      for (unsigned r = 0; r < 3; ++r) {
        for (int x = left; x <= right; ++x) {
          ASSERT_EQ(blockPixel(storage, static_cast<unsigned>(x - left), r),
                    pixelAt(surface(), x, 197 + static_cast<int>(r)))
              << left << " " << width << " " << x;
        }
      }
    }
  }
}

TEST_F(Blocks, CapacityEdge) {
  std::vector<uint8_t> small(312, 0x5A);
  EXPECT_EQ(errorOf([&] { screen.captureBlock(141, 85, 178, 115, 0, small); }), 5);
  EXPECT_EQ(small, std::vector<uint8_t>(312, 0x5A));
  EXPECT_EQ(surface().lastPoint, (Point{141, 85}));  // both corners were resolved
  std::vector<uint8_t> enough(316);
  EXPECT_EQ(errorOf([&] { screen.captureBlock(141, 85, 178, 115, 0, enough); }), 0);
}

TEST_F(Blocks, RelativeCorners) {
  surface().lastPoint = {100, 50};
  std::vector<uint8_t> storage(604);
  // Second corner relative to the old last point; first corner relative to the second.
  screen.captureBlock(-9, -4, 10, 20, 3, storage);
  EXPECT_EQ(blockWidth(storage), 10u);  // 110 - 101 + 1
  EXPECT_EQ(blockHeight(storage), 5u);  // 70 - 66 + 1
  EXPECT_EQ(surface().lastPoint, (Point{101, 66}));
}

TEST_F(Blocks, RefusedCornersStillMoveLastPoint) {
  std::vector<uint8_t> storage(604, 0x11);
  EXPECT_EQ(errorOf([&] { screen.captureBlock(10, 10, 320, 20, 0, storage); }), 5);
  EXPECT_EQ(surface().lastPoint, (Point{320, 20}));
  EXPECT_EQ(storage, std::vector<uint8_t>(604, 0x11));
  EXPECT_EQ(errorOf([&] { screen.captureBlock(-1, 10, 20, 20, 0, storage); }), 5);
  EXPECT_EQ(surface().lastPoint, (Point{-1, 10}));
  // Not representable in 16 bits: refused, and nothing to store.
  EXPECT_EQ(errorOf([&] { screen.captureBlock(0, 0, 40000, 0, 0, storage); }), 5);
  EXPECT_EQ(surface().lastPoint, (Point{-1, 10}));
  EXPECT_EQ(storage, std::vector<uint8_t>(604, 0x11));
  EXPECT_EQ(std::fetestexcept(fault::kInvalid | fault::kOverflow), 0);
}

TEST_F(Blocks, CoordinatesRoundHalvesToEven) {
  struct Case {
    float x, y;
    Point expected;
  };
  for (const Case c : {Case{100.5f, 101.5f, {100, 102}}, Case{0.5f, 2.5f, {0, 2}},
                       Case{-0.5f, 3.4999998f, {0, 3}}, Case{318.5f, 198.5f, {318, 198}}}) {
    screen.resolvePoint(c.x, c.y, false);
    EXPECT_EQ(surface().lastPoint, c.expected) << c.x << "," << c.y;
  }
}

// The placements' inline conversion of single-precision points against the maths library's:
// every half and its neighbours over the 16-bit range and past it, a spread of every other
// value up to 2^17, and what is not a number.
TEST(PointRounding, SinglePrecisionRoundsAsNearbyint) {
  const auto same = [](float v) { return roundSingleToInt16(v) == roundToInt16(v); };
  for (int k = -32800; k <= 32800; ++k) {
    const float half = static_cast<float>(k) + 0.5f;
    for (float v :
         {half, std::nextafter(half, -1e9f), std::nextafter(half, 1e9f), static_cast<float>(k)}) {
      ASSERT_TRUE(same(v)) << v;
    }
  }
  for (uint32_t bits = 0; bits < 0x48000000u; bits += 997) {
    ASSERT_TRUE(same(bitCast<float>(bits))) << bits;
    ASSERT_TRUE(same(-bitCast<float>(bits))) << bits;
  }
  for (float v : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN(), -32768.5f, 32767.5f, -0.0f}) {
    EXPECT_TRUE(same(v)) << v;
  }
  EXPECT_EQ(roundSingleToInt16(-32768.5f), std::optional<int16_t>(-32768));
  EXPECT_EQ(roundSingleToInt16(32767.5f), std::nullopt);
  EXPECT_EQ(std::fetestexcept(fault::kFaults), 0);
}

TEST_F(Blocks, EveryActionAtEveryAlignmentMatchesThePixelReference) {
  std::mt19937 rng(7);
  for (int action = 0; action <= 4; ++action) {
    for (int alignment = 0; alignment < 4; ++alignment) {
      for (unsigned width : {1u, 2u, 3u, 4u, 5u, 38u, 40u, 41u, 61u, 62u, 64u, 100u, 316u}) {
        fillRandom(static_cast<uint32_t>(100 + action * 40 + alignment * 8 + width));
        std::vector<uint8_t> block(blockBytes(width, 6));
        screen.captureBlock(0, 150, static_cast<float>(width - 1), 155, 0, block);
        const DisplaySurface before = surface();
        const int x = (width > 100 ? 0 : 200) + alignment;
        screen.placeBlock(static_cast<float>(x), 40, block, action);
        for (int y = 0; y < kScreenHeight; ++y) {
          for (int px = 0; px < kScreenWidth; ++px) {
            uint8_t expected = pixelAt(before, px, y);
            const bool inside = px >= x && px < x + static_cast<int>(width) && y >= 40 && y < 46;
            if (inside) {
              expected = testing::placedPixel(
                  action, expected,
                  blockPixel(block, static_cast<unsigned>(px - x), static_cast<unsigned>(y - 40)));
            }
            ASSERT_EQ(pixelAt(surface(), px, y), expected)
                << "action " << action << " x " << x << " width " << width << " at " << px << ","
                << y;
          }
        }
        EXPECT_EQ(surface().lastPoint, (Point{static_cast<int16_t>(x), 40}));
      }
    }
  }
}

TEST_F(Blocks, PlacementIgnoresBitsBeyondTheWidthOfAForeignBlock) {
  // A block made by hand, with ones beyond its width: they must not reach the screen.
  const std::vector<uint8_t> block = {3, 0, 1, 0, 0xFF};
  screen.placeBlock(9, 0, block, static_cast<int>(BlockAction::orPixels));
  EXPECT_EQ(pixelAt(surface(), 8, 0), 0);
  EXPECT_EQ(pixelAt(surface(), 9, 0), 3);
  EXPECT_EQ(pixelAt(surface(), 11, 0), 3);
  EXPECT_EQ(pixelAt(surface(), 12, 0), 0);
}

TEST_F(Blocks, XorTwiceRestoresCopyInvertedTwiceLeavesTheComplement) {
  fillRandom(9);
  std::vector<uint8_t> block(604);
  screen.captureBlock(139, 85, 178, 115, 0, block);
  fillRandom(10);
  const DisplaySurface before = surface();
  screen.placeBlock(33, 21, block, 0);
  screen.placeBlock(33, 21, block, 0);
  EXPECT_EQ(surface().pixels, before.pixels);
  screen.placeBlock(33, 21, block, 4);
  screen.placeBlock(33, 21, block, 4);
  EXPECT_EQ(pixelAt(surface(), 33, 21), 3 - blockPixel(block, 0, 0));
}

TEST_F(Blocks, FigureShowsAsBackgroundCutOutOfASolidBlock) {
  for (int x = 150; x < 160; ++x) setPixel(surface(), x, 100, 3);
  std::vector<uint8_t> block(604);
  screen.captureBlock(141, 85, 178, 115, 0, block);
  screen.clearScreen();
  screen.placeBlock(30, 60, block, static_cast<int>(BlockAction::copyInverted));
  EXPECT_EQ(pixelAt(surface(), 30, 60), 3);
  EXPECT_EQ(pixelAt(surface(), 30 + 9, 60 + 15), 0);
  EXPECT_EQ(pixelAt(surface(), 29, 60), 0);  // outside the rectangle
  EXPECT_EQ(pixelAt(surface(), 68, 60), 0);
}

TEST_F(Blocks, PlacementEdgesAndRefusals) {
  std::vector<uint8_t> tilted(604);
  screen.captureBlock(139, 85, 178, 115, 0, tilted);
  EXPECT_EQ(errorOf([&] { screen.placeBlock(280, 160, tilted, 4); }), 0);
  EXPECT_EQ(pixelAt(surface(), 319, 190), 3);

  screen.clearScreen();
  const DisplaySurface before = surface();
  struct Case {
    float x, y;
    std::vector<uint8_t> storage;
    int action;
    Point lastPoint;
  };
  const std::vector<Case> refused = {
      {281, 160, tilted, 4, {281, 160}},             // reaches past the right edge
      {280, 170, tilted, 4, {280, 170}},             // reaches past the bottom
      {320, 0, tilted, 4, {320, 0}},                 // point outside
      {10, 10, {}, 4, {10, 10}},                     // storage without elements
      {10, 10, {1, 0}, 4, {10, 10}},                 // too short for a header
      {10, 10, {8, 0, 2, 0, 0, 0, 0}, 4, {10, 10}},  // header claims more than is there
      {10, 10, tilted, 5, {10, 10}},                 // no such action
      {10, 10, tilted, 127, {10, 10}},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(errorOf([&] { screen.placeBlock(c.x, c.y, c.storage, c.action); }), 5) << c.x;
    EXPECT_EQ(surface().pixels, before.pixels) << c.x;
    EXPECT_EQ(surface().lastPoint, c.lastPoint) << c.x;
  }
}

TEST_F(Blocks, RelativePlacementAndEmptyBlocks) {
  std::vector<uint8_t> block(604);
  screen.captureBlock(0, 0, 3, 0, 0, block);  // lastPoint now (0, 0)
  surface().lastPoint = {50, 60};
  screen.placeBlock(4, -2, block, 4 | kRelativePlacement);
  EXPECT_EQ(surface().lastPoint, (Point{54, 58}));
  EXPECT_EQ(pixelAt(surface(), 54, 58), 3);
  // Width or height 0: nothing changes, and no error.
  const DisplaySurface before = surface();
  screen.placeBlock(0, 0, std::vector<uint8_t>{0, 0, 5, 0}, 4);
  screen.placeBlock(0, 0, std::vector<uint8_t>{5, 0, 0, 0}, 4);
  EXPECT_EQ(surface().pixels, before.pixels);
}

// A storage of the screen layer places from rows it prepared at its first placement; they must
// give what the same bytes give as any storage, and follow every capture into it.
TEST_F(Blocks, AScreenLayerStoragePlacesAsItsBytesDo) {
  fillRandom(21);
  BlockStorage storage(604);
  screen.captureBlock(139, 85, 178, 115, 0, storage);
  const std::vector<uint8_t> bytes(storage.begin(), storage.end());
  for (int action = 0; action <= 4; ++action) {
    for (int alignment = 0; alignment < 4; ++alignment) {
      fillRandom(static_cast<uint32_t>(30 + action * 4 + alignment));
      const DisplaySurface before = surface();
      screen.placeBlock(static_cast<float>(101 + alignment), 40, storage, action);
      const DisplaySurface fromStorage = surface();
      surface() = before;
      screen.placeBlock(static_cast<float>(101 + alignment), 40, bytes, action);
      EXPECT_EQ(fromStorage.pixels, surface().pixels)
          << "action " << action << " x mod 4 " << (101 + alignment) % 4;
    }
  }
}

// A storage whose rows are prepared takes the placement's checks in one go; every point, action
// and state must come out as the same bytes placed as any storage do: the error, lastPoint, the
// picture and the bytes the platform is told of.
TEST_F(Blocks, APreparedStorageIsCheckedAsItsBytesAre) {
  fillRandom(22);
  BlockStorage storage(604);
  screen.captureBlock(139, 85, 178, 115, 0, storage);  // 40 x 31
  const std::vector<uint8_t> bytes(storage.begin(), storage.end());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y;
    int action;
    Point lastPoint;  // before
  };
  const Case cases[] = {
      {30, 60, 4, {0, 0}},                                // the flight loop's
      {280, 169, 4, {0, 0}},                              // both far edges exactly
      {281, 169, 4, {0, 0}},                              // one column past the right
      {280, 170, 4, {0, 0}},                              // one row past the bottom
      {-1, 10, 4, {0, 0}},                                // left of the window
      {10, -1, 4, {0, 0}},                                // above it
      {-0.5f, 10.5f, 4, {0, 0}},                          // halves to even: 0, 10
      {100.5f, 101.5f, 0, {0, 0}},                        // 100, 102
      {279.5f, 168.5f, 4, {0, 0}},                        // 280, 168
      {280.5f, 0, 4, {0, 0}},                             // 280
      {281.5f, 0, 4, {0, 0}},                             // 282: past the right
      {-32768.5f, 5, 4, {0, 0}},                          // -32768: representable, outside
      {32767.5f, 5, 4, {0, 0}},                           // 32768: not representable
      {1e9f, 5, 4, {0, 0}},                               //
      {nan, 5, 4, {7, 8}},                                // nothing representable to store
      {5, nan, 4, {7, 8}},                                //
      {4, -2, 4 | kRelativePlacement, {50, 60}},          // 54, 58
      {10, 10, 4 | kRelativePlacement, {50, 60}},         // 60, 70; 10, 10 would fit too
      {-60, 0, 4 | kRelativePlacement, {50, 60}},         // -10: left of the window
      {-32668, 0, 4 | kRelativePlacement, {-32768, 60}},  // wraps in 16 bits to 100, 60
      {10, 10, 5, {0, 0}},                                // no such action
      {10, 10, 127, {0, 0}},                              //
      {10, 10, 1, {0, 0}},                                //
      {10, 10, 2, {0, 0}},                                //
      {10, 10, 3, {0, 0}},                                //
  };
  const auto place = [&](const Case& c, const auto& from) {
    struct Result {
      int error;
      Point lastPoint;
      std::size_t bytesWritten;
      std::vector<uint8_t> pixels;
    };
    fillRandom(23);
    surface().lastPoint = c.lastPoint;
    const std::size_t before = h.platform.bytesWritten();
    const int error = errorOf([&] { screen.placeBlock(c.x, c.y, from, c.action); });
    return Result{error,
                  surface().lastPoint,
                  h.platform.bytesWritten() - before,
                  {surface().pixels.begin(), surface().pixels.end()}};
  };
  screen.placeBlock(0, 0, storage, 4);  // prepares its rows
  for (const Case& c : cases) {
    const auto prepared = place(c, storage);
    const auto asBytes = place(c, bytes);
    EXPECT_EQ(prepared.error, asBytes.error) << c.x << "," << c.y << " action " << c.action;
    EXPECT_EQ(prepared.lastPoint, asBytes.lastPoint) << c.x << "," << c.y;
    EXPECT_EQ(prepared.bytesWritten, asBytes.bytesWritten) << c.x << "," << c.y;
    EXPECT_TRUE(prepared.pixels == asBytes.pixels) << c.x << "," << c.y;
  }
  // Outside the four-colour mode the mode is refused before the point is resolved.
  const Case c{30, 60, 4, {1, 2}};
  screen.setScreenMode(ModeArgs::leading(2));
  EXPECT_EQ(place(c, storage).error, 5);
  EXPECT_EQ(surface().lastPoint, (Point{1, 2}));
}

TEST_F(Blocks, AStorageCapturedAgainPlacesItsNewBlock) {
  // The picture left by placing `storage` at (30, 60) on a cleared screen, and by placing the
  // bytes that the same capture gives as any storage.
  const auto placed = [&](const BlockStorage& storage) {
    screen.clearScreen();
    screen.placeBlock(30, 60, storage, static_cast<int>(BlockAction::copyInverted));
    return surface().pixels;
  };
  const auto captured = [&](uint32_t seed, float x2, float y2) {
    fillRandom(seed);
    std::vector<uint8_t> bytes(604);
    screen.captureBlock(100, 100, x2, y2, 0, bytes);
    screen.clearScreen();
    screen.placeBlock(30, 60, bytes, static_cast<int>(BlockAction::copyInverted));
    return surface().pixels;
  };
  BlockStorage storage(604);
  fillRandom(40);
  screen.captureBlock(100, 100, 137, 130, 0, storage);
  EXPECT_EQ(placed(storage), captured(40, 137, 130));
  fillRandom(41);  // another picture, another size: prepared again
  screen.captureBlock(100, 100, 111, 104, 0, storage);
  EXPECT_EQ(placed(storage), captured(41, 111, 104));
  fillRandom(42);  // a refused capture writes nothing: the block stays
  EXPECT_EQ(errorOf([&] { screen.captureBlock(100, 100, 320, 104, 0, storage); }), 5);
  EXPECT_EQ(placed(storage), captured(41, 111, 104));
  BlockStorage copy = storage;  // a copy keeps its own prepared rows
  fillRandom(43);
  screen.captureBlock(100, 100, 139, 130, 0, copy);
  EXPECT_EQ(placed(copy), captured(43, 139, 130));
  EXPECT_EQ(placed(storage), captured(41, 111, 104));
}

TEST_F(Blocks, TextModesRefuseBlocks) {
  HeadlessScreen text;
  std::vector<uint8_t> block(604);
  EXPECT_EQ(errorOf([&] { text.screen.captureBlock(0, 0, 1, 1, 0, block); }), 5);
  EXPECT_EQ(errorOf([&] { text.screen.placeBlock(0, 0, block, 4); }), 5);
  EXPECT_EQ(block, std::vector<uint8_t>(604, 0));
}

}  // namespace
}  // namespace tavro
