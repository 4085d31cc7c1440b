#include "platform/window/crt_look.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tavro {
namespace {

// How dark the gap is against the colour, and the least it keeps of a saturated colour.
constexpr double kGapShare = 0.3;
constexpr double kGapMost = 0.75;

uint8_t channel(double v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

CrtBand crtBand(int rows) {
  CrtBand band;
  band.gapRows = rows >= kCrtLeastRows ? rows / kCrtLeastRows : 0;
  const int litRows = rows - band.gapRows;
  for (int v = 0; v < 256; ++v) {
    if (band.gapRows == 0) {
      band.lit[v] = band.gap[v] = static_cast<uint8_t>(v);
      continue;
    }
    // The lit lines carry what the gap does not, up to full brightness...
    const double lit =
        std::min(255.0, v * (rows - kGapShare * band.gapRows) / static_cast<double>(litRows));
    // ...and the gap what is left, so that the band's mean is the colour's, or as near as a
    // gap that stays darker than the lines allows.
    const double left = (static_cast<double>(v) * rows - lit * litRows) / band.gapRows;
    band.lit[v] = channel(lit);
    band.gap[v] = channel(std::clamp(left, kGapShare * v, kGapMost * v));
  }
  return band;
}

namespace {

// An eighth of `side`'s light and seven of `self`'s, channel by channel, rounded.
uint32_t beamEdge(uint32_t self, uint32_t side) {
  uint32_t mixed = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t a = (self >> shift) & 0xFFu;
    const uint32_t b = (side >> shift) & 0xFFu;
    mixed |= ((7 * a + b + 4) / 8) << shift;
  }
  return mixed;
}

uint32_t shaded(uint32_t c, const std::array<uint8_t, 256>& table, PixelLayout layout) {
  return static_cast<uint32_t>(table[(c >> 16) & 0xFFu]) << layout.red |
         static_cast<uint32_t>(table[(c >> 8) & 0xFFu]) << layout.green |
         static_cast<uint32_t>(table[c & 0xFFu]) << layout.blue | layout.opaque;
}

}  // namespace

void crtRow(std::span<const uint32_t> source, std::span<const int> columns, const CrtBand& band,
            bool beam, PixelLayout layout, std::span<uint32_t> lit, std::span<uint32_t> gap) {
  const std::size_t n = source.size();
  if (columns.size() != n + 1) return;
  const auto end = static_cast<std::size_t>(columns[n]);
  if (lit.size() < end || gap.size() < end) return;
  const bool gapShown = band.gapRows > 0;
  for (std::size_t s = 0; s < n; ++s) {
    const auto from = static_cast<std::size_t>(columns[s]);
    const auto to = static_cast<std::size_t>(columns[s + 1]);
    if (to == from) continue;
    const uint32_t c = source[s];
    const uint32_t litC = shaded(c, band.lit, layout);
    const uint32_t gapC = gapShown ? shaded(c, band.gap, layout) : litC;
    std::fill(lit.begin() + from, lit.begin() + to, litC);
    std::fill(gap.begin() + from, gap.begin() + to, gapC);
    if (!beam || to - from < 3) continue;
    if (s > 0 && source[s - 1] != c) {
      const uint32_t edge = beamEdge(c, source[s - 1]);
      lit[from] = shaded(edge, band.lit, layout);
      gap[from] = gapShown ? shaded(edge, band.gap, layout) : lit[from];
    }
    if (s + 1 < n && source[s + 1] != c) {
      const uint32_t edge = beamEdge(c, source[s + 1]);
      lit[to - 1] = shaded(edge, band.lit, layout);
      gap[to - 1] = gapShown ? shaded(edge, band.gap, layout) : lit[to - 1];
    }
  }
}

}  // namespace tavro
