// The look of the PC's monitor, drawn in software over the picture's rows once they are scaled:
// each source row a band of lit lines and, where the band is at least kCrtLeastRows tall, a
// darker gap under them (the scan line); the beam softened along the row; and where a colour is
// too bright to be lit any brighter, the light it cannot give spills into the gap (the bloom).
// The work is done once a source pixel, so that it costs little more than the plain picture.
// Each colour keeps its brightness on the whole: the lit lines are brighter by what the gap
// takes, so a source pixel's block has, channel by channel, the mean of its plain colour, less
// at most what a saturated colour's gap cannot give back (under 10 % of full brightness).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace tavro {

inline constexpr int kCrtLeastRows = 3;

// The lines of a band `rows` tall: how many are the gap (0 below kCrtLeastRows), and what each
// channel value becomes in the lit lines and in the gap.
struct CrtBand {
  int gapRows = 0;
  std::array<uint8_t, 256> lit{};
  std::array<uint8_t, 256> gap{};
};
CrtBand crtBand(int rows);

// Where a pixel's channels go in the surface's 32 bits: their shifts, and the bits always set.
struct PixelLayout {
  int red = 16;
  int green = 8;
  int blue = 0;
  uint32_t opaque = 0;
};

// One source row of 0xRRGGBB pixels drawn for a band: source pixel s covers the drawn pixels
// [columns[s], columns[s + 1]) (`source.size()` + 1 entries, from 0), written to `lit` and `gap`
// (each columns.back() long) in `layout`. With `beam`, each block's first and last pixel take an
// eighth of the light of the pixel beside it (blocks at least 3 wide; the row's ends their own).
void crtRow(std::span<const uint32_t> source, std::span<const int> columns, const CrtBand& band,
            bool beam, PixelLayout layout, std::span<uint32_t> lit, std::span<uint32_t> gap);

}  // namespace tavro
