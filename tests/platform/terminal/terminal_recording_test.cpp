// TAVRO_RECORD in a pseudo-terminal: however the run ends (x, the error report, a signal from
// outside or a crash), the terminal is given back and a whole GIF of the run is left, with no
// temporary file beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/gif_reader.h"
#include "support/terminal_runs.h"
#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::imagesOf;
using testing::PtySession;
using testing::sameModes;
using testing::TempDir;
using testing::wholeImagesSoFar;

const std::string kProbe = TAVRO_BINARY_DIR "/terminal_probe";
const std::string kProgram = TAVRO_BINARY_DIR "/tavro";

PtySession::Options recording(const std::string& file, bool reports = false) {
  PtySession::Options o = testing::terminalOptions(80, 25, reports);
  o.environment.push_back({"TAVRO_RECORD", file});
  return o;
}

// The one file in `dir` while the recording is written: its temporary file.
std::string temporaryIn(const TempDir& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir.file(""))) return e.path();
  return {};
}

std::vector<std::string> namesIn(const TempDir& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir.file(""))) {
    out.push_back(e.path().filename().string());
  }
  return out;
}

TEST(TerminalRecording, TheProgramEndedByXLeavesTheFlight) {
  TempDir dir;
  const std::string gif = dir.file("run.gif");
  PtySession s(kProgram, {}, recording(gif));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.outputContains("\xe2\x96\x80"));  // the title's first picture
  for (const char* key : {"p", "p", "q", "q", "o", "a"}) {
    s.send(key);
    s.readFor(std::chrono::milliseconds(60));
  }
  s.send("x");
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
  // Six moves, each a new picture, and the rotor's frames between them.
  EXPECT_GE(imagesOf(gif), 6);
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"run.gif"}));
}

TEST(TerminalRecording, EveryOtherEndLeavesAWholeGif) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // of the probe
    int signal;                          // sent from outside once it flies; 0: none
  };
  const Case cases[] = {
      {"error report", {"error"}, 0},  {"SIGTERM", {"hover"}, SIGTERM},
      {"SIGINT", {"hover"}, SIGINT},   {"SIGHUP", {"hover"}, SIGHUP},
      {"SIGSEGV", {"hover"}, SIGSEGV}, {"SIGABRT", {"hover"}, SIGABRT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string gif = dir.file("run.gif");
    PtySession s(kProbe, c.arguments, recording(gif, true));
    ASSERT_TRUE(s.started());
    if (c.signal != 0) {
      ASSERT_TRUE(s.reportsContain("flying"));
      // Flying until the file being written holds two whole images, at most 20 s.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (std::chrono::steady_clock::now() < deadline &&
             wholeImagesSoFar(temporaryIn(dir)) < 2) {
        s.readFor(std::chrono::milliseconds(20));
      }
      kill(s.pid(), c.signal);
    }
    const std::optional<int> status = s.wait();
    ASSERT_TRUE(status.has_value());
    if (c.signal != 0) {
      EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal) << *status;
    } else {
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }
    EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
    EXPECT_GE(imagesOf(gif), 1);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"run.gif"}));
  }
}

TEST(TerminalRecording, AFileThatCannotBeWrittenStopsTheProgramFirst) {
  TempDir dir;
  PtySession s(kProgram, {}, recording(dir.file("none/run.gif")));
  ASSERT_TRUE(s.started());
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << *status;
  EXPECT_NE(s.output().find("TAVRO_RECORD"), std::string::npos) << s.output();
  EXPECT_EQ(s.output().find("\x1b[?1049h"), std::string::npos);  // the terminal untouched
}

}  // namespace
}  // namespace tavro
