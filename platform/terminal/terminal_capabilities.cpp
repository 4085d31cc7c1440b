/*
 * Asks the terminal what it can draw and chooses between kitty, sixel and plain cells.
 * queryTerminal writes the queries and gathers the answers under a deadline, and chooseGraphics
 * combines them with the window size, the user's setting and the multiplexer. The choice is then
 * tried with layoutPixels and falls back to cells when the picture would be too small. The queries
 * read straight from the input descriptor, so nothing else may read it meanwhile, and the bytes
 * that were no answer come back as leftover.
 */
#include "platform/terminal/terminal_capabilities.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/terminal/pixel_layout.h"

namespace tavro {

const char* graphicsName(GraphicsProtocol protocol) {
  switch (protocol) {
    case GraphicsProtocol::kitty:
      return "kitty";
    case GraphicsProtocol::sixel:
      return "sixel";
    case GraphicsProtocol::cells:
      break;
  }
  return "cells";
}

GraphicsSetting parseGraphicsSetting(const char* value) {
  GraphicsSetting s;
  if (value == nullptr || *value == '\0') return s;
  // Compares with graphicsName's own strings, so the names shown and the names accepted cannot
  // drift apart. Case matters.
  for (const GraphicsProtocol p :
       {GraphicsProtocol::kitty, GraphicsProtocol::sixel, GraphicsProtocol::cells}) {
    if (std::strcmp(value, graphicsName(p)) == 0) {
      s.forced = p;
      return s;
    }
  }
  s.valid = false;
  s.problem = "TAVRO_TERMINAL_GRAPHICS must be kitty, sixel or cells";
  return s;
}

Multiplexer multiplexerFrom(const char* tmux, const char* sty, const char* term) {
  const auto given = [](const char* v) { return v != nullptr && *v != '\0'; };
  const auto starts = [&](const char* prefix) {
    return given(term) && std::strncmp(term, prefix, std::strlen(prefix)) == 0;
  };
  // tmux is tested first because it often sets TERM to a screen name: TMUX given with
  // TERM=screen-256color is tmux.
  if (given(tmux) || starts("tmux")) return Multiplexer::tmux;
  if (given(sty) || starts("screen")) return Multiplexer::screen;
  return Multiplexer::none;
}

namespace {

int heldTo(int value, int most) {
  return std::clamp(value, 0, most);
}

// The cell's pixels: what was answered, held so that the text area is no larger than a real
// screen (and nothing where no one said).
void cellSize(const TerminalAnswers& a, const TerminalSize& window, TerminalGraphics& g) {
  // At least 1, as both are divided by below even when the window size is unknown.
  const int columns = std::max(window.columns, 1);
  const int rows = std::max(window.rows, 1);
  // The most direct source wins: the cell size itself, then the answered text area divided by the
  // cells, then the window's pixels from the system. An area 800 wide over 80 columns gives 10.
  // With none of them the size stays as it was.
  if (a.cellWidth > 0 && a.cellHeight > 0) {
    g.cellWidth = a.cellWidth;
    g.cellHeight = a.cellHeight;
  } else if (a.areaWidth > 0 && a.areaHeight > 0 && window.columns > 0 && window.rows > 0) {
    g.cellWidth = heldTo(a.areaWidth, kMostPixels) / columns;
    g.cellHeight = heldTo(a.areaHeight, kMostPixels) / rows;
  } else if (window.width > 0 && window.height > 0 && window.columns > 0 && window.rows > 0) {
    g.cellWidth = window.width / columns;
    g.cellHeight = window.height / rows;
  }
  // Holds cell size times cell count to kMostPixels, and turns a negative size into 0.
  g.cellWidth = heldTo(g.cellWidth, kMostPixels / columns);
  g.cellHeight = heldTo(g.cellHeight, kMostPixels / rows);
}

}  // namespace

TerminalGraphics chooseGraphics(const TerminalAnswers& given, const TerminalSize& window,
                                std::optional<GraphicsProtocol> forced, Multiplexer multiplexer,
                                const TerminalAnswers* outer) {
  // Inside tmux the terminal that draws is the one outside, where it answered.
  const bool throughTmux =
      multiplexer == Multiplexer::tmux && outer != nullptr && outer->deviceAttributesSeen;
  // The outer terminal's answers replace tmux's entirely; the two sets are not merged.
  const TerminalAnswers& answers = throughTmux ? *outer : given;
  TerminalGraphics g;
  g.synchronizedOutput = answers.synchronizedOutput;
  // Compares the first seven letters without regard to case. An unanswered version counts as able
  // to edit frames.
  g.kittyFrameEdits = strncasecmp(answers.version.c_str(), "konsole", 7) != 0;
  cellSize(answers, window, g);
  const bool cellKnown = g.cellWidth > 0 && g.cellHeight > 0;
  const bool confirmable = multiplexer == Multiplexer::none || throughTmux;
  // A forced protocol is taken even without any answer. Otherwise kitty with frame edits is best,
  // since a change then costs only its rectangle; sixel comes next but needs a known cell size to
  // be placed; kitty without edits is last, as it resends the whole picture.
  if (forced) {
    g.protocol = *forced;
  } else if (!confirmable) {
    g.protocol = GraphicsProtocol::cells;
  } else if (answers.kittyGraphics && g.kittyFrameEdits) {
    g.protocol = GraphicsProtocol::kitty;
  } else if (answers.sixel() && cellKnown) {
    g.protocol = GraphicsProtocol::sixel;
  } else if (answers.kittyGraphics) {
    g.protocol = GraphicsProtocol::kitty;
  }
  g.tmuxPassthrough = multiplexer == Multiplexer::tmux && g.protocol != GraphicsProtocol::cells;
  if (!cellKnown) {
    // Only the shape matters to kitty; a forced sixel is drawn at this guess, which a terminal of
    // thousands of cells holds to a real screen too.
    g.cellWidth = std::min(10, kMostPixels / std::max(window.columns, 1));
    g.cellHeight = std::min(20, kMostPixels / std::max(window.rows, 1));
  }
  if (g.protocol == GraphicsProtocol::sixel) {
    // An unanswered limit is 0 and takes the default. The second step caps an answered limit as
    // well, so a terminal cannot ask for an enormous picture.
    g.mostWidth = answers.sixelMostWidth > 0 ? answers.sixelMostWidth : kDefaultSixelMost;
    g.mostHeight = answers.sixelMostHeight > 0 ? answers.sixelMostHeight : kDefaultSixelMost;
    g.mostWidth = std::min(g.mostWidth, kMostSixelWidth);
    g.mostHeight = std::min(g.mostHeight, kMostSixelHeight);
  }
  if (g.protocol != GraphicsProtocol::cells) {
    // Must follow the cell size guess and the sixel limits, which the layout reads. A forced
    // protocol goes through this test too.
    const PixelLayout l = layoutPixels(window.columns, window.rows, g);
    if (l.width < kLeastPixelWidth || l.height < kLeastPixelHeight || l.columns < 2 || l.rows < 2) {
      // Too small to show the picture: the cells show it better than nothing.
      const TerminalGraphics cells = g;
      // Starting afresh also drops tmuxPassthrough and the sixel limits, which have no meaning for
      // cells.
      g = TerminalGraphics{};
      g.synchronizedOutput = cells.synchronizedOutput;
      g.kittyFrameEdits = cells.kittyFrameEdits;
      g.cellWidth = cells.cellWidth;
      g.cellHeight = cells.cellHeight;
    }
  }
  return g;
}

namespace {

void writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // write may take only part of the data; the loop goes on with the rest. Any error but an
    // interruption ends it quietly, and the caller then sees missing answers.
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Sends `queries` and reads until `reader` is complete or `end`.
void ask(int in, int out, std::string_view queries, AnswerReader& reader,
         std::chrono::steady_clock::time_point end) {
  using Clock = std::chrono::steady_clock;
  writeAll(out, queries);
  while (!reader.complete()) {
    // Rounded up, so that 0.4 ms left waits 1 ms instead of counting as over. It is worked out
    // anew on each pass, so interruptions and partial answers do not extend the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    pollfd p{in, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    // Ends on a timeout, an error or a hangup that has nothing to read.
    if (ready <= 0 || (p.revents & POLLIN) == 0) break;
    char buffer[512];
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    // An answer may be cut anywhere between two reads, so the same reader gets every piece.
    reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

}  // namespace

// Up to three rounds, each with a deadline of its own: the first burst, a second try for the
// terminal outside tmux, and the sixel size. The whole call can therefore last longer than
// `timeout`.
QueryResult queryTerminal(int in, int out, std::chrono::milliseconds timeout,
                          Multiplexer multiplexer, bool askOuter) {
  using Clock = std::chrono::steady_clock;
  QueryResult r;
  const bool tmuxOuter = multiplexer == Multiplexer::tmux && askOuter;
  std::string queries(multiplexer == Multiplexer::none ? kQueryBurst : kMultiplexerBurst);
  if (tmuxOuter) queries += tmuxOuterQueries();
  AnswerReader reader(tmuxOuter ? 2 : 1);
  ask(in, out, queries, reader, Clock::now() + timeout);
  r.leftover = reader.takeLeftover();
  r.complete = reader.complete();
  r.answers = reader.answers();
  if (tmuxOuter) r.outer = reader.outerAnswers();
  // Only worth repeating when tmux itself answered; if it did not, the terminal is silent and a
  // second wait would gain nothing.
  if (tmuxOuter && !r.complete && r.answers.deviceAttributesSeen) {
    // tmux drops what passes through while it draws a pane anew (as it does when it has just
    // started with the program): asked once more.
    AnswerReader again;
    ask(in, out, tmuxOuterQueries(), again, Clock::now() + kOuterAnswerTimeout);
    // Appended, not assigned, so that bytes from every round are kept in the order they were read.
    r.leftover += again.takeLeftover();
    r.complete = again.complete();
    r.outer = again.answers();
  }
  // The largest sixel picture, of a terminal that said sixel, and of it alone.
  TerminalAnswers* drawing = tmuxOuter ? &*r.outer : &r.answers;
  // Asked only after a complete earlier round, so that a silent terminal does not cost another
  // timeout.
  if (r.complete && drawing->sixel() && (multiplexer == Multiplexer::none || tmuxOuter)) {
    AnswerReader sixel;
    ask(in, out,
        tmuxOuter ? tmuxPassthrough("\x1b[?2;1;0S") + tmuxPassthrough("\x1b[c")
                  : std::string(kSixelQuery),
        sixel, Clock::now() + timeout);
    r.leftover += sixel.takeLeftover();
    // The last round decides: a missing end to the size query makes the whole result incomplete,
    // though the earlier answers stay.
    r.complete = sixel.complete();
    // Without a size the fields keep their earlier values, and chooseGraphics applies its default
    // to a 0.
    if (sixel.answers().sixelMostWidth > 0) {
      drawing->sixelMostWidth = sixel.answers().sixelMostWidth;
      drawing->sixelMostHeight = sixel.answers().sixelMostHeight;
    }
  }
  return r;
}

TerminalSize terminalSize(int fd) {
  winsize size{};
  // Fails when the descriptor is no terminal; the default size is returned then.
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return TerminalSize{
      std::min<int>(size.ws_col, kMostCells), std::min<int>(size.ws_row, kMostCells),
      std::min<int>(size.ws_xpixel, kMostPixels), std::min<int>(size.ws_ypixel, kMostPixels)};
}

}  // namespace tavro
