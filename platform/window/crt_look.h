// The look of the PC's monitor, drawn in software over the picture's rows once they are scaled:
// each source row a band of lit lines and, where the band is at least kCrtLeastRows tall, a
// darker gap under them (the scan line); the beam softened along the row; and where a colour is
// too bright to be lit any brighter, the light it cannot give spills into the gap (the bloom).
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

// The beam along one scaled row of 0xRRGGBB pixels: each pixel takes an eighth of each
// neighbour's light (the row's ends their own), written to `out` (as long as `row`).
void crtBeam(std::span<const uint32_t> row, std::span<uint32_t> out);

// A channel table applied to a row of 0xRRGGBB pixels.
void crtShade(std::span<const uint32_t> row, const std::array<uint8_t, 256>& table,
              std::span<uint32_t> out);

}  // namespace tavro
