// TAVRO_KEYS_OUT in a pseudo-terminal: the flight's keys as a key script, finished however the
// run ends, which tavro-replay replays into the very GIF that TAVRO_RECORD recorded live.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/replayed_keys.h"
#include "support/terminal_runs.h"
#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::keysEndOf;
using testing::keysOf;
using testing::PtySession;
using testing::readFile;
using testing::replayedGif;
using testing::TempDir;

const std::string kProgram = TAVRO_BINARY_DIR "/tavro";

PtySession::Options withOutputs(const TempDir& dir) {
  PtySession::Options o = testing::terminalOptions(80, 25);
  o.environment.push_back({"TAVRO_RECORD", dir.file("a.gif")});
  o.environment.push_back({"TAVRO_KEYS_OUT", dir.file("a.keys")});
  return o;
}

// A run flown by hand is replayed to the same GIF, byte for byte, when it kept its pace (the
// script says whether it did; on a machine too busy to keep it, the flight is tried again).
TEST(TerminalKeysOut, AFlightReplaysIntoTheGifRecordedLive) {
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    TempDir dir;
    PtySession s(kProgram, {}, withOutputs(dir));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.outputContains("\xe2\x96\x80"));  // the title's first picture
    for (const char* key : {"p", "p", "q", "q", "o", "a", " "}) {
      s.send(key);
      s.readFor(std::chrono::milliseconds(60));
    }
    s.send("x");
    const std::optional<int> status = s.wait();
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    const std::string script = readFile(dir.file("a.keys"));
    EXPECT_EQ(keysOf(script), "p p q q o a byte:32 x");
    const std::optional<testing::KeysEnd> end = keysEndOf(script);
    ASSERT_TRUE(end.has_value()) << script;
    EXPECT_GT(end->passes, 100u);
    if (end->lagged != 0) continue;  // fell behind its pace: a replay is another run
    const std::string live = readFile(dir.file("a.gif"));
    ASSERT_FALSE(live.empty());
    const std::string replayed = replayedGif(dir.file("a.keys"), dir.file("b.gif"), dir);
    EXPECT_TRUE(replayed == live) << "the replay's GIF differs from the live one";
    return;
  }
  FAIL() << "no run kept its pace in three tries";
}

TEST(TerminalKeysOut, EveryEndLeavesAWholeScript) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGSEGV}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    PtySession s(kProgram, {}, withOutputs(dir));
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.outputContains("\xe2\x96\x80"));
    s.send("p");
    s.readFor(std::chrono::milliseconds(100));
    kill(s.pid(), signal);
    const std::optional<int> status = s.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << *status;
    const std::string script = readFile(dir.file("a.keys"));
    EXPECT_EQ(keysOf(script), "p");
    EXPECT_TRUE(keysEndOf(script).has_value()) << script;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.file(""))) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.gif", "a.keys"}));
  }
}

TEST(TerminalKeysOut, AFileThatCannotBeWrittenStopsTheProgramFirst) {
  TempDir dir;
  PtySession::Options o = testing::terminalOptions(80, 25);
  o.environment.push_back({"TAVRO_KEYS_OUT", dir.file("none/a.keys")});
  PtySession s(kProgram, {}, o);
  ASSERT_TRUE(s.started());
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << *status;
  EXPECT_NE(s.output().find("TAVRO_KEYS_OUT: cannot write"), std::string::npos) << s.output();
  EXPECT_EQ(s.output().find("\x1b[?1049h"), std::string::npos);  // the terminal untouched
}

}  // namespace
}  // namespace tavro
