// An X server of the test's own: Xvfb on a display that the server itself finds free
// (-displayfd), so that tests that run at the same time, or other servers on the machine, can
// never be handed the same display. It never resets (-noreset): a server that resets when its
// last client leaves (one of the test's xdotool or xwd runs) closes every connection still being
// set up, and the program or terminal starting just then finds no display.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/processes.h"
#include "tools/tool_runner.h"

namespace tavro::testing {

class Xvfb {
 public:
  // `extra`: more of the server's options, such as -br (a black root window).
  explicit Xvfb(const TempDir& dir, const std::vector<std::string>& extra = {})
      : log_(dir.file("xvfb.log")) {
    const std::string out = dir.file("xvfb.out");
    std::vector<std::string> argv = {"Xvfb",         "-displayfd", "1",   "-screen", "0",
                                     "1920x1080x24", "-nolisten",  "tcp", "-noreset"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    server_.emplace(argv, ChildEnvironment{}, out, log_);
    // The server writes its display number and a line break once it takes connections.
    waitFor([&] {
      const std::string number = readFile(out);
      if (number.empty() || number.back() != '\n') return !server_->running();
      display_ = ":" + number.substr(0, number.size() - 1);
      return true;
    });
    if (display_.empty()) server_.reset();
  }

  bool started() const { return !display_.empty(); }
  const std::string& display() const { return display_; }
  // What the server said, for a test that reports why it did not start.
  std::string log() const { return readFile(log_); }

 private:
  std::string log_;
  std::optional<Child> server_;
  std::string display_;
};

}  // namespace tavro::testing
