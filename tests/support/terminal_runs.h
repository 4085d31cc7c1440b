// What the pseudo-terminal tests share about a run: the terminal it runs in (xterm-256color in
// UTF-8, the terminal backend chosen, the program's own pace) and what they read of it.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/terminal/pty_session.h"

namespace tavro::testing {

// A terminal of `columns` x `rows`; `reports`: the probe's report pipe on descriptor 3.
inline PtySession::Options terminalOptions(int columns = 80, int rows = 25, bool reports = false) {
  PtySession::Options o;
  o.columns = columns;
  o.rows = rows;
  o.reportChannel = reports;
  o.environment = {{"TERM", "xterm-256color"},
                   {"LANG", "C.UTF-8"},
                   {"LC_ALL", ""},
                   {"TAVRO_DISPLAY", "terminal"},
                   {"TAVRO_SPEED", ""}};
  return o;
}

// The process's state letter in /proc: T when stopped.
inline char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

// The whole lines of `text` (a report), without their line breaks.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    out.push_back(text.substr(start, end - start));
  }
  return out;
}

}  // namespace tavro::testing
