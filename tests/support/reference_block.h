// A plain, pixel-at-a-time reading of blocks and their placement actions, to check the
// byte-wide code against.
#pragma once

#include <cstdint>
#include <span>

#include "screen/blocks.h"

namespace tavro::testing {

// Pixel k of row r of a block.
inline uint8_t blockPixel(std::span<const uint8_t> block, unsigned k, unsigned r) {
  const size_t rowBytes = blockRowBytes(blockWidth(block));
  const uint8_t byte = block[kBlockHeaderBytes + r * rowBytes + k / 4];
  return static_cast<uint8_t>((byte >> (6 - 2 * (k % 4))) & 3);
}

// The new screen pixel when block pixel b is placed over screen pixel s with an action code 0..4.
inline uint8_t placedPixel(int action, uint8_t s, uint8_t b) {
  switch (action) {
    case 0:
      return s ^ b;
    case 1:
      return s | b;
    case 2:
      return s & b;
    case 3:
      return b;
    default:
      return static_cast<uint8_t>(3 - b);
  }
}

}  // namespace tavro::testing
