// A block's rows prepared for placement: for each of the four pixel phases (the left edge 0, 2,
// 4 or 6 bits into its first screen byte) the rows already shifted into place, once as they are
// and once inverted, and the mask of the screen bits the block leaves alone. A placement then
// only combines them with the screen, 16 bytes a step; the plain row loop (screen/block_rows.h)
// stays the reference that the tests hold these to.
#pragma once

#include <array>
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
// plain words where it has none. The prepared rows are kept in whole, aligned steps, so that a
// step of them is read as an operand of the combining instruction itself.
using Step = uint8_t __attribute__((vector_size(kStep)));

// The screen's bytes lie at any alignment.
[[gnu::always_inline]] inline Step load(const uint8_t* p) {
  Step v;
  std::memcpy(&v, p, kStep);
  return v;
}
[[gnu::always_inline]] inline void store(uint8_t* p, Step v) {
  std::memcpy(p, &v, kStep);
}

// `keep` has the bits of the screen that the block does not cover; the prepared bits outside
// the block are 0.
template <BlockAction kAction>
[[gnu::always_inline]] inline Step combine(Step s, Step p, Step keep) {
  switch (kAction) {
    case BlockAction::xorPixels:
      return s ^ p;
    case BlockAction::orPixels:
      return s | p;
    case BlockAction::andPixels:
      return s & (p | keep);
    case BlockAction::copyPixels:
    case BlockAction::copyInverted:  // from the inverted rows
      return (s & keep) | p;
  }
  return s;
}

template <BlockAction kAction>
[[gnu::always_inline]] inline void placeStep(uint8_t* at, const Step& from, Step keep) {
  store(at, combine<kAction>(load(at), from, keep));
}

// Rows one step wide (blocks up to 61 pixels, the helicopter's frames among them), with the mask
// held throughout: a block of up to 32 rows in one jump into a run of single rows, without a
// loop; a taller one 32 rows a turn before that.
template <BlockAction kAction>
[[gnu::always_inline]] inline void placeNarrowRows(uint8_t* screen, Step keep, const Step* rows,
                                                   unsigned height) {
  constexpr std::size_t kRow = kBytesPerRow;
  constexpr unsigned kRun = 32;
  for (; height > kRun; height -= kRun, screen += kRun * kRow, rows += kRun) {
    for (unsigned r = 0; r < kRun; ++r) placeStep<kAction>(screen + r * kRow, rows[r], keep);
  }
  // No two rows share a byte, so their order does not matter.
  switch (height) {
    case 32:
      placeStep<kAction>(screen + 31 * kRow, rows[31], keep);
      [[fallthrough]];
    case 31:
      placeStep<kAction>(screen + 30 * kRow, rows[30], keep);
      [[fallthrough]];
    case 30:
      placeStep<kAction>(screen + 29 * kRow, rows[29], keep);
      [[fallthrough]];
    case 29:
      placeStep<kAction>(screen + 28 * kRow, rows[28], keep);
      [[fallthrough]];
    case 28:
      placeStep<kAction>(screen + 27 * kRow, rows[27], keep);
      [[fallthrough]];
    case 27:
      placeStep<kAction>(screen + 26 * kRow, rows[26], keep);
      [[fallthrough]];
    case 26:
      placeStep<kAction>(screen + 25 * kRow, rows[25], keep);
      [[fallthrough]];
    case 25:
      placeStep<kAction>(screen + 24 * kRow, rows[24], keep);
      [[fallthrough]];
    case 24:
      placeStep<kAction>(screen + 23 * kRow, rows[23], keep);
      [[fallthrough]];
    case 23:
      placeStep<kAction>(screen + 22 * kRow, rows[22], keep);
      [[fallthrough]];
    case 22:
      placeStep<kAction>(screen + 21 * kRow, rows[21], keep);
      [[fallthrough]];
    case 21:
      placeStep<kAction>(screen + 20 * kRow, rows[20], keep);
      [[fallthrough]];
    case 20:
      placeStep<kAction>(screen + 19 * kRow, rows[19], keep);
      [[fallthrough]];
    case 19:
      placeStep<kAction>(screen + 18 * kRow, rows[18], keep);
      [[fallthrough]];
    case 18:
      placeStep<kAction>(screen + 17 * kRow, rows[17], keep);
      [[fallthrough]];
    case 17:
      placeStep<kAction>(screen + 16 * kRow, rows[16], keep);
      [[fallthrough]];
    case 16:
      placeStep<kAction>(screen + 15 * kRow, rows[15], keep);
      [[fallthrough]];
    case 15:
      placeStep<kAction>(screen + 14 * kRow, rows[14], keep);
      [[fallthrough]];
    case 14:
      placeStep<kAction>(screen + 13 * kRow, rows[13], keep);
      [[fallthrough]];
    case 13:
      placeStep<kAction>(screen + 12 * kRow, rows[12], keep);
      [[fallthrough]];
    case 12:
      placeStep<kAction>(screen + 11 * kRow, rows[11], keep);
      [[fallthrough]];
    case 11:
      placeStep<kAction>(screen + 10 * kRow, rows[10], keep);
      [[fallthrough]];
    case 10:
      placeStep<kAction>(screen + 9 * kRow, rows[9], keep);
      [[fallthrough]];
    case 9:
      placeStep<kAction>(screen + 8 * kRow, rows[8], keep);
      [[fallthrough]];
    case 8:
      placeStep<kAction>(screen + 7 * kRow, rows[7], keep);
      [[fallthrough]];
    case 7:
      placeStep<kAction>(screen + 6 * kRow, rows[6], keep);
      [[fallthrough]];
    case 6:
      placeStep<kAction>(screen + 5 * kRow, rows[5], keep);
      [[fallthrough]];
    case 5:
      placeStep<kAction>(screen + 4 * kRow, rows[4], keep);
      [[fallthrough]];
    case 4:
      placeStep<kAction>(screen + 3 * kRow, rows[3], keep);
      [[fallthrough]];
    case 3:
      placeStep<kAction>(screen + 2 * kRow, rows[2], keep);
      [[fallthrough]];
    case 2:
      placeStep<kAction>(screen + 1 * kRow, rows[1], keep);
      [[fallthrough]];
    case 1:
      placeStep<kAction>(screen + 0 * kRow, rows[0], keep);
      [[fallthrough]];
    default:
      break;
  }
}

// Wider rows go step by step along the row, each step with its own mask.
template <BlockAction kAction>
inline void placeWideRows(uint8_t* screen, const Step* keep, const Step* rows, unsigned height,
                          std::size_t steps) {
  for (unsigned r = 0; r < height; ++r, screen += kBytesPerRow, rows += steps) {
    for (std::size_t c = 0; c < steps; ++c) {
      placeStep<kAction>(screen + c * kStep, rows[c], keep[c]);
    }
  }
}

template <BlockAction kAction>
[[gnu::always_inline]] inline void placeSteps(uint8_t* screen, const Step* keep, const Step* rows,
                                              unsigned height, std::size_t steps) {
  if (steps == 1) return placeNarrowRows<kAction>(screen, keep[0], rows, height);
  placeWideRows<kAction>(screen, keep, rows, height, steps);
}

}  // namespace prepared

class PreparedRows {
 public:
  PreparedRows() = default;
  // A copy is prepared again at its first placement: what is prepared points into its own rows.
  PreparedRows(const PreparedRows&) {}
  PreparedRows& operator=(const PreparedRows&) {
    drop();
    return *this;
  }

  // Prepares `block` (header and rows), which a placement has checked: 1 to 320 pixels wide and
  // 1 to 200 high, its rows all in it. Bits beyond the width are masked away here, as the row
  // loops mask them.
  void prepare(std::span<const uint8_t> block);
  bool ready() const { return ready_; }
  void drop() { ready_ = false; }

  // The prepared block's size less one, as its header gives it: the far corner's offset.
  int widthLess1() const { return widthLess1_; }
  int heightLess1() const { return heightLess1_; }
  // The picture bytes that a placement with its left edge `shift` bits into its first screen
  // byte writes.
  std::size_t writtenBytes(unsigned shift) const { return phases_[shift / 2].writtenBytes; }

  // Combines the prepared rows with the screen from `screen` (the byte of the block's top-left
  // pixel), whose left edge lies `shift` bits into that byte. Writes whole 16-byte steps: bytes
  // beyond the block's come back unchanged, up to 15 past a row, which the picture's slack after
  // its last row allows.
  [[gnu::always_inline]] inline void place(BlockAction action, uint8_t* screen,
                                           unsigned shift) const;

 private:
  static constexpr unsigned kPhases = 4;
  // Steps of one prepared row: enough for the block at the phase that needs most.
  static std::size_t stepsFor(unsigned width);

  // Where a phase's rows begin, worked out once at preparation rather than at every placement.
  struct Phase {
    const prepared::Step* keep;      // the mask, one row of steps
    const prepared::Step* shifted;   // the rows as they are
    const prepared::Step* inverted;  // the rows inverted
    std::size_t writtenBytes;
  };

  bool ready_ = false;
  int widthLess1_ = 0;
  int heightLess1_ = 0;
  unsigned height_ = 0;
  std::size_t steps_ = 0;  // a row's
  std::array<Phase, kPhases> phases_{};
  std::vector<prepared::Step> rows_;
};

inline void PreparedRows::place(BlockAction action, uint8_t* screen, unsigned shift) const {
  using prepared::placeSteps;
  const Phase& phase = phases_[shift / 2];
  switch (action) {
    case BlockAction::xorPixels:
      return placeSteps<BlockAction::xorPixels>(screen, phase.keep, phase.shifted, height_, steps_);
    case BlockAction::orPixels:
      return placeSteps<BlockAction::orPixels>(screen, phase.keep, phase.shifted, height_, steps_);
    case BlockAction::andPixels:
      return placeSteps<BlockAction::andPixels>(screen, phase.keep, phase.shifted, height_, steps_);
    case BlockAction::copyPixels:
      return placeSteps<BlockAction::copyPixels>(screen, phase.keep, phase.shifted, height_,
                                                 steps_);
    case BlockAction::copyInverted:
      return placeSteps<BlockAction::copyInverted>(screen, phase.keep, phase.inverted, height_,
                                                   steps_);
  }
}

}  // namespace tavro
