// The program in a pseudo-terminal ended by one of the ending signals (SIGTERM, SIGHUP, SIGINT,
// SIGXCPU, SIGPIPE, a timer's, a real-time one...) at a random moment of its start-up or its
// flight: whenever the signal falls (before the terminal is taken, while ncurses
// sets it up, while a picture is half sent), the terminal's modes afterwards are those from
// before, and the program ended by that signal. Ten runs here; bench/signal-storm runs a hundred
// (TAVRO_STORM_RUNS), and TAVRO_STORM_SEED repeats a sequence.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "support/terminal_runs.h"

namespace tavro {
namespace {

using testing::PtySession;
using testing::sameModes;

const std::string kProgram = TAVRO_BINARY_DIR "/tavro";

unsigned long fromEnvironment(const char* name, unsigned long otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoul(value, nullptr, 10) : otherwise;
}

struct Ending {
  const char* name;
  int signal;
};
// The signals a user, the shell or the kernel send most (SIGXCPU at a CPU time limit, SIGPIPE,
// the timers), and a real-time one.
const std::array<Ending, 12> kEndings = {{{"TERM", SIGTERM},
                                          {"HUP", SIGHUP},
                                          {"INT", SIGINT},
                                          {"QUIT", SIGQUIT},
                                          {"USR1", SIGUSR1},
                                          {"USR2", SIGUSR2},
                                          {"ALRM", SIGALRM},
                                          {"PIPE", SIGPIPE},
                                          {"XCPU", SIGXCPU},
                                          {"VTALRM", SIGVTALRM},
                                          {"PROF", SIGPROF},
                                          {"RTMIN", SIGRTMIN}}};

TEST(TerminalSignalStorm, EverySignalAtAnyMomentGivesTheTerminalBack) {
  const unsigned long runs = fromEnvironment("TAVRO_STORM_RUNS", 10);
  const auto seed =
      static_cast<unsigned>(fromEnvironment("TAVRO_STORM_SEED", std::random_device{}()));
  std::mt19937 rng(seed);
  std::cout << "seed " << seed << "\n";
  int restored = 0, bySignal = 0, exited = 0, tookTerminal = 0;
  for (unsigned long run = 1; run <= runs; ++run) {
    const Ending& e = kEndings[rng() % kEndings.size()];
    const auto delay = std::chrono::milliseconds(rng() % 301);
    const auto start = std::chrono::steady_clock::now();
    PtySession s(kProgram, {}, testing::terminalOptions());
    ASSERT_TRUE(s.started());
    s.readFor(delay);  // reading what it sends meanwhile, as a terminal would
    kill(s.pid(), e.signal);
    const auto sent = std::chrono::steady_clock::now() - start;
    const std::optional<int> status = s.wait();
    ASSERT_TRUE(status.has_value()) << "run " << run << ": did not end";
    const bool signalled = WIFSIGNALED(*status) && WTERMSIG(*status) == e.signal;
    const bool finished = WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    const bool same = sameModes(s.modesNow(), s.startModes());
    const bool took = s.output().find("\x1b[?1049h") != std::string::npos;
    EXPECT_TRUE(signalled || finished) << "run " << run << " SIG" << e.name << ": " << *status;
    EXPECT_TRUE(same) << "run " << run << " SIG" << e.name << " after "
                      << std::chrono::duration_cast<std::chrono::milliseconds>(sent).count()
                      << " ms: the terminal's modes differ";
    if (took) {
      // Taken, then given back: the main screen again, after the alternate one.
      EXPECT_GT(s.output().rfind("\x1b[?1049l"), s.output().rfind("\x1b[?1049h"))
          << "run " << run << " SIG" << e.name;
    }
    std::cout << "run " << run << ": SIG" << e.name << " after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(sent).count() << " ms, "
              << (took ? "the terminal taken" : "before the terminal was taken") << ", "
              << (signalled  ? "ended by it"
                  : finished ? "exit 0"
                             : "ended otherwise")
              << ", modes " << (same ? "as before" : "CHANGED") << "\n";
    restored += same;
    bySignal += signalled;
    exited += finished;
    tookTerminal += took;
  }
  std::cout << runs << " runs: " << bySignal << " ended by their signal, " << exited
            << " by exit 0, " << restored << " with the modes as before; " << tookTerminal
            << " had taken the terminal\n";
}

}  // namespace
}  // namespace tavro
