// The monitor's look in numbers: each band keeps its colour's brightness, its gap darker than its
// lines from three rows on, and the beam keeps an even row as it is and softens an edge.
#include "platform/window/crt_look.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro {
namespace {

TEST(CrtLook, BandsKeepTheColoursBrightnessAndDarkenTheirGap) {
  for (const int rows : {1, 2, 3, 4, 5, 6, 8, 12}) {
    const CrtBand band = crtBand(rows);
    EXPECT_EQ(band.gapRows, rows >= 3 ? rows / 3 : 0) << rows;
    for (const int v : {0, 0x55, 0x80, 0xAA, 0xC8, 0xFF}) {
      const double mean =
          (band.lit[v] * (rows - band.gapRows) + band.gap[v] * band.gapRows) / double(rows);
      EXPECT_NEAR(mean, v, 0.1 * 255) << rows << " rows of " << v;
      if (band.gapRows == 0) {
        EXPECT_EQ(band.lit[v], v) << rows << " rows: no scan line, the colour as it is";
      } else if (v > 0) {
        EXPECT_LE(band.gap[v], 0.8 * band.lit[v]) << rows << " rows of " << v;
      }
    }
    // Colours that can be lit brighter keep their mean to the rounding.
    for (const int v : {0x55, 0x80}) {
      const double mean =
          (band.lit[v] * (rows - band.gapRows) + band.gap[v] * band.gapRows) / double(rows);
      EXPECT_NEAR(mean, v, 1.0) << rows << " rows of " << v;
    }
  }
}

TEST(CrtLook, TheBeamKeepsAnEvenRowAndSoftensAnEdge) {
  const std::vector<uint32_t> even(6, 0xAA5500);
  std::vector<uint32_t> out(6);
  crtBeam(even, out);
  EXPECT_EQ(out, even);
  const std::vector<uint32_t> edge = {0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  crtBeam(edge, out);
  // An eighth of each neighbour: 255 / 8 = 31.9, 255 * 7 / 8 = 223.1.
  EXPECT_EQ(out, (std::vector<uint32_t>{0, 0, 0x202020, 0xDFDFDF, 0xFFFFFF, 0xFFFFFF}));
  const std::vector<uint32_t> channels = {0xFF0000, 0x00FF00, 0x0000FF};
  crtBeam(channels, out);
  EXPECT_EQ(out[1], 0x20BF20u);  // each channel on its own: 255 / 8 beside, 255 * 6 / 8 itself
}

TEST(CrtLook, ShadeMapsEachChannelThroughTheTable) {
  std::array<uint8_t, 256> half{};
  for (int v = 0; v < 256; ++v) half[v] = static_cast<uint8_t>(v / 2);
  const std::vector<uint32_t> row = {0xFF8040, 0x000002};
  std::vector<uint32_t> out(2);
  crtShade(row, half, out);
  EXPECT_EQ(out, (std::vector<uint32_t>{0x7F4020, 0x000001}));
}

}  // namespace
}  // namespace tavro
