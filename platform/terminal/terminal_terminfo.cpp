// term.h defines many short macros (columns, lines, tab...), so it stays in this file alone.
#include "platform/terminal/terminal_terminfo.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <string>

namespace tavro {
namespace {

// tigetstr reports failure in two ways: null for a string the terminal lacks, and -1 cast to a
// pointer for a name that is no string capability. Neither may be read as text.
bool hasString(const char* name) {
  const char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// Appends the string without its padding ($<5>, $<50/>): a terminal of today needs none, and a
// signal handler has no time to wait.
void appendUnpadded(std::string& out, const std::string& value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    // "ab$<5>c" becomes "abc": the index jumps to the '>' and the loop's increment steps past it.
    // A "$<" that is never closed is copied as it stands.
    if (value[i] == '$' && i + 1 < value.size() && value[i + 1] == '<') {
      const std::size_t end = value.find('>', i);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out += value[i];
  }
}

void appendCapability(std::string& out, const char* name) {
  if (hasString(name)) appendUnpadded(out, tigetstr(name));
}

// tiparm returns memory it will reuse, so the result is copied out at once. A capability with one
// parameter ignores `second`; a missing one gives an empty string.
std::string parameterised(const char* name, int first, int second = 0) {
  std::string out;
  if (!hasString(name)) return out;
  const char* value = tiparm(tigetstr(name), first, second);
  if (value != nullptr) appendUnpadded(out, value);
  return out;
}

}  // namespace

std::optional<TerminfoFacts> readTerminfo(int fd, std::string& problem) {
  int status = 0;
  // With a status pointer given, setupterm returns an error; with null it would print a message
  // and exit the process.
  if (setupterm(nullptr, fd, &status) != OK) {
    const char* type = std::getenv("TERM");
    problem = type == nullptr || *type == '\0'
                  ? std::string("TERM is not set")
                  : std::string("terminal type TERM=") + type + " is unknown to terminfo";
    return std::nullopt;
  }
  if (!hasString("cup")) {
    const char* type = std::getenv("TERM");
    problem = std::string("the terminal (TERM=") + (type ? type : "") + ") cannot place its cursor";
    del_curterm(cur_term);
    return std::nullopt;
  }
  TerminfoFacts facts;
  // CAN first: it ends an escape sequence that a signal may have cut in two.
  facts.giveBack = "\x18";
  appendCapability(facts.giveBack, "sgr0");
  appendCapability(facts.giveBack, "cnorm");
  appendCapability(facts.giveBack, "rmkx");
  // Both are required, since a screen entered without rmcup could not be left again.
  facts.alternateScreen = hasString("smcup") && hasString("rmcup");
  appendCapability(facts.giveBack, facts.alternateScreen ? "rmcup" : "clear");
  if (facts.alternateScreen) appendCapability(facts.takeAgain, "smcup");
  appendCapability(facts.takeAgain, "civis");
  // tigetflag gives -1 for a name that is no flag, hence the test for above 0.
  facts.heldWrap = tigetflag("am") > 0 && tigetflag("xenl") > 0;
  // The strings in `facts` are copies, so they outlive the terminal entry freed here.
  del_curterm(cur_term);
  return facts;
}

std::optional<CellCapabilities> readCellCapabilities() {
  // An absent xmc comes back negative, so only a real cookie width refuses.
  if (cur_term == nullptr || !hasString("cup") || tigetnum("xmc") > 0) return std::nullopt;
  CellCapabilities c;
  appendCapability(c.attributesOff, "sgr0");
  appendCapability(c.reverse, "rev");
  c.colours = hasString("setaf") && hasString("setab");
  return c;
}

// cup takes the row first. Its %i, where present, makes both 1-based: (0, 0) gives "\x1b[1;1H" on
// an ANSI terminal.
std::string cursorAddress(int row, int column) {
  return parameterised("cup", row, column);
}

std::string foregroundColour(int number) {
  return parameterised("setaf", number);
}

std::string backgroundColour(int number) {
  return parameterised("setab", number);
}

}  // namespace tavro
