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

void crtBeam(std::span<const uint32_t> row, std::span<uint32_t> out) {
  const std::size_t n = std::min(row.size(), out.size());
  for (std::size_t x = 0; x < n; ++x) {
    const uint32_t left = row[x == 0 ? 0 : x - 1];
    const uint32_t self = row[x];
    const uint32_t right = row[x + 1 < n ? x + 1 : x];
    uint32_t mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t l = (left >> shift) & 0xFFu;
      const uint32_t s = (self >> shift) & 0xFFu;
      const uint32_t r = (right >> shift) & 0xFFu;
      mixed |= ((l + 6 * s + r + 4) / 8) << shift;
    }
    out[x] = mixed;
  }
}

void crtShade(std::span<const uint32_t> row, const std::array<uint8_t, 256>& table,
              std::span<uint32_t> out) {
  const std::size_t n = std::min(row.size(), out.size());
  for (std::size_t x = 0; x < n; ++x) {
    const uint32_t c = row[x];
    out[x] = static_cast<uint32_t>(table[(c >> 16) & 0xFFu]) << 16 |
             static_cast<uint32_t>(table[(c >> 8) & 0xFFu]) << 8 | table[c & 0xFFu];
  }
}

}  // namespace tavro
