#include "platform/terminal/terminal_text_cells.h"

#include <array>
#include <bit>
#include <cstring>

namespace tavro {
namespace {

bool printableAscii(uint8_t code) {
  return code >= 0x20 && code < 0x7F;
}

// The block elements, U+2580 to U+259F: the half blocks, the full block and the shades.
bool blockElement(char32_t c) {
  return c >= 0x2580 && c <= 0x259F;
}

uint64_t rowsOf(const Glyph& glyph) {
  uint64_t rows = 0;
  for (const uint8_t bits : glyph) rows = rows << 8 | bits;
  return rows;
}

}  // namespace

GlyphLookup::GlyphLookup(const GlyphSet& glyphs, const std::function<bool(char32_t)>& shown) {
  for (unsigned c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    const uint64_t rows = rowsOf(glyphs.glyph[code]);
    const char32_t character = kCodePage437[code];
    if (rows == 0 || character == 0 || blockElement(character) || !shown(character)) continue;
    const auto [at, added] = codes_.try_emplace(rows, code);
    if (!added && printableAscii(code) && !printableAscii(at->second)) at->second = code;
  }
}

TextCell recogniseTextCell(const Frame& frame, const GlyphLookup& glyphs, int column, int row) {
  constexpr uint64_t kLowBits = 0x0101010101010101ULL;
  uint8_t ink = 0;
  uint64_t rows = 0;
  for (int y = row * kGlyphPixels; y < (row + 1) * kGlyphPixels; ++y) {
    // The cell's 8 indices of this row at once, the leftmost in the lowest byte.
    std::array<uint8_t, kGlyphPixels> bytes{};
    std::memcpy(bytes.data(),
                &frame.indices[static_cast<std::size_t>(y * frame.width + column * kGlyphPixels)],
                bytes.size());
    uint64_t indices = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) indices = indices << 8 | bytes[i];
    // 1 in each byte whose index is not 0 (indices have two bits).
    const uint64_t lit = (indices | indices >> 1) & kLowBits;
    if (lit != 0) {
      if (ink == 0) ink = static_cast<uint8_t>((indices >> std::countr_zero(lit)) & 0xFF);
      if (indices != lit * ink) return {};  // a second ink
    }
    // The lit bytes gathered into one byte, the leftmost pixel in the highest bit.
    rows = rows << 8 | ((lit * 0x8040201008040201ULL) >> 56);
  }
  if (ink == 0) return {0, 0, true};
  const std::optional<uint8_t> code = glyphs.codeOf(rows);
  if (!code) return {};
  return {*code, ink};
}

std::vector<TextGridPlace> placeOnTextGrid(const std::vector<int>& starts, int pixels) {
  const std::size_t cells = starts.size();
  std::vector<TextGridPlace> places(cells);
  std::vector<uint8_t> owned(static_cast<std::size_t>(pixels / kGlyphPixels + 1), 0);
  for (const int first : starts) owned[static_cast<std::size_t>(first / kGlyphPixels)] = 1;
  int previous = -1;
  for (std::size_t k = 0; k < cells; ++k) {
    const int first = starts[k];
    const int end = k + 1 < cells ? starts[k + 1] : pixels;
    const int index = first / kGlyphPixels;
    TextGridPlace& p = places[k];
    p.index = static_cast<uint8_t>(index);
    p.last = static_cast<uint8_t>((end - 1) / kGlyphPixels);
    p.first = index != previous;
    p.owned = true;
    for (int g = index + 1; g <= p.last; ++g) {
      p.owned = p.owned && owned[static_cast<std::size_t>(g)] != 0;
    }
    previous = index;
  }
  return places;
}

}  // namespace tavro
