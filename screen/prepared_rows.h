// A block's rows prepared for placement: for each of the four pixel phases (the left edge 0, 2,
// 4 or 6 bits into its first screen byte) the rows already shifted into place, once as they are
// and once inverted, and the mask of the bits the block covers. A placement then only combines
// them with the screen, 16 bytes a step; the plain row loop (screen/block_rows.h) stays the
// reference that the tests hold these to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "pc/picture.h"
#include "screen/blocks.h"

namespace tavro {

// The placement itself, inline: it is the flight loop's main cost, and as calls its few steps
// cost as much again.
namespace prepared {

constexpr std::size_t kStep = 16;

// Sixteen bytes, as the target's vector unit holds them (SSE2, NEON, WebAssembly SIMD) or as
// plain words where it has none.
using Step = uint8_t __attribute__((vector_size(kStep)));

inline Step load(const uint8_t* p) {
  Step v;
  std::memcpy(&v, p, kStep);
  return v;
}
inline void store(uint8_t* p, Step v) {
  std::memcpy(p, &v, kStep);
}

template <BlockAction kAction>
[[gnu::always_inline]] inline Step combine(Step s, Step p, Step m) {
  switch (kAction) {
    case BlockAction::xorPixels:
      return s ^ p;  // the prepared bits outside the block are 0
    case BlockAction::orPixels:
      return s | p;
    case BlockAction::andPixels:
      return s & (p | ~m);
    case BlockAction::copyPixels:
    case BlockAction::copyInverted:  // from the inverted rows
      return (s & ~m) | p;
  }
  return s;
}

template <BlockAction kAction>
[[gnu::always_inline]] inline void placeStep(uint8_t* at, const uint8_t* from, Step m) {
  store(at, combine<kAction>(load(at), load(from), m));
}

// The rows one step wide (blocks up to 61 pixels, the helicopter's frames among them) move four
// at a time with the mask held throughout; wider rows go step by step along the row.
template <BlockAction kAction>
inline void placeSteps(uint8_t* screen, const uint8_t* mask, const uint8_t* rows, unsigned height,
                       std::size_t stride) {
  if (stride == kStep) {
    const Step m = load(mask);
    constexpr std::size_t kRow = kBytesPerRow;
    unsigned r = 0;
    for (; r + 4 <= height; r += 4, screen += 4 * kRow, rows += 4 * kStep) {
      placeStep<kAction>(screen, rows, m);
      placeStep<kAction>(screen + kRow, rows + kStep, m);
      placeStep<kAction>(screen + 2 * kRow, rows + 2 * kStep, m);
      placeStep<kAction>(screen + 3 * kRow, rows + 3 * kStep, m);
    }
    for (; r < height; ++r, screen += kRow, rows += kStep) placeStep<kAction>(screen, rows, m);
    return;
  }
  for (unsigned r = 0; r < height; ++r, screen += kBytesPerRow, rows += stride) {
    for (std::size_t c = 0; c < stride; c += kStep) {
      placeStep<kAction>(screen + c, rows + c, load(mask + c));
    }
  }
}

}  // namespace prepared

class PreparedRows {
 public:
  // Prepares `block` (header and rows), which a placement has checked: 1 to 320 pixels wide and
  // 1 to 200 high, its rows all in it. Bits beyond the width are masked away here, as the row
  // loops mask them.
  void prepare(std::span<const uint8_t> block);
  bool ready() const { return ready_; }
  void drop() { ready_ = false; }

  // Combines the prepared rows with the screen from `screen` (the byte of the block's top-left
  // pixel), whose left edge lies `shift` bits into that byte. Writes whole 16-byte steps: bytes
  // beyond the block's come back unchanged, up to 15 past a row, which the picture's slack after
  // its last row allows.
  [[gnu::always_inline]] inline void place(BlockAction action, uint8_t* screen,
                                           unsigned shift) const;

 private:
  // Bytes of one prepared row: enough 16-byte steps for the block at the phase that needs most.
  static std::size_t strideFor(unsigned width);
  std::size_t phaseBytes() const { return (1 + 2 * std::size_t{height_}) * stride_; }

  bool ready_ = false;
  unsigned height_ = 0;
  std::size_t stride_ = 0;
  // For each phase: the mask, the shifted rows, the inverted rows; one stride each.
  std::vector<uint8_t> bytes_;
};

inline void PreparedRows::place(BlockAction action, uint8_t* screen, unsigned shift) const {
  using prepared::placeSteps;
  const uint8_t* mask = bytes_.data() + shift / 2 * phaseBytes();
  const uint8_t* shifted = mask + stride_;
  const uint8_t* inverted = shifted + height_ * stride_;
  switch (action) {
    case BlockAction::xorPixels:
      return placeSteps<BlockAction::xorPixels>(screen, mask, shifted, height_, stride_);
    case BlockAction::orPixels:
      return placeSteps<BlockAction::orPixels>(screen, mask, shifted, height_, stride_);
    case BlockAction::andPixels:
      return placeSteps<BlockAction::andPixels>(screen, mask, shifted, height_, stride_);
    case BlockAction::copyPixels:
      return placeSteps<BlockAction::copyPixels>(screen, mask, shifted, height_, stride_);
    case BlockAction::copyInverted:
      return placeSteps<BlockAction::copyInverted>(screen, mask, inverted, height_, stride_);
  }
}

}  // namespace tavro
