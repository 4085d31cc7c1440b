// term.h defines many short macros (columns, lines, tab...), so it stays in this file alone.
#include "platform/terminal/terminal_terminfo.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace tavro {
namespace {

std::string* expanded = nullptr;  // tputs' output goes through a plain function

int appendChar(int c) {
  expanded->push_back(static_cast<char>(c));
  return c;
}

void appendCapability(std::string& out, const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  expanded = &out;
  tputs(value, 1, appendChar);
  expanded = nullptr;
}

}  // namespace

std::optional<TerminfoFacts> readTerminfo(int fd, std::string& problem) {
  int status = 0;
  if (setupterm(nullptr, fd, &status) != OK) {
    const char* type = std::getenv("TERM");
    problem = type == nullptr || *type == '\0'
                  ? std::string("TERM is not set")
                  : std::string("terminal type TERM=") + type + " is unknown to terminfo";
    return std::nullopt;
  }
  TerminfoFacts facts;
  // CAN first: it ends an escape sequence that a signal may have cut in two.
  facts.giveBack = "\x18";
  appendCapability(facts.giveBack, "sgr0");
  appendCapability(facts.giveBack, "cnorm");
  appendCapability(facts.giveBack, "rmkx");
  appendCapability(facts.giveBack, "rmcup");
  facts.heldWrap = tigetflag("am") > 0 && tigetflag("xenl") > 0;
  del_curterm(cur_term);
  return facts;
}

}  // namespace tavro
