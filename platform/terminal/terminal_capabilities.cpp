#include "platform/terminal/terminal_capabilities.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <strings.h>
#include <cerrno>
#include <cstring>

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

TerminalGraphics chooseGraphics(const TerminalAnswers& answers, const TerminalSize& window,
                                std::optional<GraphicsProtocol> forced) {
  TerminalGraphics g;
  g.synchronizedOutput = answers.synchronizedOutput;
  g.kittyFrameEdits = strncasecmp(answers.version.c_str(), "konsole", 7) != 0;
  if (answers.cellWidth > 0 && answers.cellHeight > 0) {
    g.cellWidth = answers.cellWidth;
    g.cellHeight = answers.cellHeight;
  } else if (answers.areaWidth > 0 && answers.areaHeight > 0 && window.columns > 0 &&
             window.rows > 0) {
    g.cellWidth = answers.areaWidth / window.columns;
    g.cellHeight = answers.areaHeight / window.rows;
  } else if (window.width > 0 && window.height > 0 && window.columns > 0 && window.rows > 0) {
    g.cellWidth = window.width / window.columns;
    g.cellHeight = window.height / window.rows;
  }
  const bool cellKnown = g.cellWidth > 0 && g.cellHeight > 0;
  if (forced) {
    g.protocol = *forced;
  } else if (answers.kittyGraphics && g.kittyFrameEdits) {
    g.protocol = GraphicsProtocol::kitty;
  } else if (answers.sixel() && cellKnown) {
    g.protocol = GraphicsProtocol::sixel;
  } else if (answers.kittyGraphics) {
    g.protocol = GraphicsProtocol::kitty;
  }
  if (!cellKnown) {
    // Only the shape matters to kitty; a forced sixel is drawn at this guess.
    g.cellWidth = 10;
    g.cellHeight = 20;
  }
  if (g.protocol == GraphicsProtocol::sixel) {
    g.mostWidth = answers.sixelMostWidth > 0 ? answers.sixelMostWidth : kDefaultSixelMost;
    g.mostHeight = answers.sixelMostHeight > 0 ? answers.sixelMostHeight : kDefaultSixelMost;
  }
  return g;
}

namespace {

void writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

TerminalAnswers queryTerminal(int in, int out, std::chrono::milliseconds timeout,
                              std::string& leftover) {
  using Clock = std::chrono::steady_clock;
  writeAll(out, kQueryBurst);
  AnswerReader reader;
  const Clock::time_point end = Clock::now() + timeout;
  while (!reader.complete()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    pollfd p{in, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p.revents & POLLIN) == 0) break;
    char buffer[512];
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  leftover = reader.takeLeftover();
  return reader.answers();
}

TerminalSize terminalSize(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return TerminalSize{size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

}  // namespace tavro
