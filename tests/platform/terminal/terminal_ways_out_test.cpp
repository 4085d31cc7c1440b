// Ways out of the terminal and back into it, in a pseudo-terminal: the job control stops and
// `fg`, signals ignored by whoever started the program, the CPU time limit, and an ending signal
// while the terminal reads nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/terminal_runs.h"

namespace tavro {
namespace {

using testing::processState;
using testing::PtySession;
using testing::sameModes;
using testing::terminalOptions;
using namespace std::chrono_literals;

const std::string kProbe = TAVRO_BINARY_DIR "/terminal_probe";
const std::string kProgram = TAVRO_BINARY_DIR "/tavro";

const std::string kAlternateScreen = "\x1b[?1049h";
const std::string kMainScreen = "\x1b[?1049l";
const std::string kCursorHidden = "\x1b[?25l";
const std::string kCursorShown = "\x1b[?25h";
const std::string kClear = "\x1b[H\x1b[2J";

bool becomes(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The text of `out` outside its control sequences and strings: what a terminal would show as
// characters (the queries the program sends hold letters too).
std::string shownText(const std::string& out) {
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\x1b' || i + 1 >= out.size()) {
      text += out[i];
      continue;
    }
    const char kind = out[++i];
    if (kind == '[') {  // parameters, then a final byte
      while (i + 1 < out.size() && !(out[i + 1] >= 0x40 && out[i + 1] <= 0x7E)) ++i;
      ++i;
    } else if (kind == ']' || kind == 'P' || kind == '_') {  // up to BEL or ST
      while (i + 1 < out.size() && out[i + 1] != '\a' && out.compare(i + 1, 2, "\x1b\\") != 0) {
        ++i;
      }
      i += out[i + 1] == '\a' ? 1 : 2;
    } else if (kind == '(' || kind == ')') {
      ++i;
    }
  }
  return text;
}

bool rawWithoutEcho(const termios& t) {
  return (t.c_lflag & (ICANON | ECHO)) == 0;
}

struct StopCase {
  const char* name;
  int signal;
  bool givesBackWhileStopped;  // the program can act on it before it stops
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << "SIG" << c.name;
}

class TerminalStops : public ::testing::TestWithParam<StopCase> {};

// Stopped, with the terminal in the shell's cooked modes meanwhile, then continued as `fg` does:
// the program takes the terminal again (raw, no echo, alternate screen, cursor hidden), draws
// the picture again, and keys typed arrive as key presses.
TEST_P(TerminalStops, ContinuedTheProgramTakesTheTerminalAgainAndRedraws) {
  const StopCase& c = GetParam();
  PtySession::Options o = terminalOptions(80, 25, true);
  o.jobControl = true;
  PtySession s(kProbe, {"keys"}, o);
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.reportsContain("ready\n")) << s.output();
  ASSERT_TRUE(rawWithoutEcho(s.modesNow()));
  kill(s.pid(), c.signal);
  ASSERT_TRUE(becomes([&] { return processState(s.pid()) == 'T'; })) << processState(s.pid());
  s.readFor(100ms);
  if (c.givesBackWhileStopped) {
    EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
    EXPECT_GT(s.output().rfind(kMainScreen), s.output().rfind(kAlternateScreen));
    EXPECT_GT(s.output().rfind(kCursorShown), s.output().rfind(kCursorHidden));
  }
  // The shell gives the terminal its own modes while the job is stopped.
  s.setModes(s.startModes());
  const std::size_t continued = s.output().size();
  kill(s.pid(), SIGCONT);
  ASSERT_TRUE(s.readUntil([&] { return rawWithoutEcho(s.modesNow()); }, 5s))
      << "still cooked after SIGCONT";
  ASSERT_TRUE(s.readUntil([&] {
    const std::string after = s.output().substr(continued);
    return after.find(kAlternateScreen) != std::string::npos &&
           after.find(kCursorHidden) != std::string::npos &&
           after.find(kClear) != std::string::npos;
  })) << "not taken again and redrawn";
  s.send("p");
  EXPECT_TRUE(s.reportsContain("112 0\n"));
  s.send("x");
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
  // No p echoed onto the picture after the continue.
  EXPECT_EQ(shownText(s.output().substr(continued)).find('p'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    JobControl, TerminalStops,
    ::testing::Values(StopCase{"TSTP", SIGTSTP, true}, StopCase{"STOP", SIGSTOP, false},
                      StopCase{"TTIN", SIGTTIN, false}, StopCase{"TTOU", SIGTTOU, false}),
    [](const ::testing::TestParamInfo<StopCase>& p) { return std::string(p.param.name); });

// Started straight from a process outside its session (tmux, sh -c), the program's process group
// is orphaned and the kernel discards the stop of SIGTSTP: the terminal, given back for the stop,
// is taken again at once, and the program flies on in it.
TEST(TerminalOrphanedStop, SigtstpThatDoesNotStopTakesTheTerminalAgain) {
  PtySession s(kProbe, {"keys"}, terminalOptions(80, 25, true));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.reportsContain("ready\n")) << s.output();
  const std::size_t before = s.output().size();
  kill(s.pid(), SIGTSTP);
  // Given back for the stop, then taken again: the alternate screen entered after it was left.
  ASSERT_TRUE(s.readUntil([&] {
    const std::size_t left = s.output().find(kMainScreen, before);
    return left != std::string::npos &&
           s.output().find(kAlternateScreen, left) != std::string::npos &&
           rawWithoutEcho(s.modesNow());
  })) << "not taken again: "
      << ::testing::PrintToString(s.output().substr(before));
  EXPECT_NE(processState(s.pid()), 'T');
  s.send("p");
  EXPECT_TRUE(s.reportsContain("112 0\n"));
  s.send("x");
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
}

// Signals ignored by whoever started the program (nohup, a shell's background job) stay
// ignored: the program flies on, and x ends it as always.
TEST(TerminalIgnoredSignals, StayIgnored) {
  PtySession::Options o = terminalOptions(80, 25, true);
  o.ignoredSignals = {SIGHUP, SIGINT, SIGQUIT};
  PtySession s(kProbe, {"hover"}, o);
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.reportsContain("flying\n")) << s.output();
  for (int signal : o.ignoredSignals) kill(s.pid(), signal);
  s.readFor(300ms);
  ASSERT_TRUE(s.running()) << "ended by an ignored signal";
  s.send("x");
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
}

// At full speed under a CPU time limit the kernel ends the program with SIGXCPU: the terminal is
// given back first.
TEST(TerminalCpuLimit, SigxcpuGivesTheTerminalBack) {
  PtySession::Options o = terminalOptions(80, 25, false);
  o.environment.back() = {"TAVRO_SPEED", "max"};
  o.cpuSeconds = 1;
  PtySession s(kProgram, {}, o);
  ASSERT_TRUE(s.started());
  const std::optional<int> status = s.wait(20s);
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status)) << *status;
  EXPECT_EQ(WTERMSIG(*status), SIGXCPU);
  EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
  const std::string& out = s.output();
  EXPECT_GT(out.rfind(kMainScreen), out.rfind(kAlternateScreen));
  EXPECT_GT(out.rfind(kCursorShown), out.rfind(kCursorHidden));
}

// An ending signal while the terminal takes no output: the program's writes are stuck, yet it
// ends by the signal within a second, with the terminal's modes given back.
struct StuckCase {
  const char* name;
  bool suspended;  // output suspended (XOFF, as Ctrl+S does); else the terminal stopped reading
};

void PrintTo(const StuckCase& c, std::ostream* os) {
  *os << c.name;
}

class TerminalStuckOutput : public ::testing::TestWithParam<StuckCase> {};

TEST_P(TerminalStuckOutput, SigtermEndsWithinOneSecond) {
  const StuckCase& c = GetParam();
  PtySession s(kProgram, {}, terminalOptions(330, 105, false));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.outputContains(kAlternateScreen));
  if (c.suspended) s.suspendOutput();
  // The picture at this size is larger than what the terminal holds unread.
  // A second at least; on a loaded machine the program may take longer to get stuck.
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(becomes([&] {
    return processState(s.pid()) == 'S' && (c.suspended || s.unreadBytes() > 1000);
  })) << processState(s.pid())
      << ", " << s.unreadBytes() << " bytes unread";
  const auto sent = std::chrono::steady_clock::now();
  kill(s.pid(), SIGTERM);
  const std::optional<int> status = s.waitWithoutReading(3s);
  const auto took = std::chrono::steady_clock::now() - sent;
  if (c.suspended) s.resumeOutput();
  ASSERT_TRUE(status.has_value()) << "still running 3 s after SIGTERM";
  EXPECT_LT(took, 1s);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
  EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
}

INSTANTIATE_TEST_SUITE_P(Stuck, TerminalStuckOutput,
                         ::testing::Values(StuckCase{"NotReading", false},
                                           StuckCase{"Suspended", true}),
                         [](const ::testing::TestParamInfo<StuckCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace tavro
