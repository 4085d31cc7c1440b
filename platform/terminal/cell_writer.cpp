/*
 * Collects the escape strings and characters of a run of cells in one buffer, which take hands
 * out. The members ending in the terminal's present state let cell leave out what is already in
 * force, with -1 forcing the string to be sent. setColours has to come before the first cell of a
 * colour terminal, or the colour strings are empty.
 */
#include "platform/terminal/cell_writer.h"

#include <climits>
#include <cwchar>
#include <utility>

namespace tavro {

CellWriter::CellWriter(CellCapabilities capabilities, bool colours, bool utf8, int columns)
    : capabilities_(std::move(capabilities)), colours_(colours), utf8_(utf8), columns_(columns) {}

void CellWriter::setColours(const std::array<int, 4>& numbers) {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    ink_[i] = foregroundColour(numbers[i]);
    paper_[i] = backgroundColour(numbers[i]);
  }
  // The same index may now stand for another colour, so the next cell must send both again.
  inkNow_ = paperNow_ = -1;
}

void CellWriter::cell(int row, int column, const CellLook& look) {
  if (taken_) {
    out_.clear();  // keeps its memory for the next picture
    taken_ = false;
  }
  if (row != row_ || column != column_) {
    // Row and column share one int: row 2, column 5 gives 131077. Keys stay distinct while columns
    // are below 65536.
    const int key = row * 65536 + column;
    auto found = cursorAt_.find(key);
    if (found == cursorAt_.end()) found = cursorAt_.emplace(key, cursorAddress(row, column)).first;
    out_ += found->second;
  }
  if (colours_) {
    if (look.ink != inkNow_) out_ += ink_[look.ink];
    if (look.paper != paperNow_) out_ += paper_[look.paper];
    inkNow_ = look.ink;
    paperNow_ = look.paper;
  } else if (static_cast<int>(look.reverse) != reverseNow_) {
    // Reverse is ended by turning all attributes off, which costs nothing here as no colours are
    // in use.
    out_ += look.reverse ? capabilities_.reverse : capabilities_.attributesOff;
    reverseNow_ = look.reverse;
  }
  character(look.character);
  row_ = row;
  // Every character shown is one cell wide. Past the last column the terminal wraps or holds
  // the wrap: the next cell places the cursor.
  column_ = column + 1 < columns_ ? column + 1 : -1;
}

void CellWriter::character(wchar_t c) {
  const auto u = static_cast<uint32_t>(c);
  if (!utf8_ || u >= 0x110000) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(bytes, c, &state);
    // wcrtomb follows the current locale; a character it cannot express becomes one '?', so the
    // cell keeps its width.
    out_.append(bytes, n == static_cast<std::size_t>(-1) ? 0 : n);
    if (n == static_cast<std::size_t>(-1)) out_ += '?';
    return;
  }
  if (u < 0x80) {
    out_ += static_cast<char>(u);
  } else if (u < 0x800) {
    out_ += static_cast<char>(0xC0 | u >> 6);
    out_ += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    // U+2580 becomes E2 96 80: the top 4 bits, then two groups of 6.
    out_ += static_cast<char>(0xE0 | u >> 12);
    out_ += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    out_ += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out_ += static_cast<char>(0xF0 | u >> 18);
    out_ += static_cast<char>(0x80 | (u >> 12 & 0x3F));
    out_ += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    out_ += static_cast<char>(0x80 | (u & 0x3F));
  }
}

std::string_view CellWriter::take() {
  // A second take with no cell in between returns nothing. The buffer is otherwise left alone
  // until the next cell, because the returned view points into it.
  if (taken_) out_.clear();
  taken_ = true;
  if (out_.empty()) return out_;
  out_ += capabilities_.attributesOff;
  // The next picture may follow ncurses' own drawing: nothing is taken for known then.
  row_ = column_ = inkNow_ = paperNow_ = reverseNow_ = -1;
  return out_;
}

}  // namespace tavro
