/*
 * Turns what a terminal says about itself into a way of splitting cells, and the sub-pixels of a
 * cell into one character and two colours. cellSymbolsFor picks the symbols, cellSplit gives their
 * grid, chooseCell reduces a cell to ink, paper and a bit pattern, and the two character functions
 * look that pattern up. Bit k means the same sub-pixel in chooseCell and in those lookups, so the
 * order must change in both or neither. Nothing is kept between calls.
 */
#include "platform/terminal/cell_mosaic.h"

#include <cstdlib>
#include <cstring>

namespace tavro {
namespace {

bool startsWith(std::string_view text, std::string_view start) {
  // substr cuts at the end of a shorter text, so "foo" against "foot" compares unequal instead of
  // reading past the end.
  return text.substr(0, start.size()) == start;
}

}  // namespace

const char* cellSymbolsName(CellSymbols symbols) {
  switch (symbols) {
    case CellSymbols::blanks:
      return "blanks";
    case CellSymbols::halfBlocks:
      return "half blocks";
    case CellSymbols::quadrants:
      return "quadrants";
    case CellSymbols::sextants:
      return "sextants";
  }
  return "?";
}

CellSymbols cellSymbolsFor(const TerminalIdentity& identity) {
  // Without UTF-8 no block character can be sent, so this test comes before any terminal name is
  // looked at.
  if (!identity.utf8) return CellSymbols::blanks;
  const std::string_view term = identity.term != nullptr ? identity.term : "";
  const std::string_view program = identity.termProgram != nullptr ? identity.termProgram : "";
  // Terminals that draw the block elements and the sextants themselves, by their XTVERSION
  // answer, their TERM or their TERM_PROGRAM.
  constexpr std::string_view kDrawSextants[] = {"kitty",   "foot",    "WezTerm",
                                                "wezterm", "ghostty", "contour"};
  for (const std::string_view name : kDrawSextants) {
    // The version only has to start with the name, as a version number may follow; the program
    // must equal it.
    if (startsWith(identity.version, name) || program == name) return CellSymbols::sextants;
  }
  constexpr std::string_view kSextantTerms[] = {"xterm-kitty", "foot", "wezterm", "xterm-ghostty",
                                                "contour"};
  for (const std::string_view name : kSextantTerms) {
    if (startsWith(term, name)) return CellSymbols::sextants;
  }
  // VTE draws the block elements itself, the sextants since 0.64 (VTE_VERSION 6400).
  if (identity.vteVersion != nullptr) {
    char* end = nullptr;
    const long vte = std::strtol(identity.vteVersion, &end, 10);
    // The whole string must be a number: "6400" passes, "6400x" and an empty string do not.
    if (end != identity.vteVersion && *end == '\0' && vte >= 6400) return CellSymbols::sextants;
  }
  if (term == "linux") return CellSymbols::halfBlocks;
  return CellSymbols::quadrants;
}

CellSplit cellSplit(CellSymbols symbols) {
  switch (symbols) {
    case CellSymbols::blanks:
      return {1, 1};
    case CellSymbols::halfBlocks:
      return {1, 2};
    case CellSymbols::quadrants:
      return {2, 2};
    case CellSymbols::sextants:
      return {2, 3};
  }
  return {1, 1};
}

MosaicCell chooseCell(const uint8_t* colours, const ColourCounts* counts, int subPixels) {
  std::array<int, 4> subs{};
  std::array<int, 4> sources{};
  for (int k = 0; k < subPixels; ++k) {
    // `subs` counts the sub-pixels of each colour, `sources` the source pixels over the whole
    // cell, used only to break ties.
    ++subs[colours[k]];
    for (std::size_t i = 0; i < 4; ++i) sources[i] += counts[k][i];
  }
  const auto better = [&](int a, int b) {
    return subs[a] != subs[b] ? subs[a] > subs[b] : sources[a] > sources[b];
  };
  // Needs at least one sub-pixel. `better` is strict, so a full tie keeps the colour of sub-pixel
  // 0.
  int first = colours[0];
  for (int i = 0; i < 4; ++i) {
    if (subs[i] > 0 && better(i, first)) first = i;
  }
  int second = -1;
  for (int i = 0; i < 4; ++i) {
    if (i != first && subs[i] > 0 && (second < 0 || better(i, second))) second = i;
  }
  // One colour fills the cell: ink and paper are equal and no bit is set.
  if (second < 0) return MosaicCell{static_cast<uint8_t>(first), static_cast<uint8_t>(first), 0};
  MosaicCell c{static_cast<uint8_t>(second), static_cast<uint8_t>(first), 0};
  for (int k = 0; k < subPixels; ++k) {
    // With colours 0, 0, 1, 2 and 1 chosen as second, sub-pixel 2 sets bit 2. Sub-pixel 3 has
    // neither colour and becomes ink only if it counts more source pixels of 1 than of 0; a tie
    // goes to paper.
    const int own = colours[k];
    const bool ink =
        own == second || (own != first && counts[k][static_cast<std::size_t>(second)] >
                                              counts[k][static_cast<std::size_t>(first)]);
    if (ink) c.pattern = static_cast<uint8_t>(c.pattern | (1u << k));
  }
  return c;
}

char32_t quadrantCharacter(uint8_t pattern) {
  // Bits: 0 upper left, 1 upper right, 2 lower left, 3 lower right.
  static constexpr char32_t kQuadrants[16] = {
      U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
      U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
  return kQuadrants[pattern & 15u];
}

char32_t sextantCharacter(uint8_t pattern) {
  // Unicode numbers the sextants by their patterns, from 1, leaving out the two half blocks
  // (left: 21, right: 42) that the block elements have already.
  const unsigned p = pattern & 63u;
  if (p == 0) return U' ';
  if (p == 63) return U'\u2588';
  if (p == 21) return U'\u258C';
  if (p == 42) return U'\u2590';
  // Each skipped half block moves the later patterns down by one: 20 gives 0x1FB13, 22 gives
  // 0x1FB14 and 43 gives 0x1FB28.
  return static_cast<char32_t>(0x1FB00 + p - 1 - (p > 21 ? 1 : 0) - (p > 42 ? 1 : 0));
}

}  // namespace tavro
