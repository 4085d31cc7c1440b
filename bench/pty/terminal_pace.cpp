// The paced figures of the terminal backend, measured in a pseudo-terminal: the program itself
// hovering at the default pace (the probe's "fly": its polls counted on a channel of their own),
// in a terminal of 80 x 25 and in one large enough for every pixel, and a picture that does not
// change (the probe's "still": the title, then passes that write and poll but change no pixel).
// The same hovering with the picture in pixels: the terminal answering the queries as kitty
// (cells of 9 x 18) and as xterm as a VT340 (sixel, cells of 8 x 17) answer them.
// For each: passes a second, the CPU it used (of one core), and the bytes it sent to the
// terminal a second, over a window after start-up. Then the way out through a terminal that has
// stopped reading: the program at 330 x 105, its output stuck for a second, ended by SIGTERM; the
// time from the signal to its end, the median of five. Prints one "NAME.FIGURE VALUE" line each.
//
//   terminal_pace [SECONDS]   (the window, default 10)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_session.h"

namespace {

using tavro::testing::PtySession;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kProbe = TAVRO_BINARY_DIR "/terminal_probe";

struct Scenario {
  const char* name;
  const char* probe;
  int columns, rows;
  const char* answers = nullptr;  // to the query burst, once it has come
};

const char* const kKittyAnswers =
    "\x1bP>|kitty(0.26.5)\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[6;18;9t\x1b[?2026;2$y\x1b[?62;c";
const char* const kXtermAnswers =
    "\x1bP>|XTerm(379)\x1b\\\x1b[6;17;8t\x1b[?2;0;2000;2000S\x1b[?63;1;2;4;6;9;15;22c";

// The passes counted so far: the last whole "passes N" line.
uint64_t lastCount(const std::string& reports) {
  const std::size_t end = reports.rfind("\n");
  if (end == std::string::npos) return 0;
  const std::size_t start = reports.rfind("passes ", end);
  if (start == std::string::npos) return 0;
  return std::strtoull(reports.c_str() + start + 7, nullptr, 10);
}

// User and system time of a running process, in seconds.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stol(field);  // utime, stime
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double childrenCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

struct Sample {
  Clock::time_point at;
  uint64_t passes = 0;
  std::size_t bytes = 0;
  double cpu = 0;
};

// Taken as a report arrives, so that its count and its time belong together.
Sample sample(PtySession& s) {
  const std::size_t before = s.reports().size();
  s.readUntil([&] { return s.reports().size() > before && s.reports().back() == '\n'; }, 2s);
  return {Clock::now(), lastCount(s.reports()), s.output().size(), cpuSeconds(s.pid())};
}

bool measure(const Scenario& c, std::chrono::seconds window) {
  PtySession::Options o;
  o.columns = c.columns;
  o.rows = c.rows;
  o.reportChannel = true;
  o.environment = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", ""}};
  if (const char* speed = std::getenv("TAVRO_SPEED"))
    o.environment.emplace_back("TAVRO_SPEED", speed);
  const double cpuBefore = childrenCpuSeconds();
  const Clock::time_point start = Clock::now();
  PtySession s(kProbe, {c.probe}, o);
  if (c.answers != nullptr && s.outputContains("\x1b[c")) s.send(c.answers);
  if (!s.started() || !s.reportsContain("passes ")) {
    std::fprintf(stderr, "terminal_pace: %s did not start: %s\n", c.name, s.output().c_str());
    return false;
  }
  s.countBytesFor(2000ms);  // start-up and the first pictures behind
  const Sample first = sample(s);
  s.countBytesFor(window);
  const Sample last = sample(s);
  s.send("x");
  const std::optional<int> status = s.wait();
  const double seconds = std::chrono::duration<double>(last.at - first.at).count();
  const double whole = std::chrono::duration<double>(Clock::now() - start).count();
  const double runCpu = childrenCpuSeconds() - cpuBefore;
  std::printf("%s.seconds %.3f\n", c.name, seconds);
  std::printf("%s.passes_per_second %.1f\n", c.name,
              static_cast<double>(last.passes - first.passes) / seconds);
  std::printf("%s.cpu_percent %.2f\n", c.name, 100 * (last.cpu - first.cpu) / seconds);
  std::printf("%s.bytes_per_second %.0f\n", c.name,
              static_cast<double>(last.bytes - first.bytes) / seconds);
  std::printf("%s.run_cpu_percent %.2f\n", c.name, 100 * runCpu / whole);
  const bool ended = status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  std::printf("%s.exit %s\n", c.name, ended ? "0" : "abnormal");
  return ended;
}

// Milliseconds from SIGTERM to the end, the terminal not read meanwhile; negative when the program
// did not end by SIGTERM within three seconds.
double stuckSigterm() {
  PtySession::Options o;
  o.columns = 330;
  o.rows = 105;
  o.environment = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", ""}};
  PtySession s(kProbe, {"fly"}, o);
  if (!s.started() || !s.outputContains("\x1b[?1049h")) return -1;
  std::this_thread::sleep_for(1s);  // the picture fills what the terminal holds unread
  const Clock::time_point sent = Clock::now();
  kill(s.pid(), SIGTERM);
  const std::optional<int> status = s.waitWithoutReading(3s);
  if (!status || !WIFSIGNALED(*status) || WTERMSIG(*status) != SIGTERM) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::chrono::seconds window(argc > 1 ? std::atoi(argv[1]) : 10);
  if (window.count() <= 0) {
    std::fputs("usage: terminal_pace [SECONDS]\n", stderr);
    return 2;
  }
  bool ok = true;
  for (const Scenario& c :
       {Scenario{"hover", "fly", 80, 25}, Scenario{"hover_every_pixel", "fly", 330, 105},
        Scenario{"still", "still", 80, 25}, Scenario{"hover_kitty", "fly", 80, 25, kKittyAnswers},
        Scenario{"hover_sixel", "fly", 80, 25, kXtermAnswers}}) {
    ok = measure(c, window) && ok;
    std::fflush(stdout);
  }
  std::vector<double> ends;
  for (int i = 0; i < 5; ++i) ends.push_back(stuckSigterm());
  std::sort(ends.begin(), ends.end());
  std::printf("stuck.sigterm_ms %.0f\n", ends[2]);
  std::printf("stuck.slowest_ms %.0f\n", ends[4]);
  ok = ok && ends[0] >= 0;
  return ok ? 0 : 1;
}
