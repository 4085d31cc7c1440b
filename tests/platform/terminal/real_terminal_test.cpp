// The program in real terminals that draw pixels, under Xvfb: xterm as a VT340 (sixel) and
// kitty (its graphics protocol). Each test starts the X server (on a display it finds free) and
// the terminal, and ends them by their process ids; the program runs in the terminal, and the
// screenshots (import) must show the title picture scaled nearest at 80 x 25 cells and at another
// size, then the helicopter moved by typed keys (xdotool); x ends the program with the terminal's
// modes (stty -a) as before. Skipped only where one of the programs is not installed.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/processes.h"
#include "support/xvfb.h"
#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::Child;
using testing::installed;
using testing::readFile;
using testing::readPngRgb;
using testing::TempDir;
using testing::waitFor;
using namespace std::chrono_literals;

// The terminal's window, by its process id; empty when none showed within 20 s.
std::string windowOf(const Child& terminal, const std::string& env, const TempDir& dir) {
  std::string window;
  waitFor(
      [&] {
        const std::string out = dir.file("window");
        std::system((env + "xdotool search --onlyvisible --pid " + std::to_string(terminal.pid()) +
                     " > '" + out + "' 2>/dev/null")
                        .c_str());
        window = readFile(out);
        window = window.substr(0, window.find('\n'));
        return !window.empty();
      },
      20s);
  return window;
}

struct Shot {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

// A binary PPM (P6, maxval 255) as import writes it.
Shot readPpm(const std::string& path) {
  const std::string data = readFile(path);
  Shot s;
  int maxval = 0;
  int consumed = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &s.width, &s.height, &maxval, &consumed) != 3 ||
      maxval != 255) {
    return {};
  }
  const std::size_t start = static_cast<std::size_t>(consumed) + 1;
  const std::size_t count = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
  if (data.size() < start + 3 * count) return {};
  s.rgb.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + start + 3 * i);
    s.rgb[i] = static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  }
  return s;
}

bool withinLevels(uint32_t a, uint32_t b, int levels) {
  for (const int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
    if (d < -levels || d > levels) return false;
  }
  return true;
}

// How the screenshot shows the reference picture: the rectangle around everything not black is
// the picture (its background is red, the margins black); each of its pixels against the
// reference's pixel under its centre.
struct Match {
  int left = 0, top = 0, width = 0, height = 0;
  long wrong = -1;  // pixels; -1: no picture found
  std::string firstWrong;
};

Match match(const Shot& shot, const std::vector<uint32_t>& reference, int levels) {
  Match m;
  int left = shot.width, top = shot.height, right = -1, bottom = -1;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.at(x, y) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return m;
  m.left = left;
  m.top = top;
  m.width = right - left + 1;
  m.height = bottom - top + 1;
  m.wrong = 0;
  // The source pixel under a shown pixel's centre; where the centre falls exactly on the edge
  // between two (a tie), a terminal that scales on the graphics card may take either.
  const auto sources = [](int at, int shown, int size) {
    const long long twice = (2LL * at + 1) * size;
    const int s = static_cast<int>(twice / (2LL * shown));
    return std::pair<int, int>{s, twice % (2LL * shown) == 0 && s > 0 ? s - 1 : s};
  };
  for (int y = 0; y < m.height; ++y) {
    const auto [sy, syTie] = sources(y, m.height, 200);
    for (int x = 0; x < m.width; ++x) {
      const auto [sx, sxTie] = sources(x, m.width, 320);
      const uint32_t got = shot.at(left + x, top + y);
      bool same = false;
      for (const int ty : {sy, syTie}) {
        for (const int tx : {sx, sxTie}) {
          same =
              same || withinLevels(got, reference[static_cast<std::size_t>(ty * 320 + tx)], levels);
        }
      }
      if (!same) {
        if (m.wrong++ == 0) {
          char text[96];
          std::snprintf(text, sizeof text, "(%d,%d) shows %06X, not %06X", x, y, got,
                        reference[static_cast<std::size_t>(sy * 320 + sx)]);
          m.firstWrong = text;
        }
      }
    }
  }
  return m;
}

std::string describe(const Match& m) {
  if (m.wrong < 0) return "no picture on the screen";
  return std::to_string(m.width) + "x" + std::to_string(m.height) + " at " +
         std::to_string(m.left) + "," + std::to_string(m.top) + ": " + std::to_string(m.wrong) +
         " pixels wrong" + (m.wrong > 0 ? ", the first " + m.firstWrong : "");
}

struct TerminalKind {
  const char* name;
  std::string program;
  int levels;  // the colour levels a channel may be off by
  std::vector<std::string> (*command)(const std::string& script);
};

std::vector<std::string> xtermCommand(const std::string& script) {
  return {"xterm",
          "-ti",
          "vt340",
          "-xrm",
          "XTerm*numColorRegisters: 256",
          "-xrm",
          "XTerm*maxGraphicSize: 2000x2000",
          "-fa",
          "DejaVu Sans Mono",
          "-fs",
          "10",
          "-bg",
          "black",
          "-fg",
          "white",
          "-geometry",
          "80x25+0+0",
          "-e",
          "sh",
          script};
}

std::vector<std::string> kittyCommand(const std::string& script) {
  return {"kitty",
          "--config",
          "NONE",
          "-o",
          "initial_window_width=80c",
          "-o",
          "initial_window_height=25c",
          "-o",
          "remember_window_size=no",
          "-o",
          "font_family=DejaVu Sans Mono",
          "sh",
          script};
}

void PrintTo(const TerminalKind& k, std::ostream* os) {
  *os << k.name;
}

class RealTerminal : public ::testing::TestWithParam<TerminalKind> {};

TEST_P(RealTerminal, ShowsTheExactPictureAtAnySizeFliesAndEndsWithX) {
  const TerminalKind& kind = GetParam();
  for (const std::string& program :
       {std::string("Xvfb"), kind.program, std::string("import"), std::string("xdotool")}) {
    if (!installed(program)) GTEST_SKIP() << program << " is not installed";
  }
  TempDir dir;
  // The title picture with the hovering helicopter, before and after three steps right.
  std::string keys = "10 p\n20 p\n30 p\n";
  ASSERT_EQ(testing::runTool("tavro-replay",
                             "--passes 200 --png-end '" + dir.file("title.png") + "'", dir)
                .status,
            0);
  ASSERT_EQ(testing::runTool("tavro-replay",
                             "--keys '" + dir.write("keys.txt", keys) +
                                 "' --passes 200 --png-end '" + dir.file("moved.png") + "'",
                             dir)
                .status,
            0);
  const std::vector<uint32_t> title = readPngRgb(dir.file("title.png"));
  const std::vector<uint32_t> moved = readPngRgb(dir.file("moved.png"));
  ASSERT_EQ(title.size(), 320u * 200u);
  ASSERT_NE(title, moved);

  // A black root (-br): the picture is what is not black.
  const testing::Xvfb x(dir, {"-br"});
  ASSERT_TRUE(x.started()) << x.log();
  const std::string& display = x.display();
  const std::string env = "DISPLAY=" + display + " ";

  const std::string script = dir.write(
      "run.sh", "stty -a > '" + dir.file("before") + "'\n" +
                    "TAVRO_DISPLAY=terminal TAVRO_SPEED= '" + TAVRO_BINARY_DIR + "/tavro' 2> '" +
                    dir.file("stderr") + "'\n" + "echo $? > '" + dir.file("status.part") + "'\n" +
                    "stty -a > '" + dir.file("after") + "'\n" + "mv '" + dir.file("status.part") +
                    "' '" + dir.file("status") + "'\n" + "exec sleep 600\n");
  Child terminal(kind.command(script),
                 {{"DISPLAY", display}, {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"LC_ALL", "C.UTF-8"}},
                 dir.file("terminal.log"), dir.file("terminal.log"),
                 Child::Options{.ownGroup = true});
  const std::string window = windowOf(terminal, env, dir);
  ASSERT_FALSE(window.empty()) << readFile(dir.file("terminal.log"));

  // Screenshots until the picture is there, at least `leastWidth` pixels wide, and, the
  // helicopter's rotors turning, one shows the frame of the reference; at most 60 s: under the
  // sanitizers on two busy cores, 20 s have gone by with only the rotor's other frame seen.
  // `best` is the nearest match seen.
  const auto showing = [&](const std::vector<uint32_t>& reference, Match& best,
                           int leastWidth = 0) {
    best = Match{};
    return waitFor(
        [&] {
          const std::string shot = dir.file("shot.ppm");
          std::system((env + "import -window root -depth 8 '" + shot + "'").c_str());
          const Match m = match(readPpm(shot), reference, kind.levels);
          const bool wide = m.width >= leastWidth;
          if (best.wrong < 0 || (m.wrong >= 0 && wide && m.wrong < best.wrong) ||
              (wide && best.width < leastWidth)) {
            best = m;
          }
          return m.wrong == 0 && wide;
        },
        60s);
  };

  Match small;
  ASSERT_TRUE(showing(title, small))
      << "80x25: " << describe(small) << "; " << readFile(dir.file("stderr"));
  // Above the last row of 25, as large as 4:3 allows.
  EXPECT_NEAR(small.width * 3, small.height * 4, small.width / 20) << describe(small);

  // Another size: the window made larger; the picture follows.
  std::system((env + "xdotool windowsize " + window + " 1200 800").c_str());
  Match large;
  ASSERT_TRUE(showing(title, large, small.width * 3 / 2)) << "larger: " << describe(large);

  // Typed keys move the helicopter.
  std::system((env + "xdotool mousemove 600 400 windowfocus --sync " + window).c_str());
  for (int i = 0; i < 3; ++i) {
    std::system((env + "xdotool key --delay 50 p").c_str());
  }
  Match flown;
  EXPECT_TRUE(showing(moved, flown)) << "after the keys: " << describe(flown);

  std::system((env + "xdotool key x").c_str());
  ASSERT_TRUE(waitFor([&] { return ::access(dir.file("status").c_str(), F_OK) == 0; }, 10s))
      << "the program did not end";
  EXPECT_EQ(readFile(dir.file("status")), "0\n") << readFile(dir.file("stderr"));
  // The modes as before; the size is the window's.
  const auto modes = [](const std::string& stty) { return stty.substr(stty.find("line =")); };
  EXPECT_EQ(modes(readFile(dir.file("after"))), modes(readFile(dir.file("before"))));
  EXPECT_FALSE(readFile(dir.file("before")).empty());
  // Every query one the terminal parses, at the start and at the resize (kitty logs those it
  // cannot on its standard error).
  EXPECT_EQ(readFile(dir.file("terminal.log")).find("PARSE ERROR"), std::string::npos)
      << readFile(dir.file("terminal.log"));
}

INSTANTIATE_TEST_SUITE_P(Terminals, RealTerminal,
                         ::testing::Values(TerminalKind{"xterm", "xterm", 1, xtermCommand},
                                           TerminalKind{"kitty", "kitty", 0, kittyCommand}),
                         [](const ::testing::TestParamInfo<TerminalKind>& p) {
                           return std::string(p.param.name);
                         });

// The program in tmux 3.3a inside xterm and inside kitty: nothing it sends becomes the pane's
// title, no query is one the terminal cannot parse, and x ends it. With tmux's passthrough off it
// draws in text cells; with it on, the terminal outside confirms its protocol through it, and
// the picture drawn through it is the exact one.
struct TmuxCase {
  TerminalKind kind;
  bool passthrough;
};

void PrintTo(const TmuxCase& c, std::ostream* os) {
  *os << c.kind.name << (c.passthrough ? " passthrough" : "");
}

class RealTerminalTmux : public ::testing::TestWithParam<TmuxCase> {};

TEST_P(RealTerminalTmux, LeavesThePaneTitleAsItWasFliesAndEndsWithX) {
  const TmuxCase& c = GetParam();
  for (const std::string& program : {std::string("Xvfb"), c.kind.program, std::string("tmux"),
                                     std::string("import"), std::string("xdotool")}) {
    if (!installed(program)) GTEST_SKIP() << program << " is not installed";
  }
  TempDir dir;
  ASSERT_EQ(testing::runTool("tavro-replay",
                             "--passes 200 --png-end '" + dir.file("title.png") + "'", dir)
                .status,
            0);
  const std::vector<uint32_t> title = readPngRgb(dir.file("title.png"));
  ASSERT_EQ(title.size(), 320u * 200u);

  const testing::Xvfb x(dir, {"-br"});
  ASSERT_TRUE(x.started()) << x.log();
  const std::string& display = x.display();
  const std::string env = "DISPLAY=" + display + " ";

  // A tmux server of the test's own (its own socket), ended by its own command.
  const std::string socket = "tavro-test-" + std::to_string(getpid()) + "-" + c.kind.name +
                             (c.passthrough ? "-on" : "-off");
  const std::string tmux = "tmux -L '" + socket + "' ";
  struct ServerEnd {
    std::string command;
    ~ServerEnd() { std::system(command.c_str()); }
  } serverEnd{tmux + "kill-server >/dev/null 2>&1"};
  const std::string conf = dir.write(
      "tmux.conf", c.passthrough ? "set -g allow-passthrough on\nset -g status off\n" : "");
  const std::string title0 = dir.file("title-before");
  const std::string inner = dir.write(
      "inner.sh",
      "tmux display -p '#{pane_title}' > '" + title0 + ".part'\n" + "mv '" + title0 + ".part' '" +
          title0 + "'\n" + "TAVRO_DISPLAY=terminal TAVRO_SPEED= '" + TAVRO_BINARY_DIR +
          "/tavro' 2> '" + dir.file("stderr") + "'\n" + "echo $? > '" + dir.file("status.part") +
          "'\n" + "tmux display -p '#{pane_title}' > '" + dir.file("title-after") + "'\n" + "mv '" +
          dir.file("status.part") + "' '" + dir.file("status") + "'\n" + "exec sleep 600\n");
  const std::string outer = dir.write(
      "outer.sh", "exec " + tmux + "-f '" + conf + "' new-session -s t 'sh \"" + inner + "\"'\n");
  Child terminal(c.kind.command(outer),
                 {{"DISPLAY", display}, {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"LC_ALL", "C.UTF-8"}},
                 dir.file("terminal.log"), dir.file("terminal.log"),
                 Child::Options{.ownGroup = true});
  ASSERT_TRUE(waitFor([&] { return ::access(title0.c_str(), F_OK) == 0; }, 20s))
      << readFile(dir.file("terminal.log"));
  const std::string before = readFile(title0);
  ASSERT_FALSE(before.empty());

  const std::string window = windowOf(terminal, env, dir);
  ASSERT_FALSE(window.empty());
  if (c.passthrough) {
    // The exact picture, drawn through the passthrough by the terminal outside (tmux's status
    // line is off: the picture is all that is not black).
    Match best;
    ASSERT_TRUE(waitFor(
        [&] {
          const std::string shot = dir.file("shot.ppm");
          std::system((env + "import -window root -depth 8 '" + shot + "'").c_str());
          const Match m = match(readPpm(shot), title, c.kind.levels);
          if (best.wrong < 0 || (m.wrong >= 0 && m.wrong < best.wrong)) best = m;
          return m.wrong == 0;
        },
        60s))
        << describe(best) << "; " << readFile(dir.file("stderr"));
  } else {
    // Text cells: half blocks in the pane.
    const std::string pane = dir.file("pane");
    ASSERT_TRUE(waitFor(
        [&] {
          std::system((tmux + "capture-pane -p -t t > '" + pane + "'").c_str());
          return readFile(pane).find("\u2580") != std::string::npos;
        },
        20s))
        << readFile(pane) << readFile(dir.file("stderr"));
  }
  std::system((env + "xdotool mousemove 600 400 windowfocus --sync " + window).c_str());
  for (int i = 0; i < 3; ++i) std::system((env + "xdotool key --delay 50 p").c_str());
  std::system((env + "xdotool key x").c_str());
  ASSERT_TRUE(waitFor([&] { return ::access(dir.file("status").c_str(), F_OK) == 0; }, 10s))
      << "the program did not end";
  EXPECT_EQ(readFile(dir.file("status")), "0\n") << readFile(dir.file("stderr"));
  EXPECT_EQ(readFile(dir.file("title-after")), before);
  std::system((tmux + "display -p -t t '#{pane_title}' > '" + dir.file("title-now") + "'").c_str());
  EXPECT_EQ(readFile(dir.file("title-now")), before);
  EXPECT_EQ(readFile(dir.file("terminal.log")).find("PARSE ERROR"), std::string::npos)
      << readFile(dir.file("terminal.log"));
}

INSTANTIATE_TEST_SUITE_P(Terminals, RealTerminalTmux,
                         ::testing::Values(TmuxCase{{"xterm", "xterm", 1, xtermCommand}, false},
                                           TmuxCase{{"kitty", "kitty", 0, kittyCommand}, false},
                                           TmuxCase{{"xterm", "xterm", 1, xtermCommand}, true},
                                           TmuxCase{{"kitty", "kitty", 0, kittyCommand}, true}),
                         [](const ::testing::TestParamInfo<TmuxCase>& p) {
                           return std::string(p.param.kind.name) +
                                  (p.param.passthrough ? "Passthrough" : "");
                         });

// A key held in kitty, whose keyboard protocol reports presses, repeats and releases: p held
// for 2 s (xdotool keydown, keyup) types 2 + 1500 / 91.7 times at the PC's rate (the press, the
// repeat at 500 ms and those after it), the terminal's own repeats dropped; with
// TAVRO_REPEAT=host, as often as X repeats it (xset's delay and rate).
TEST(RealTerminalKitty, AHeldKeyRepeatsAtThePcsRateOrTheHosts) {
  for (const std::string& program :
       {std::string("Xvfb"), std::string("kitty"), std::string("xdotool"), std::string("xset")}) {
    if (!installed(program)) GTEST_SKIP() << program << " is not installed";
  }
  for (const bool host : {false, true}) {
    TempDir dir;
    const testing::Xvfb x(dir);
    ASSERT_TRUE(x.started()) << x.log();
    const std::string& display = x.display();
    const std::string env = "DISPLAY=" + display + " ";
    // X's repeat, as the server has it.
    ASSERT_EQ(std::system((env + "xset q > '" + dir.file("xset") + "'").c_str()), 0);
    int delay = 0, rate = 0;
    const std::string xset = readFile(dir.file("xset"));
    const std::size_t at = xset.find("auto repeat delay:");
    ASSERT_NE(at, std::string::npos) << xset;
    ASSERT_EQ(
        std::sscanf(xset.c_str() + at, "auto repeat delay: %d repeat rate: %d", &delay, &rate), 2)
        << xset;
    ASSERT_GT(rate, 0);
    const std::string script =
        dir.write("run.sh", std::string("TAVRO_REPEAT=") + (host ? "host" : "pc") +
                                " TAVRO_DISPLAY=terminal '" + TAVRO_BINARY_DIR +
                                "/terminal_probe' keys 3> '" + dir.file("reports") + "' 2> '" +
                                dir.file("stderr") + "'\n" + "echo $? > '" + dir.file("status") +
                                "'\n" + "exec sleep 600\n");
    Child terminal(kittyCommand(script),
                   {{"DISPLAY", display}, {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"LC_ALL", "C.UTF-8"}},
                   dir.file("terminal.log"), dir.file("terminal.log"),
                   Child::Options{.ownGroup = true});
    const std::string window = windowOf(terminal, env, dir);
    ASSERT_FALSE(window.empty()) << readFile(dir.file("terminal.log"));
    ASSERT_TRUE(waitFor(
        [&] { return readFile(dir.file("reports")).find("ready\n") != std::string::npos; }, 20s))
        << readFile(dir.file("stderr"));
    std::system((env + "xdotool mousemove 300 200 windowfocus --sync " + window).c_str());
    std::system((env + "xdotool keydown p sleep 2 keyup p").c_str());
    std::this_thread::sleep_for(500ms);
    std::system((env + "xdotool key x").c_str());
    ASSERT_TRUE(waitFor([&] { return ::access(dir.file("status").c_str(), F_OK) == 0; }, 10s))
        << "the probe did not end";
    EXPECT_EQ(readFile(dir.file("status")), "0\n") << readFile(dir.file("stderr"));
    const std::string reports = readFile(dir.file("reports"));
    int presses = 0;
    for (std::size_t p = reports.find("112 0\n"); p != std::string::npos;
         p = reports.find("112 0\n", p + 1)) {
      ++presses;
    }
    // The press, the first repeat after the delay, and one each interval after it until the
    // release 2 s after the press.
    const int expected = host ? 2 + (2000 - delay) * rate / 1000 : 2 + 1500 * 109 / 10000;
    EXPECT_NEAR(presses, expected, host ? 2 : 1)
        << (host ? "host" : "pc") << ": X's delay " << delay << " ms, rate " << rate;
    std::printf("%s repeat: p held 2 s typed %d times (expected %d)\n", host ? "host" : "pc",
                presses, expected);
  }
}

}  // namespace
}  // namespace tavro
