#include "platform/terminal/terminal_text_cells.h"

#include <bit>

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

// Bits 0, 2, .., 14 of `spread` gathered into bits 0 to 7.
unsigned gatherEvenBits(unsigned spread) {
  unsigned x = spread & 0x5555u;
  x = (x | x >> 1) & 0x3333u;
  x = (x | x >> 2) & 0x0F0Fu;
  x = (x | x >> 4) & 0x00FFu;
  return x;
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

TextCell recogniseTextCell(const VideoState& s, const GlyphLookup& glyphs, int column, int row) {
  const uint8_t* p =
      s.pixels.data() + static_cast<std::size_t>(row * kGlyphPixels * kBytesPerRow + column * 2);
  unsigned ink = 0;
  uint64_t rows = 0;
  for (int y = 0; y < kGlyphPixels; ++y, p += kBytesPerRow) {
    // The cell's 8 pixels of this row, the leftmost in the two highest bits.
    const unsigned pair = static_cast<unsigned>(p[0]) << 8 | p[1];
    // The lower bit of each pixel's two set where the pixel is not index 0.
    const unsigned lit = (pair | pair >> 1) & 0x5555u;
    if (lit != 0) {
      if (ink == 0) ink = (pair >> std::countr_zero(lit)) & 3u;
      if (pair != lit * ink) return {};  // a second ink
    }
    rows = rows << 8 | gatherEvenBits(lit);
  }
  if (ink == 0) return {0, 0, true};
  const std::optional<uint8_t> code = glyphs.codeOf(rows);
  if (!code) return {};
  return {*code, static_cast<uint8_t>(ink)};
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
