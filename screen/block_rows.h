// The row loops of block placement: how a checked placement moves a block's rows onto the packed
// picture. The plain loop works on 64-bit words and builds anywhere; where the target has SSE2
// (x86-64, and the web build through WebAssembly SIMD) narrow rows move one register each. Both
// give the same bytes; the tests hold each to the pixel-by-pixel reference.
#pragma once

#include <cstdint>

#include "screen/blocks.h"

#if defined(__SSE2__)
#define TAVRO_SSE2_ROWS 1
#else
#define TAVRO_SSE2_ROWS 0
#endif

namespace tavro {

enum class RowLoop : uint8_t {
  plain,  // 64-bit words, any target
  sse2,   // one SSE2 register a row for rows of up to 16 screen bytes; words beyond that
};
inline constexpr bool kHasSse2Rows = TAVRO_SSE2_ROWS != 0;
inline constexpr RowLoop kFastestRowLoop = kHasSse2Rows ? RowLoop::sse2 : RowLoop::plain;

// A placement that has passed every check: the screen byte of the block's top-left pixel, the
// block's first row and one past the end of its storage (never read beyond), its size, and the
// shift of its left edge into that screen byte (2 x (x mod 4)).
struct BlockRows {
  uint8_t* screen;
  const uint8_t* rows;
  const uint8_t* storageEnd;
  unsigned width;
  unsigned height;
  unsigned shift;
};

// Combines the rows with the screen by `action` through `loop` (RowLoop::sse2 only where
// kHasSse2Rows). Writes whole words: up to 15 bytes past a row's last byte come back unchanged,
// which the picture's slack after its last row allows.
void placeBlockRows(RowLoop loop, BlockAction action, const BlockRows& rows);

}  // namespace tavro
