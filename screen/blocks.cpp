// Block capture and placement on the packed picture, whole bytes at a time.
#include "screen/blocks.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <emmintrin.h>

#include "screen/rounding.h"
#include "screen/screen.h"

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

// Rows that span at most 16 screen bytes (blocks up to 61 pixels wide, the helicopter's frames
// among them) move as one SSE2 register each: byte j of the shifted row is the block's byte j
// shifted right by `shift` with the low bits of byte j - 1 coming in at the top. SSE2 has no byte
// shifts, so 16-bit shifts are masked back to bytes.
template <BlockAction kAction>
void placeNarrowRows(uint8_t* screen, const uint8_t* block, const uint8_t* blockEnd,
                     unsigned rowBytes, unsigned height, unsigned shift, unsigned endBit) {
  std::array<uint8_t, 16> maskBytes{};
  for (unsigned j = 0; j < 16; ++j) {
    const unsigned lo = std::clamp(shift, 8 * j, 8 * j + 8) - 8 * j;
    const unsigned hi = std::clamp(endBit, 8 * j, 8 * j + 8) - 8 * j;
    maskBytes[j] = static_cast<uint8_t>((0xFFu >> lo) & ~(0xFFu >> hi));
  }
  const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(maskBytes.data()));
  const __m128i keepHigh = _mm_set1_epi8(static_cast<char>(0xFFu >> shift));
  const __m128i keepLow = _mm_set1_epi8(static_cast<char>((0xFFu << (8 - shift)) & 0xFFu));
  const __m128i right = _mm_cvtsi32_si128(static_cast<int>(shift));
  const __m128i left = _mm_cvtsi32_si128(static_cast<int>(8 - shift));
  // Rows that can be read 16 bytes at a time without passing the storage's end.
  const std::ptrdiff_t room = blockEnd - block;
  const unsigned direct =
      room < 16 ? 0u : std::min(height, static_cast<unsigned>((room - 16) / rowBytes) + 1);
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

// The widest row: 320 pixels shifted by up to 6 bits span 81 bytes, 11 words of 8.
constexpr unsigned kMaxRowWords = 11;

// Places the rows of a block whose left edge lies `shift` bits (2 x (x mod 4)) into the first
// screen byte of each row. Rows move as big-endian 64-bit words, shifted into place; a mask per
// word, the same for every row, keeps every bit outside the block's w pixels as it was (so bits
// of a foreign block beyond its width never reach the screen). A word may reach up to 7 bytes
// past the row, which it writes back unchanged; the picture has slack after its last row.
template <BlockAction kAction>
void placeRows(uint8_t* screen, const uint8_t* block, const uint8_t* blockEnd, unsigned width,
               unsigned height, unsigned shift) {
  const auto rowBytes = static_cast<unsigned>(blockRowBytes(width));
  const unsigned endBit = shift + 2 * width;  // one past the last bit, from the first byte
  const unsigned words = (endBit + 63) / 64;
  if (words <= 2) {
    placeNarrowRows<kAction>(screen, block, blockEnd, rowBytes, height, shift, endBit);
    return;
  }
  std::array<uint64_t, kMaxRowWords> masks{};
  for (unsigned c = 0; c < words; ++c) {
    const unsigned lo = std::max(shift, 64 * c) - 64 * c;
    const unsigned hi = std::min(endBit, 64 * c + 64) - 64 * c;
    masks[c] = (~0ull >> lo) & (hi == 64 ? ~0ull : ~(~0ull >> hi));
  }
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

}  // namespace

Screen::ResolvedPoint Screen::resolvePoint(float x, float y, bool relative) {
  const std::optional<int16_t> py = roundToInt16(y);
  const std::optional<int16_t> px = roundToInt16(x);
  if (!px || !py) return {surface_.lastPoint, false};  // nothing representable to store
  Point p{*px, *py};
  if (relative) {
    p.x = static_cast<int16_t>(static_cast<uint16_t>(p.x) +
                               static_cast<uint16_t>(surface_.lastPoint.x));
    p.y = static_cast<int16_t>(static_cast<uint16_t>(p.y) +
                               static_cast<uint16_t>(surface_.lastPoint.y));
  }
  surface_.lastPoint = p;  // a refused point still becomes the last point
  const int sx = p.x + surface_.viewportOrigin.x;
  const int sy = p.y + surface_.viewportOrigin.y;
  const Window& w = surface_.graphicsWindow;
  const bool inside = w.left <= sx && sx <= w.right && w.top <= sy && sy <= w.bottom;
  return {{static_cast<int16_t>(sx), static_cast<int16_t>(sy)}, inside};
}

void Screen::captureBlock(float x1, float y1, float x2, float y2, int relativeFlags,
                          std::span<uint8_t> storage) {
  // Blocks are stored in the packed form of the four-colour mode; the 640 x 200 mode has no
  // block format here, so it refuses them like the text modes.
  if (!isFourColourMode(surface_)) raise(error::kIllegalCall);
  const ResolvedPoint second = resolvePoint(x2, y2, (relativeFlags & 1) != 0);
  if (!second.usable) raise(error::kIllegalCall);
  const ResolvedPoint first = resolvePoint(x1, y1, (relativeFlags & 2) != 0);
  if (!first.usable) raise(error::kIllegalCall);

  const int left = std::min(first.point.x, second.point.x);
  const int right = std::max(first.point.x, second.point.x);
  const int top = std::min(first.point.y, second.point.y);
  const int bottom = std::max(first.point.y, second.point.y);
  const auto width = static_cast<unsigned>(right - left + 1);
  const auto height = static_cast<unsigned>(bottom - top + 1);
  const std::size_t needed = blockBytes(width, height);
  if (needed > 0xFFFF || storage.size() < needed) raise(error::kIllegalCall);

  storage[0] = static_cast<uint8_t>(width);
  storage[1] = static_cast<uint8_t>(width >> 8);
  storage[2] = static_cast<uint8_t>(height);
  storage[3] = static_cast<uint8_t>(height >> 8);
  const std::size_t rowBytes = blockRowBytes(width);
  const unsigned shift = 2 * static_cast<unsigned>(left % 4);
  const auto tailMask = static_cast<uint8_t>(0xFFu << (8 * rowBytes - 2 * width));
  uint8_t* out = storage.data() + kBlockHeaderBytes;
  for (int y = top; y <= bottom; ++y, out += rowBytes) {
    // Two screen bytes at a time bring the rectangle's first pixel into the top bits; the byte
    // after the row's end is read but masked away (the picture has slack after its last row).
    const uint8_t* in = surface_.pixels.data() + y * kBytesPerRow + left / 4;
    for (std::size_t k = 0; k < rowBytes; ++k) {
      const unsigned pair = static_cast<unsigned>(in[k] << 8 | in[k + 1]);
      out[k] = static_cast<uint8_t>(pair >> (8 - shift));
    }
    out[rowBytes - 1] &= tailMask;
  }
}

void Screen::placeBlock(float x, float y, std::span<const uint8_t> storage, int action) {
  if (!isFourColourMode(surface_)) raise(error::kIllegalCall);
  const ResolvedPoint at = resolvePoint(x, y, (action & kRelativePlacement) != 0);
  if (!at.usable) raise(error::kIllegalCall);
  if (storage.empty()) raise(error::kIllegalCall);
  // A storage too short for its own header or for the rows the header claims is refused rather
  // than read past its end; so are the action codes 5 to 127, which name no action.
  if (storage.size() < kBlockHeaderBytes) raise(error::kIllegalCall);
  const unsigned w = blockWidth(storage);
  const unsigned h = blockHeight(storage);
  if (blockBytes(w, h) > storage.size()) raise(error::kIllegalCall);
  const int code = action & 0x7F;
  if (code > static_cast<int>(BlockAction::copyInverted)) raise(error::kIllegalCall);
  // A block of width or height 0 covers no pixel: nothing changes, wherever it is placed.
  if (w == 0 || h == 0) return;
  const Window& win = surface_.graphicsWindow;
  const int farX = at.point.x + static_cast<int>(w) - 1;
  const int farY = at.point.y + static_cast<int>(h) - 1;
  if (farX < win.left || farX > win.right || farY < win.top || farY > win.bottom) {
    raise(error::kIllegalCall);
  }

  uint8_t* screen = surface_.pixels.data() + at.point.y * kBytesPerRow + at.point.x / 4;
  const uint8_t* rows = storage.data() + kBlockHeaderBytes;
  const uint8_t* end = storage.data() + storage.size();
  const unsigned shift = 2 * static_cast<unsigned>(at.point.x % 4);
  switch (static_cast<BlockAction>(code)) {
    case BlockAction::xorPixels:
      placeRows<BlockAction::xorPixels>(screen, rows, end, w, h, shift);
      break;
    case BlockAction::orPixels:
      placeRows<BlockAction::orPixels>(screen, rows, end, w, h, shift);
      break;
    case BlockAction::andPixels:
      placeRows<BlockAction::andPixels>(screen, rows, end, w, h, shift);
      break;
    case BlockAction::copyPixels:
      placeRows<BlockAction::copyPixels>(screen, rows, end, w, h, shift);
      break;
    case BlockAction::copyInverted:
      placeRows<BlockAction::copyInverted>(screen, rows, end, w, h, shift);
      break;
  }
  platform_.surfaceWritten(h * ((shift + 2 * w + 7) / 8));
}

}  // namespace tavro
