#include "platform/terminal/terminal_platform.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/backend_start.h"
#include "platform/cp437.h"
#include "platform/terminal/terminal_colours.h"
#include "platform/terminal/terminal_restore.h"
#include "platform/terminal/terminal_terminfo.h"
#include "platform/timed_wait.h"
#include "platform/write_all.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace tavro {
namespace {

constexpr wchar_t kUpperHalfBlock = L'\u2580';

short pairOf(uint8_t upper, uint8_t lower) {
  return static_cast<short>(1 + upper * 4 + lower);
}

int terminalWidth() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace

struct TerminalPlatform::Curses {
  SCREEN* screen = nullptr;
  bool colour = false;  // else lit and dark cells only
  int colours = 0;      // ncurses' COLORS
};

bool TerminalPlatform::InputClock::sleepUnlessInput(std::chrono::nanoseconds duration) {
  owner_.inputQuiet_ = false;
  // Before the terminal is taken, keys are not read: whatever waits would end every wait. Once
  // the terminal has hung up (a program that ignores SIGHUP flies on), nothing more comes.
  if (!owner_.curses_ || hungUp_) {
    sleepFor(duration);
    return false;
  }
  if (duration.count() <= 0) return false;
  const std::chrono::nanoseconds start = now();
  pollfd p{STDIN_FILENO, POLLIN, 0};
  const int ready = pollFor(p, duration);
  // A signal cuts the wait short as it cuts a sleep: a resize is taken in at the picture.
  if (ready < 0) return false;
  owner_.inputQuiet_ = ready == 0;
  if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    hungUp_ = true;
    sleepFor(duration - (now() - start));
    return false;
  }
  return ready > 0;
}

TerminalPlatform::TerminalPlatform(const GlyphSet& glyphs, Options options)
    : PacedPlatform(glyphs, options.pace, std::make_unique<InputClock>(*this)) {
  if (!terminalReachable()) {
    throw PlatformStartError{"standard input and output are not a terminal"};
  }
  if (tcgetattr(STDIN_FILENO, &inputModes_) != 0 || tcgetattr(STDOUT_FILENO, &outputModes_) != 0) {
    throw PlatformStartError{std::string("cannot read the terminal's modes: ") +
                             std::strerror(errno)};
  }
  // Characters as the user's locale writes them; nothing else of the locale is taken.
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  input_ = TerminalInputReader(STDIN_FILENO, utf8_);
  // Text shown as the characters that the locale writes in one cell each.
  renderer_ = PictureRenderer(
      GlyphLookup(glyphs, [](char32_t c) { return wcwidth(static_cast<wchar_t>(c)) == 1; }));
  std::string problem;
  const std::optional<TerminfoFacts> facts = readTerminfo(STDOUT_FILENO, problem);
  if (!facts) throw PlatformStartError{problem};
  wrapsAtMargin_ = facts->heldWrap;
  alternateScreen_ = facts->alternateScreen;
  takeAgain_ = facts->takeAgain;
  terminal_restore::record(inputModes_, outputModes_, facts->giveBack);
  multiplexer_ = multiplexerFrom(std::getenv("TMUX"), std::getenv("STY"), std::getenv("TERM"));
  graphicsSetting_ = parseGraphicsSetting(std::getenv("TAVRO_TERMINAL_GRAPHICS"));
  if (!graphicsSetting_.valid) throw PlatformStartError{graphicsSetting_.problem};
  const RepeatSettingChoice repeat = parseRepeatSetting(std::getenv(kRepeatSettingName));
  if (!repeat.setting) throw PlatformStartError{repeat.problem};
  repeatKeys(*repeat.setting);
}

TerminalPlatform::~TerminalPlatform() {
  if (curses_) giveTerminalBack();
}

void TerminalPlatform::takeTerminal() {
  // Ours before ncurses starts, so that it installs none of its own for these signals.
  terminal_restore::installSignalHandlers();
  terminal_restore::arm();
  auto curses = std::make_unique<Curses>();
  curses->screen = newterm(nullptr, stdout, stdin);
  if (curses->screen == nullptr) {
    terminal_restore::restoreNow();
    endAfterFailure("the terminal cannot be set up for drawing");
  }
  // Keys are read from the terminal directly (TerminalInputReader), never through ncurses.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  curs_set(0);
  // Until its first endwin, ncurses writes out what it holds after every cursor movement, so a
  // picture would reach the terminal in several writes, each waking the terminal's reader. Once
  // left and taken again, a refresh is one write: the blank screen goes out and comes back
  // before anything is drawn on it.
  endwin();
  wrefresh(stdscr);
  if (has_colors() && start_color() == OK && COLORS >= 8 && COLOR_PAIRS >= 17) {
    curses->colour = true;
    curses->colours = COLORS;
  }
  cellWriter_.reset();
  if (const auto capabilities = readCellCapabilities()) {
    if (curses->colour ? capabilities->colours : !capabilities->reverse.empty()) {
      cellWriter_.emplace(*capabilities, curses->colour, utf8_, COLS);
    }
  }
  curses_ = std::move(curses);
  colours_.fill(0xFF);  // no pairs yet
  detectGraphics();
}

void TerminalPlatform::detectGraphics() {
  QueryResult q;
  if (graphicsSetting_.forced != GraphicsProtocol::cells) {
    wrefresh(stdscr);  // what ncurses holds goes out before the queries
    q = queryTerminal(STDIN_FILENO, STDOUT_FILENO, kAnswerTimeout, multiplexer_, askOuter_);
    // The terminal outside tmux is asked again only where its answers came through.
    if (q.outer) askOuter_ = q.outer->deviceAttributesSeen;
    keepTyped(q.leftover, !q.complete);
  }
  // The finest block characters the terminal draws itself, by its name outside tmux where known.
  const std::string_view version =
      q.outer && !q.outer->version.empty() ? q.outer->version : q.answers.version;
  symbols_ = cellSymbolsFor({utf8_, std::getenv("TERM"), std::getenv("TERM_PROGRAM"),
                             std::getenv("VTE_VERSION"), version});
  graphics_ = chooseGraphics(q.answers, terminalSize(STDOUT_FILENO), graphicsSetting_.forced,
                             multiplexer_, q.outer ? &*q.outer : nullptr);
  if (multiplexer_ == Multiplexer::none && q.answers.kittyKeyboard && !keyboardPushed_) {
    // Every key reported as an escape code, with its press, repeat and release.
    writeAll(STDOUT_FILENO, kKittyKeyboardPush.data(), kKittyKeyboardPush.size());
    keyboardPushed_ = true;
    terminal_restore::keyboardPushed(true);
  }
  if (pixels_) sendPixels(pixels_->remove());
  pixels_.reset();
  if (graphics_.protocol != GraphicsProtocol::cells) pixels_ = std::make_unique<PixelPicture>();
  relayout();
}

void TerminalPlatform::sendPixels(const std::string& out) {
  if (out.empty()) return;
  if (!graphics_.tmuxPassthrough) {
    writeAll(STDOUT_FILENO, out.data(), out.size());
    return;
  }
  const std::string wrapped = tmuxPassthrough(out);
  writeAll(STDOUT_FILENO, wrapped.data(), wrapped.size());
}

void TerminalPlatform::keepTyped(const std::string& bytes, bool answersMayFollow) {
  const auto now = std::chrono::steady_clock::now();
  // Answers that did not come in time may still come: whatever of them comes is no key.
  if (answersMayFollow) input_.expectLateAnswers(now);
  std::vector<KeyEvent> events;
  input_.take(bytes, events, now);
  deliver(events);
}

void TerminalPlatform::deliver(const std::vector<KeyEvent>& events) {
  // The one place where the terminal's key events meet the paced base. Where the terminal
  // reports releases (kitty's keyboard protocol), keys go down and up and the PC's repeat
  // replaces the terminal's, unless the host's is asked for; elsewhere every press the terminal
  // sends, its repeats among them, is a key press.
  for (const KeyEvent& e : events) {
    if (!keyboardPushed_) {
      if (e.kind == KeyEventKind::press || e.kind == KeyEventKind::repeat) keyQueue().push(e.key);
      continue;
    }
    switch (e.kind) {
      case KeyEventKind::press:
        keyDown(e.key);
        break;
      case KeyEventKind::repeat:
        if (hostRepeats()) keyQueue().push(e.key);
        break;
      case KeyEventKind::release:
        keyUp(e.key);
        break;
      case KeyEventKind::releaseAll:
        releaseAllKeys();
        break;
    }
  }
}

void TerminalPlatform::giveTerminalBack() {
  if (pixels_) {
    sendPixels(pixels_->remove());
    pixels_.reset();
  }
  if (keyboardPushed_) {
    writeAll(STDOUT_FILENO, kKittyKeyboardPop.data(), kKittyKeyboardPop.size());
    keyboardPushed_ = false;
    terminal_restore::keyboardPushed(false);
  }
  if (!alternateScreen_) {
    // The picture stands on the main screen: the return to the text mode clears it, all of it,
    // since ncurses may not know the cells written past it.
    clearok(curscr, TRUE);
    werase(stdscr);
    wrefresh(stdscr);
  }
  endwin();
  delscreen(curses_->screen);
  curses_.reset();
  tcsetattr(STDOUT_FILENO, TCSADRAIN, &outputModes_);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &inputModes_);
  terminal_restore::disarm();
  terminal_restore::removeSignalHandlers();
}

void TerminalPlatform::showText(std::string_view text) {
  std::string out;
  const int width = terminalWidth();
  if (wrapsAtMargin_ && width > 0) {
    // A line of blanks and a carriage return: the cursor is then at the start of a line, the
    // next one if it was not at a line's start already.
    out.assign(static_cast<std::size_t>(width), ' ');
    out += '\r';
  }
  out += cp437ToLocaleText(text);
  writeAll(STDOUT_FILENO, out.data(), out.size());
}

void TerminalPlatform::takeInChanges() {
  if (!curses_) return;
  if (terminal_restore::continued()) takeTerminalAgain();
  if (terminal_restore::resized()) terminalChanged();
}

void TerminalPlatform::readKeys() {
  const bool quiet = inputQuiet_;
  inputQuiet_ = false;
  takeInChanges();
  if (!curses_) return;
  std::vector<KeyEvent> events;
  const auto now = std::chrono::steady_clock::now();
  if (quiet) {
    input_.take({}, events, now);  // nothing came: only a sequence's rest may be overdue
  } else {
    input_.read(events, now);
  }
  deliver(events);
}

void TerminalPlatform::takeTerminalAgain() {
  // Continued after a stop: the shell has set its own modes meanwhile, and SIGTSTP gave the
  // terminal back before it stopped.
  reset_prog_mode();
  keyboardPushed_ = false;  // given back with the rest: pushed again once confirmed
  releaseAllKeys();         // what was held before the stop came up meanwhile
  writeAll(STDOUT_FILENO, takeAgain_.data(), takeAgain_.size());
  terminal_restore::arm();
  terminalChanged();
}

void TerminalPlatform::terminalChanged() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  detectGraphics();
}

void TerminalPlatform::relayout() {
  layout_ = layoutCells(COLS, LINES, symbols_, graphics_.cellWidth, graphics_.cellHeight);
  if (cellWriter_) cellWriter_->setColumns(COLS);
  onScreen_.assign(
      static_cast<std::size_t>(layout_.width) * static_cast<std::size_t>(layout_.cellRows()),
      PictureCell{});
  // The margins in the terminal's own colours, and every cell sent again.
  werase(stdscr);
  clearok(curscr, TRUE);
  fullRedraw_ = true;
  if (pixels_) {
    // ncurses clears the screen now and is then left alone: the picture is sent past it.
    wrefresh(stdscr);
    sendPixels(pixels_->remove());
    *pixels_ = PixelPicture(graphics_, COLS, LINES);
    writeAll(STDOUT_FILENO, kBlackScreen.data(), kBlackScreen.size());
  }
}

void TerminalPlatform::setColourPairs(const Frame& frame) {
  colours_ = frame.colours;
  for (std::size_t i = 0; i < lit_.size(); ++i) lit_[i] = isLightColour(frame.rgb[i]);
  if (!curses_->colour) return;
  std::array<int, 4> shown{};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    shown[i] = terminalColour(frame.colours[i], frame.rgb[i], curses_->colours);
  }
  for (uint8_t upper = 0; upper < 4; ++upper) {
    for (uint8_t lower = 0; lower < 4; ++lower) {
      // Extended: a direct-colour terminal's numbers do not fit a short.
      init_extended_pair(pairOf(upper, lower), shown[upper], shown[lower]);
    }
  }
  if (cellWriter_) cellWriter_->setColours(shown);
}

CellLook TerminalPlatform::lookOf(const PictureCell& cell) const {
  CellLook look;
  if (cell.character != 0) {
    // The ink as foreground on the paper; without colours the character stands out from the
    // paper as lit and dark cells show it.
    look.character = static_cast<wchar_t>(cell.character);
    look.ink = cell.upper;
    look.paper = cell.lower;
    look.reverse = !curses_->colour && lit_[cell.lower];
  } else if (layout_.symbols == CellSymbols::quadrants ||
             layout_.symbols == CellSymbols::sextants) {
    // The pattern in `upper` on `lower`; without colours the lit sub-pixels on the dark.
    uint8_t pattern = cell.pattern;
    if (curses_->colour) {
      look.ink = cell.upper;
      look.paper = cell.lower;
    } else {
      const uint8_t all = layout_.symbols == CellSymbols::sextants ? 63 : 15;
      pattern = static_cast<uint8_t>((lit_[cell.upper] ? pattern : 0) |
                                     (lit_[cell.lower] ? all & ~pattern : 0));
    }
    look.character =
        static_cast<wchar_t>(layout_.symbols == CellSymbols::sextants ? sextantCharacter(pattern)
                                                                      : quadrantCharacter(pattern));
  } else if (curses_->colour) {
    if (cell.upper != cell.lower) look.character = kUpperHalfBlock;
    look.ink = cell.upper;
    look.paper = cell.lower;
  } else {
    const bool upper = lit_[cell.upper];
    const bool lower = lit_[cell.lower];
    if (!utf8_) {
      look.character = upper || lower ? L'#' : L' ';
    } else if (upper && lower) {
      look.character = L'\u2588';
    } else if (upper) {
      look.character = kUpperHalfBlock;
    } else if (lower) {
      look.character = L'\u2584';
    }
  }
  return look;
}

void TerminalPlatform::drawCell(int row, int column, const PictureCell& cell) {
  const CellLook look = lookOf(cell);
  const wchar_t text[2] = {look.character, L'\0'};
  const short pair = curses_->colour ? pairOf(look.ink, look.paper) : 0;
  cchar_t c{};
  setcchar(&c, text, look.reverse ? A_REVERSE : A_NORMAL, pair, nullptr);
  mvwadd_wch(stdscr, row, column, &c);
}

bool TerminalPlatform::writesCells() const {
  // A terminal that wraps at once past the last column would scroll at the last cell.
  const bool lastCell =
      layout_.left + layout_.width == COLS && layout_.top + layout_.cellRows() == LINES;
  return cellWriter_ && (wrapsAtMargin_ || !lastCell);
}

void TerminalPlatform::showPicture(const VideoState& video) {
  // A resize before drawing; the keys wait for the poll after the refresh, which reads them.
  takeInChanges();
  if (!curses_) return;
  const Frame& frame = frames().take(video);
  if (pixels_) {
    sendPixels(pixels_->update(frame));
    return;
  }
  if (frame.colours != colours_) {
    setColourPairs(frame);
    // Cells keep their pairs, but the terminal must be told the new colours.
    clearok(curscr, TRUE);
    fullRedraw_ = true;
  }
  const bool changed = renderer_.render(frame, layout_, cells_);
  if (!changed && !fullRedraw_) return;
  // A whole picture goes through ncurses, which then knows every cell; the changes after it
  // are written past it where the terminal allows.
  const bool direct = !fullRedraw_ && writesCells();
  for (int r = 0; r < layout_.cellRows(); ++r) {
    const CellSpan span = fullRedraw_ ? CellSpan{0, layout_.width} : renderer_.redone(r);
    for (int x = span.first; x < span.end; ++x) {
      const auto i = static_cast<std::size_t>(r * layout_.width + x);
      if (!fullRedraw_ && cells_[i] == onScreen_[i]) continue;
      if (direct) {
        cellWriter_->cell(layout_.top + r, layout_.left + x, lookOf(cells_[i]));
      } else {
        drawCell(layout_.top + r, layout_.left + x, cells_[i]);
      }
      onScreen_[i] = cells_[i];
    }
  }
  fullRedraw_ = false;
  if (!direct) {
    wrefresh(stdscr);
    return;
  }
  const std::string_view out = cellWriter_->take();
  if (!out.empty()) writeAll(STDOUT_FILENO, out.data(), out.size());
}

}  // namespace tavro
