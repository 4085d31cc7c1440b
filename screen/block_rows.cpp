// The row loops of block placement: 64-bit words everywhere, SSE2 registers where there is SSE2.
#include "screen/block_rows.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#if TAVRO_SSE2_ROWS
#include <emmintrin.h>
#endif

#include "pc/picture.h"

namespace tavro {
namespace {

uint64_t loadBigEndian(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_bswap64(v);
}
void storeBigEndian(uint8_t* p, uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, sizeof v);
}

uint64_t combine(BlockAction action, uint64_t screen, uint64_t block) {
  switch (action) {
    case BlockAction::xorPixels:
      return screen ^ block;
    case BlockAction::orPixels:
      return screen | block;
    case BlockAction::andPixels:
      return screen & block;
    case BlockAction::copyPixels:
      return block;
    case BlockAction::copyInverted:
      return ~block;
  }
  return screen;
}

// The bits from `lo` to `hi` - 1 of a row, counted from the top bit of its first screen byte,
// that fall into big-endian 64-bit word `c` of the row.
[[gnu::always_inline]] inline uint64_t wordMask(unsigned lo, unsigned hi, unsigned c) {
  lo = std::clamp(lo, 64 * c, 64 * c + 64) - 64 * c;
  hi = std::clamp(hi, 64 * c, 64 * c + 64) - 64 * c;
  if (lo >= hi) return 0;
  const uint64_t fromLo = ~0ull >> lo;  // lo < 64 here
  return hi == 64 ? fromLo : fromLo & ~(~0ull >> hi);
}

#if TAVRO_SSE2_ROWS
// Rows that span at most 16 screen bytes (blocks up to 61 pixels wide, the helicopter's frames
// among them) move as one SSE2 register each: byte j of the shifted row is the block's byte j
// shifted right by `shift` with the low bits of byte j - 1 coming in at the top. SSE2 has no byte
// shifts, so 16-bit shifts are masked back to bytes.
template <BlockAction kAction>
void placeNarrowRows(uint8_t* screen, const uint8_t* block, const uint8_t* blockEnd,
                     unsigned rowBytes, unsigned height, unsigned shift, unsigned endBit) {
  // The two big-endian halves of the row's bits, byte-swapped into memory order.
  const __m128i mask =
      _mm_set_epi64x(static_cast<long long>(__builtin_bswap64(wordMask(shift, endBit, 1))),
                     static_cast<long long>(__builtin_bswap64(wordMask(shift, endBit, 0))));
  const __m128i keepHigh = _mm_set1_epi8(static_cast<char>(0xFFu >> shift));
  const __m128i keepLow = _mm_set1_epi8(static_cast<char>((0xFFu << (8 - shift)) & 0xFFu));
  const __m128i right = _mm_cvtsi32_si128(static_cast<int>(shift));
  const __m128i left = _mm_cvtsi32_si128(static_cast<int>(8 - shift));
  // Rows that can be read 16 bytes at a time without passing the storage's end: usually all of
  // them (a frame's storage has room to spare), which needs no division.
  const auto room = static_cast<size_t>(blockEnd - block);
  unsigned direct = height;
  if (room < size_t{height - 1} * rowBytes + 16) {
    direct = room < 16 ? 0u : static_cast<unsigned>((room - 16) / rowBytes) + 1;
  }
  std::array<uint8_t, 16> padded{};
  for (unsigned r = 0; r < height; ++r, screen += kBytesPerRow, block += rowBytes) {
    const uint8_t* src = block;
    if (r >= direct) {
      std::memcpy(padded.data(), block, rowBytes);
      src = padded.data();
    }
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i b =
        _mm_or_si128(_mm_and_si128(_mm_srl_epi16(a, right), keepHigh),
                     _mm_and_si128(_mm_sll_epi16(_mm_slli_si128(a, 1), left), keepLow));
    auto* at = reinterpret_cast<__m128i*>(screen);
    const __m128i s = _mm_loadu_si128(at);
    __m128i out = b;
    switch (kAction) {
      case BlockAction::xorPixels:
        out = _mm_xor_si128(s, b);
        break;
      case BlockAction::orPixels:
        out = _mm_or_si128(s, b);
        break;
      case BlockAction::andPixels:
        out = _mm_and_si128(s, b);
        break;
      case BlockAction::copyPixels:
        break;
      case BlockAction::copyInverted:
        out = _mm_xor_si128(b, _mm_set1_epi8(-1));
        break;
    }
    _mm_storeu_si128(at, _mm_or_si128(_mm_andnot_si128(mask, s), _mm_and_si128(out, mask)));
  }
}

#endif

// The widest row: 320 pixels shifted by up to 6 bits span 81 bytes, 11 words of 8.
constexpr unsigned kMaxRowWords = 11;

// Places the rows of a block whose left edge lies `shift` bits (2 x (x mod 4)) into the first
// screen byte of each row. Rows move as big-endian 64-bit words, shifted into place; a mask per
// word, the same for every row, keeps every bit outside the block's w pixels as it was (so bits
// of a foreign block beyond its width never reach the screen). A word may reach up to 7 bytes
// past the row, which it writes back unchanged; the picture has slack after its last row.
template <RowLoop kLoop, BlockAction kAction>
void placeRows(const BlockRows& rows) {
  uint8_t* screen = rows.screen;
  const uint8_t* block = rows.rows;
  const uint8_t* const blockEnd = rows.storageEnd;
  const unsigned height = rows.height;
  const unsigned shift = rows.shift;
  const auto rowBytes = static_cast<unsigned>(blockRowBytes(rows.width));
  const unsigned endBit = shift + 2 * rows.width;  // one past the last bit, from the first byte
  const unsigned words = (endBit + 63) / 64;
#if TAVRO_SSE2_ROWS
  if (kLoop == RowLoop::sse2 && words <= 2) {
    placeNarrowRows<kAction>(screen, block, blockEnd, rowBytes, height, shift, endBit);
    return;
  }
#endif
  std::array<uint64_t, kMaxRowWords> masks{};
  for (unsigned c = 0; c < words; ++c) masks[c] = wordMask(shift, endBit, c);
  std::array<uint8_t, 8 * kMaxRowWords> padded{};  // a last row too close to the storage's end
  for (unsigned r = 0; r < height; ++r, screen += kBytesPerRow, block += rowBytes) {
    const uint8_t* src = block;
    if (static_cast<size_t>(blockEnd - block) < 8 * words) {
      std::memcpy(padded.data(), block, rowBytes);
      src = padded.data();
    }
    uint64_t previous = 0;
    for (unsigned c = 0; c < words; ++c) {
      const uint64_t current = loadBigEndian(src + 8 * c);
      // (previous << 1) << (63 - shift) is previous << (64 - shift), and 0 for a shift of 0.
      const uint64_t b = (current >> shift) | ((previous << 1) << (63 - shift));
      previous = current;
      const uint64_t s = loadBigEndian(screen + 8 * c);
      storeBigEndian(screen + 8 * c, (s & ~masks[c]) | (combine(kAction, s, b) & masks[c]));
    }
  }
}

template <RowLoop kLoop>
void placeRowsBy(BlockAction action, const BlockRows& rows) {
  switch (action) {
    case BlockAction::xorPixels:
      return placeRows<kLoop, BlockAction::xorPixels>(rows);
    case BlockAction::orPixels:
      return placeRows<kLoop, BlockAction::orPixels>(rows);
    case BlockAction::andPixels:
      return placeRows<kLoop, BlockAction::andPixels>(rows);
    case BlockAction::copyPixels:
      return placeRows<kLoop, BlockAction::copyPixels>(rows);
    case BlockAction::copyInverted:
      return placeRows<kLoop, BlockAction::copyInverted>(rows);
  }
}

}  // namespace

void placeBlockRows(RowLoop loop, BlockAction action, const BlockRows& rows) {
#if TAVRO_SSE2_ROWS
  if (loop == RowLoop::sse2) return placeRowsBy<RowLoop::sse2>(action, rows);
#endif
  (void)loop;
  placeRowsBy<RowLoop::plain>(action, rows);
}

}  // namespace tavro
