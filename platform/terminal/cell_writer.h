// The picture's changed cells written straight to the terminal, past ncurses, whose work for a
// few cells (comparing the lines it was told of, working out the cheapest cursor movement,
// formatting every colour change anew) is most of what a picture costs. The cursor is moved
// only where a cell does not follow the one written before it and a colour set only where it
// differs, each string formatted once; the attributes end off, as ncurses leaves them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/terminal/terminal_terminfo.h"

namespace tavro {

// How a cell is shown: its character, and either the colours of its foreground and background
// (a terminal with colours) or whether it is in reverse video (one without).
struct CellLook {
  wchar_t character = L' ';
  uint8_t ink = 0;
  uint8_t paper = 0;
  bool reverse = false;
  friend bool operator==(const CellLook&, const CellLook&) = default;
};

class CellWriter {
 public:
  CellWriter() = default;
  // `colours`: the terminal sets the four colours (setColours), else reverse video alone.
  // `columns`: the terminal's, past whose last the cursor's place is not known.
  CellWriter(CellCapabilities capabilities, bool colours, bool utf8, int columns);

  void setColumns(int columns) { columns_ = columns; }
  // The terminal's colour numbers of the four colours.
  void setColours(const std::array<int, 4>& numbers);
  void cell(int row, int column, const CellLook& look);
  // What the cells since the last take make the terminal show; empty when there were none.
  // Valid until the next cell.
  std::string_view take();

 private:
  void character(wchar_t c);

  CellCapabilities capabilities_;
  bool colours_ = false;
  bool utf8_ = true;
  int columns_ = 0;
  std::array<std::string, 4> ink_;
  std::array<std::string, 4> paper_;
  std::unordered_map<int, std::string> cursorAt_;  // by row * 65536 + column
  std::string out_;
  bool taken_ = false;
  // What the terminal stands at now; -1 where it is not known.
  int row_ = -1;
  int column_ = -1;
  int inkNow_ = -1;
  int paperNow_ = -1;
  int reverseNow_ = -1;
};

}  // namespace tavro
