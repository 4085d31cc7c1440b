// How the terminal can draw the picture, found from its answers to the query burst: kitty's
// graphics protocol, sixel, or the half blocks of text cells that every terminal shows. A protocol
// is used only when the terminal confirmed it, unless TAVRO_TERMINAL_GRAPHICS forces one.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/terminal/terminal_query.h"

namespace tavro {

enum class GraphicsProtocol : uint8_t { cells, kitty, sixel };

const char* graphicsName(GraphicsProtocol protocol);

// The value of TAVRO_TERMINAL_GRAPHICS: "kitty", "sixel" or "cells" force that protocol; absent
// or empty lets the answers choose. Anything else is a problem, said in one line.
struct GraphicsSetting {
  bool valid = true;
  std::optional<GraphicsProtocol> forced;
  std::string problem;
};
GraphicsSetting parseGraphicsSetting(const char* value);

// The longest wait for the burst's answers: a terminal that has not answered DA1 by then will
// not; a local terminal answers within a millisecond, kitty within about 100 ms the first time.
inline constexpr std::chrono::milliseconds kAnswerTimeout{300};
// Inside tmux, where the terminal outside did not answer through the passthrough, it is asked
// once more and its answers awaited as long as this; where they do not come then either (the
// passthrough is off), it is not asked again.
inline constexpr std::chrono::milliseconds kOuterAnswerTimeout{500};

// The largest sixel picture where the terminal does not say: xterm's default limit.
inline constexpr int kDefaultSixelMost = 1000;

// A terminal multiplexer between the program and the terminal: from TMUX, STY or TERM (tmux*,
// screen*). Inside one nothing is sent that it would take for a title or pass on wrongly.
enum class Multiplexer : uint8_t { none, tmux, screen };
Multiplexer multiplexerFrom(const char* tmux, const char* sty, const char* term);

// What a real screen has at most: larger sizes from outside are lies, taken at these. The
// largest sixel picture is held to what a few MB draw (one byte a pixel while it is scaled).
inline constexpr int kMostCells = 4096;
inline constexpr int kMostPixels = 16384;
inline constexpr int kMostSixelWidth = 2560;
inline constexpr int kMostSixelHeight = 1920;
// A picture in pixels smaller than this (or on fewer than two cells either way) says nothing the
// text cells would not say better.
inline constexpr int kLeastPixelWidth = 80;
inline constexpr int kLeastPixelHeight = 60;

struct TerminalGraphics {
  GraphicsProtocol protocol = GraphicsProtocol::cells;
  // Kitty's frame edits (a=f) take effect; konsole ignores them, so the whole picture is sent.
  bool kittyFrameEdits = true;
  bool synchronizedOutput = false;
  int cellWidth = 0;  // pixels of one cell
  int cellHeight = 0;
  int mostWidth = 0;  // the largest picture the terminal draws, pixels
  int mostHeight = 0;
  // Inside tmux: the picture goes to the terminal outside through tmux's passthrough.
  bool tmuxPassthrough = false;
  friend bool operator==(const TerminalGraphics&, const TerminalGraphics&) = default;
};

// The terminal's size as the kernel knows it (TIOCGWINSZ), pixels 0 where it does not say.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
  int width = 0;
  int height = 0;
};

// Kitty first, where its frame edits work; then sixel; then kitty sending whole pictures; else
// cells. Sixel needs the cell size in pixels: from CSI 16 t, else CSI 14 t or the kernel's
// pixels divided by the cells. Kitty is placed by cells and needs only their shape, which is
// taken as 1 x 2 when no one says. Every size is held to what a real screen has; where the
// picture would be too small to see, cells. Inside tmux, `outer` holds what the terminal outside
// answered through the passthrough (nothing where it is off); inside a multiplexer a protocol
// is used only when forced or confirmed from outside.
TerminalGraphics chooseGraphics(const TerminalAnswers& answers, const TerminalSize& window,
                                std::optional<GraphicsProtocol> forced,
                                Multiplexer multiplexer = Multiplexer::none,
                                const TerminalAnswers* outer = nullptr);

struct QueryResult {
  TerminalAnswers answers;
  std::optional<TerminalAnswers> outer;  // inside tmux, where the passthrough was asked
  bool complete = false;                 // every answer came in time: none can come late
  std::string leftover;                  // the bytes that were no answer: keys typed meanwhile
};

// Sends the queries that `multiplexer` allows (inside tmux those for the outer terminal too,
// where `askOuter`) to `out` and reads the answers from `in` until the last DA1 or `timeout`;
// a terminal whose DA1 says sixel is then asked its largest picture. The terminal must be in
// non-canonical mode without echo (the caller has taken it).
QueryResult queryTerminal(int in, int out, std::chrono::milliseconds timeout,
                          Multiplexer multiplexer = Multiplexer::none, bool askOuter = false);

// The kernel's size, held to kMostCells and kMostPixels.
TerminalSize terminalSize(int fd);

}  // namespace tavro
