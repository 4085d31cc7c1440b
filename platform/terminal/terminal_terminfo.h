// What the terminal backend needs from terminfo before it takes the terminal, looked up once at
// start so that a terminal type terminfo does not know stops the program before anything is sent.
#pragma once

#include <optional>
#include <string>

namespace tavro {

struct TerminfoFacts {
  // Resets attributes, shows the cursor, ends keypad mode and leaves the alternate screen (or,
  // without one, clears the screen), with padding expanded: what a signal handler sends to give
  // the terminal back.
  std::string giveBack;
  // Enters the alternate screen (where there is one) and hides the cursor: what taking the
  // terminal again after a stop sends before the picture is drawn whole.
  std::string takeAgain;
  // Automatic margins that hold the wrap until the next character: writing a full line of
  // blanks and a carriage return then starts a new line only when the cursor was not at one's
  // start.
  bool heldWrap = false;
  // The terminal has an alternate screen (smcup and rmcup). Without one the picture is drawn on
  // the main screen, which is cleared when the terminal is given back, as the PC's return to its
  // text mode clears it.
  bool alternateScreen = false;
};

// Looks up the type named by TERM for the terminal on `fd`; empty, with `problem` saying why,
// when terminfo does not know it or it cannot place its cursor (a picture needs that).
std::optional<TerminfoFacts> readTerminfo(int fd, std::string& problem);

// What drawing cells past ncurses needs, from the terminal that ncurses has set up, padding left
// out: attributes off and reverse video (empty where the terminal has none), and whether it sets
// colours by number (setaf and setab). Empty where the terminal cannot address its cursor or
// marks attributes with cells of their own (magic cookies); ncurses then draws the cells.
struct CellCapabilities {
  std::string attributesOff;
  std::string reverse;
  bool colours = false;
};
std::optional<CellCapabilities> readCellCapabilities();
// The strings, from the same terminal, that move the cursor to (row, column), 0-based, and that
// set the foreground and the background to colour `number`.
std::string cursorAddress(int row, int column);
std::string foregroundColour(int number);
std::string backgroundColour(int number);

}  // namespace tavro
