// The format of a captured block, as the caller keeps it in storage of its own (a span of bytes:
// the flight program's FrameStorage), and the placement actions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tavro {

// How placement combines a block pixel b with the screen pixel s under it.
enum class BlockAction : uint8_t {
  xorPixels = 0,     // s XOR b
  orPixels = 1,      // s OR b
  andPixels = 2,     // s AND b
  copyPixels = 3,    // b
  copyInverted = 4,  // NOT b
};
inline constexpr int kRelativePlacement = 0x80;  // bit 7 of the action: the point is relative

// Header: width in pixels, then height, 16-bit little-endian each; then the rows, four pixels to
// a byte, each row starting on a new byte.
inline constexpr std::size_t kBlockHeaderBytes = 4;
inline std::size_t blockRowBytes(unsigned width) {
  return (width + 3u) / 4u;
}
inline std::size_t blockBytes(unsigned width, unsigned height) {
  return kBlockHeaderBytes + height * blockRowBytes(width);
}
inline unsigned blockWidth(std::span<const uint8_t> block) {
  return static_cast<unsigned>(block[0] | block[1] << 8);
}
inline unsigned blockHeight(std::span<const uint8_t> block) {
  return static_cast<unsigned>(block[2] | block[3] << 8);
}

}  // namespace tavro
