// The cells a terminal shows of a picture drawn change by change are those of the same picture
// drawn whole: the probe draws random changes in a tmux pane of the test's own, the pane is read
// back with its colours (capture-pane -e), then the window is made smaller, which draws the
// picture anew at that size, and as large again, which draws it whole as it was; the pane must
// come back cell for cell. Half blocks, quadrants and sextants; 256, 8 and direct colours; no
// colours (reverse video); a locale that is not UTF-8 (coloured blanks).
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/processes.h"
#include "support/waiting.h"
#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::installed;
using testing::readFile;
using testing::TempDir;
using testing::waitFor;

struct CellTerminal {
  const char* name;
  const char* environment;  // set for the probe
  int columns, rows;
};

void PrintTo(const CellTerminal& c, std::ostream* os) {
  *os << c.name;
}

// What a captured pane shows, one line a row: each character with the colours that show, the
// background always, the foreground where the character is not a blank or reverse video makes
// it the background. tmux writes the attributes as they change (SGR), and which of two runs of
// blanks were erased and which written decides whether their unseen foreground is set.
std::string shown(const std::string& pane) {
  std::string out;
  std::string fg = "39";
  std::string bg = "49";
  bool reverse = false;
  for (std::size_t i = 0; i < pane.size();) {
    if (pane.compare(i, 2, "\x1b[") == 0) {
      const std::size_t end = pane.find('m', i);
      if (end == std::string::npos) break;
      std::vector<std::string> ps;
      std::istringstream fields(pane.substr(i + 2, end - i - 2));
      for (std::string p; std::getline(fields, p, ';');) ps.push_back(p);
      if (ps.empty()) ps.push_back("0");
      for (std::size_t k = 0; k < ps.size(); ++k) {
        const int n = std::atoi(ps[k].c_str());
        std::string colour = ps[k];
        if ((n == 38 || n == 48) && k + 1 < ps.size()) {
          const std::size_t more = ps[k + 1] == "5" ? 2 : 4;
          for (std::size_t m = 1; m <= more && k + 1 < ps.size(); ++m) colour += ";" + ps[++k];
        }
        if (n == 0) {
          fg = "39";
          bg = "49";
          reverse = false;
        } else if (n == 7 || n == 27) {
          reverse = n == 7;
        } else if ((n >= 30 && n <= 39) || (n >= 90 && n <= 97)) {
          fg = colour;
        } else if ((n >= 40 && n <= 49) || (n >= 100 && n <= 107)) {
          bg = colour;
        }
      }
      i = end + 1;
      continue;
    }
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(pane[i]);
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    const std::string c = pane.substr(i, length);
    i += length;
    if (c == "\n") {
      out += "\n";
      continue;
    }
    out += "[" + c + (c != " " || reverse ? " " + fg : "") + " " + bg + (reverse ? " r" : "") + "]";
  }
  return out;
}

class CellsInTmux : public ::testing::TestWithParam<CellTerminal> {};

TEST_P(CellsInTmux, ChangesDrawnOneByOneLeaveTheCellsOfTheWholePicture) {
  const CellTerminal& c = GetParam();
  if (!installed("tmux")) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  const std::string tmux = "tmux -L 'tavro-cells-" + std::to_string(getpid()) + "' ";
  struct ServerEnd {
    std::string command;
    ~ServerEnd() { std::system(command.c_str()); }
  } serverEnd{tmux + "kill-server >/dev/null 2>&1"};
  const std::string report = dir.file("report");
  const std::string script =
      dir.write("probe.sh", std::string("exec env TAVRO_TERMINAL_GRAPHICS=cells ") + c.environment +
                                " '" + TAVRO_BINARY_DIR + "/terminal_probe' scribble 150 3> '" +
                                report + "' 2> '" + dir.file("stderr") + "'\n");
  const std::string size = "-x " + std::to_string(c.columns) + " -y " + std::to_string(c.rows);
  ASSERT_EQ(
      std::system(
          (tmux + "-f /dev/null new-session -d " + size + " -s t 'sh \"" + script + "\"'").c_str()),
      0);
  ASSERT_TRUE(waitFor([&] { return readFile(report).find("ready") != std::string::npos; }))
      << readFile(dir.file("stderr"));

  const std::string pane = dir.file("pane");
  const auto capture = [&] {
    std::system((tmux + "capture-pane -p -e -t t > '" + pane + "'").c_str());
    return readFile(pane);
  };
  // The last picture is out once the pane stays as it is.
  std::string changed;
  ASSERT_TRUE(waitFor([&] {
    const std::string before = changed;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    changed = capture();
    return changed == before;
  }));
  const auto drawn = [](const std::string& text) {
    return text.find_first_not_of(" \n") != std::string::npos;
  };
  ASSERT_TRUE(drawn(changed)) << readFile(dir.file("stderr"));

  std::system((tmux + "resize-window -t t -x " + std::to_string(c.columns / 2) + " -y " +
               std::to_string(c.rows / 2))
                  .c_str());
  ASSERT_TRUE(waitFor([&] {
    const std::string now = capture();
    return now != changed && drawn(now);
  }));
  std::system((tmux + "resize-window -t t " + size).c_str());
  std::string whole;
  EXPECT_TRUE(waitFor([&] { return shown(whole = capture()) == shown(changed); }))
      << "drawn change by change:\n"
      << changed << "\ndrawn whole:\n"
      << whole;
}

const CellTerminal kCellTerminals[] = {
    {"quadrants256", "TERM=tmux-256color LC_ALL=C.UTF-8", 200, 60},
    {"quadrants8", "TERM=screen LC_ALL=C.UTF-8", 80, 25},
    {"sextantsDirect", "TERM=tmux-direct LC_ALL=C.UTF-8 VTE_VERSION=7000", 80, 25},
    {"sextants256", "TERM=tmux-256color LC_ALL=C.UTF-8 VTE_VERSION=7000", 100, 30},
    {"halfBlocks8", "TERM=linux LC_ALL=C.UTF-8", 80, 25},
    {"noColours", "TERM=vt100 LC_ALL=C.UTF-8", 120, 40},
    {"notUtf8", "TERM=tmux-256color LC_ALL=C", 80, 25},
};

INSTANTIATE_TEST_SUITE_P(Terminals, CellsInTmux, ::testing::ValuesIn(kCellTerminals),
                         [](const auto& terminal) { return std::string(terminal.param.name); });

}  // namespace
}  // namespace tavro
