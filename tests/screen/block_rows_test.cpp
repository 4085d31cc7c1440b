// Every way of block placement on its own, against the pixel-by-pixel reference: the plain row
// loop runs here on every target, the SSE2 loop where the target has it, and the rows prepared
// for each pixel phase everywhere.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "screen/block_rows.h"
#include "screen/display_surface.h"
#include "screen/prepared_rows.h"
#include "support/reference_block.h"

namespace tavro {
namespace {

using testing::blockPixel;
using testing::placedPixel;

// A row loop, or (no loop) the prepared rows.
struct Way {
  std::optional<RowLoop> loop;
  const char* name;
};
std::vector<Way> ways() {
  std::vector<Way> all{{RowLoop::plain, "plain"}, {std::nullopt, "prepared"}};
  if (kHasSse2Rows) all.push_back({RowLoop::sse2, "sse2"});
  return all;
}

// A block of random rows whose storage ends right after its last row, so that a loop reading
// past it shows under the sanitizers; the bits beyond the width are random too, as in a block
// made by hand, and must never reach the screen.
std::vector<uint8_t> randomBlock(std::mt19937& rng, unsigned width, unsigned height) {
  std::vector<uint8_t> block(blockBytes(width, height));
  block[0] = static_cast<uint8_t>(width);
  block[1] = static_cast<uint8_t>(width >> 8);
  block[2] = static_cast<uint8_t>(height);
  block[3] = static_cast<uint8_t>(height >> 8);
  for (size_t i = kBlockHeaderBytes; i < block.size(); ++i) block[i] = static_cast<uint8_t>(rng());
  return block;
}

DisplaySurface randomPicture(std::mt19937& rng) {
  DisplaySurface s;
  for (uint8_t& b : s.pixels) b = static_cast<uint8_t>(rng());
  return s;
}

// Places `block` at (x, y) on `s` the given way, as a checked placement hands it over.
void placeThrough(const Way& way, DisplaySurface& s, int x, int y,
                  const std::vector<uint8_t>& block, BlockAction action) {
  uint8_t* at = s.pixels.data() + y * kBytesPerRow + x / 4;
  const auto shift = 2 * static_cast<unsigned>(x % 4);
  if (!way.loop) {
    PreparedRows prepared;
    prepared.prepare(block);
    prepared.place(action, at, shift);
    return;
  }
  placeBlockRows(*way.loop, action,
                 {at, block.data() + kBlockHeaderBytes, block.data() + block.size(),
                  blockWidth(block), blockHeight(block), shift});
}

// Every pixel of the picture, and every byte of the slack after it, as the reference has it.
::testing::AssertionResult placedAsTheReference(const DisplaySurface& before,
                                                const DisplaySurface& after, int x, int y,
                                                const std::vector<uint8_t>& block, int action) {
  const int w = static_cast<int>(blockWidth(block));
  const int h = static_cast<int>(blockHeight(block));
  for (int py = 0; py < kScreenHeight; ++py) {
    for (int px = 0; px < kScreenWidth; ++px) {
      uint8_t expected = pixelAt(before, px, py);
      if (px >= x && px < x + w && py >= y && py < y + h) {
        expected = placedPixel(
            action, expected,
            blockPixel(block, static_cast<unsigned>(px - x), static_cast<unsigned>(py - y)));
      }
      if (pixelAt(after, px, py) != expected) {
        return ::testing::AssertionFailure() << "pixel " << px << "," << py;
      }
    }
  }
  for (size_t i = kPixelBytes; i < before.pixels.size(); ++i) {
    if (after.pixels[i] != before.pixels[i]) return ::testing::AssertionFailure() << "slack " << i;
  }
  return ::testing::AssertionSuccess();
}

TEST(PlacementWays, EveryActionAlignmentAndWidthMatchesThePixelReference) {
  std::mt19937 rng(11);
  for (const Way& l : ways()) {
    for (int action = 0; action <= 4; ++action) {
      for (int alignment = 0; alignment < 4; ++alignment) {
        for (unsigned width : {1u, 2u, 3u, 4u, 5u, 38u, 40u, 57u, 58u, 61u, 62u, 64u, 100u, 317u}) {
          if (alignment + width > kScreenWidth) continue;
          const std::vector<uint8_t> block = randomBlock(rng, width, 5);
          DisplaySurface s = randomPicture(rng);
          const DisplaySurface before = s;
          const int x = (width > 100 ? 0 : 200) + alignment;
          placeThrough(l, s, x, 195, block, static_cast<BlockAction>(action));
          EXPECT_TRUE(placedAsTheReference(before, s, x, 195, block, action))
              << l.name << " action " << action << " x " << x << " width " << width;
        }
      }
    }
  }
}

TEST(PlacementWays, RandomPlacementsMatchThePixelReference) {
  std::mt19937 rng(12);
  for (const Way& l : ways()) {
    for (int i = 0; i < 400; ++i) {
      const unsigned width = 1 + rng() % (i % 2 == 0 ? 64 : kScreenWidth);
      const unsigned height = 1 + rng() % 40;
      const int x = static_cast<int>(rng() % (kScreenWidth - width + 1));
      const int y = static_cast<int>(rng() % (kScreenHeight - height + 1));
      const int action = static_cast<int>(rng() % 5);
      const std::vector<uint8_t> block = randomBlock(rng, width, height);
      DisplaySurface s = randomPicture(rng);
      const DisplaySurface before = s;
      placeThrough(l, s, x, y, block, static_cast<BlockAction>(action));
      ASSERT_TRUE(placedAsTheReference(before, s, x, y, block, action))
          << l.name << " action " << action << " at " << x << "," << y << " size " << width << " x "
          << height;
    }
  }
}

}  // namespace
}  // namespace tavro
