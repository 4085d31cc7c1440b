// The monitor's look in numbers: each band keeps its colour's brightness, its gap darker than its
// lines from three rows on; a row gives each block its colours, the beam softening its edges.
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

TEST(CrtLook, ARowGivesEachBlockItsLitAndGapColourAndSoftensItsEdges) {
  const CrtBand plain = crtBand(1);  // no gap: the colours as they are
  const CrtBand four = crtBand(4);
  const std::vector<int> threes = {0, 3, 6, 9};
  const std::vector<uint32_t> edge = {0x000000, 0xFFFFFF, 0xFFFFFF};
  const uint32_t aa = 0xAA0000, lit4 = uint32_t{four.lit[0xAA]} << 16,
                 gap4 = uint32_t{four.gap[0xAA]} << 16;
  const struct {
    const char* what;
    std::vector<uint32_t> source;
    std::vector<int> columns;
    const CrtBand* band;
    bool beam;
    PixelLayout layout;
    std::vector<uint32_t> lit, gap;
  } cases[] = {
      {"no beam: each block its colour",
       edge,
       threes,
       &plain,
       false,
       {},
       {0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
       {0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
      // An eighth of the neighbour: 255 / 8 = 31.9 beside black, 255 * 7 / 8 = 223.1 beside white;
      // between two whites, nothing.
      {"the beam softens an edge",
       edge,
       threes,
       &plain,
       true,
       {},
       {0, 0, 0x202020, 0xDFDFDF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
       {0, 0, 0x202020, 0xDFDFDF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
      {"blocks under 3 wide keep their edges",
       edge,
       {0, 2, 4, 6},
       &plain,
       true,
       {},
       {0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
       {0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
      {"a band of four: its lit lines and its gap",
       {aa, aa},
       {0, 2, 4},
       &four,
       false,
       {},
       {lit4, lit4, lit4, lit4},
       {gap4, gap4, gap4, gap4}},
      {"the surface's own layout",
       {0x123456},
       {0, 2},
       &plain,
       false,
       {0, 8, 16, 0xFF000000u},
       {0xFF563412u, 0xFF563412u},
       {0xFF563412u, 0xFF563412u}},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> lit(c.lit.size()), gap(c.gap.size());
    crtRow(c.source, c.columns, *c.band, c.beam, c.layout, lit, gap);
    EXPECT_EQ(lit, c.lit) << c.what;
    EXPECT_EQ(gap, c.gap) << c.what;
  }
  EXPECT_LT(four.gap[0xAA], four.lit[0xAA]);
}

}  // namespace
}  // namespace tavro
