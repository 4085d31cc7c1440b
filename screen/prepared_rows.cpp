// Preparing a block's rows for each pixel phase.
#include "screen/prepared_rows.h"

#include <algorithm>
#include <cstring>

namespace tavro {
namespace {

using prepared::kStep;

// The bits `lo` to `hi` - 1 of a row, counted from the top bit of its first screen byte, that
// fall into byte `j`.
uint8_t maskByte(unsigned lo, unsigned hi, std::size_t j) {
  const auto first = static_cast<unsigned>(8 * j);
  lo = std::clamp(lo, first, first + 8) - first;
  hi = std::clamp(hi, first, first + 8) - first;
  if (lo >= hi) return 0;
  return static_cast<uint8_t>((0xFFu >> lo) & ~(0xFFu >> hi));
}

}  // namespace

std::size_t PreparedRows::stepsFor(unsigned width) {
  // The phase of 6 bits needs the most: 6 + 2 x width bits.
  return (6 + 2 * std::size_t{width} + 8 * kStep - 1) / (8 * kStep);
}

void PreparedRows::prepare(std::span<const uint8_t> block) {
  const unsigned width = blockWidth(block);
  height_ = blockHeight(block);
  widthLess1_ = static_cast<int>(width) - 1;
  heightLess1_ = static_cast<int>(height_) - 1;
  steps_ = stepsFor(width);
  const std::size_t phaseSteps = (1 + 2 * std::size_t{height_}) * steps_;
  const std::size_t rowBytes = blockRowBytes(width);
  const std::size_t stride = steps_ * kStep;
  rows_.assign(kPhases * phaseSteps, prepared::Step{});
  std::vector<uint8_t> mask(stride);
  const uint8_t* rows = block.data() + kBlockHeaderBytes;
  for (unsigned p = 0; p < kPhases; ++p) {
    const unsigned shift = 2 * p;
    Phase& phase = phases_[p];
    prepared::Step* keepSteps = rows_.data() + p * phaseSteps;
    phase = {keepSteps, keepSteps + steps_, keepSteps + (1 + height_) * steps_,
             height_ * ((shift + 2 * std::size_t{width} + 7) / 8)};
    auto* keep = reinterpret_cast<uint8_t*>(keepSteps);
    uint8_t* shifted = keep + stride;
    uint8_t* inverted = shifted + height_ * stride;
    for (std::size_t j = 0; j < stride; ++j) {
      mask[j] = maskByte(shift, shift + 2 * width, j);
      keep[j] = static_cast<uint8_t>(~mask[j]);
    }
    for (unsigned r = 0; r < height_; ++r) {
      const uint8_t* in = rows + r * rowBytes;
      for (std::size_t j = 0; j < stride; ++j) {
        // Byte j of the shifted row: block byte j shifted right, the low bits of byte j - 1 on top.
        const unsigned here = j < rowBytes ? in[j] : 0u;
        const unsigned before = j >= 1 && j - 1 < rowBytes ? in[j - 1] : 0u;
        const auto bits = static_cast<uint8_t>((here >> shift) | ((before << 8) >> shift));
        shifted[r * stride + j] = bits & mask[j];
        inverted[r * stride + j] = static_cast<uint8_t>(~bits) & mask[j];
      }
    }
  }
  ready_ = true;
}

}  // namespace tavro
