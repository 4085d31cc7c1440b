// A live run's TAVRO_RECORD GIF against tavro-replay --gif of the same keys: the program itself on
// the paced base, on a fake clock, with keys arriving in the clock's time while the pacer sleeps
// from refresh to refresh. Whatever the pacer does with the clock, the emulated time, and with it
// every frame of the recording, is the one that the pass clock of the replay gives, so the two
// files are the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "flight/program.h"
#include "platform/live_recording.h"
#include "platform/paced_platform.h"
#include "support/processes.h"
#include "support/test_support.h"
#include "tools/tool_runner.h"

namespace tavro {
namespace {

using std::chrono::nanoseconds;
using testing::readFile;
using testing::runTool;
using testing::TempDir;

// Time moves when the pacer sleeps, and by a little at every look (the machine's own work).
class FakeClock : public Clock {
 public:
  nanoseconds now() override { return now_ += nanoseconds(3'000); }
  void sleepFor(nanoseconds d) override { now_ += d; }

 private:
  nanoseconds now_{7'000'000'000};
};

// Keys arrive at their moments of the clock; each is written to the key log with the poll that
// took it, in tavro-replay's key script form.
class TimedKeysBackend final : public PacedPlatform {
 public:
  TimedKeysBackend(std::vector<std::pair<nanoseconds, char>> keys, std::string log)
      : PacedPlatform(testing::pcGlyphs(), PaceSetting{}, std::make_unique<FakeClock>()),
        keys_(std::move(keys)),
        log_(std::move(log)) {}

 private:
  void takeDisplay() override {}
  void giveDisplayBack() override {}
  void showPicture(const VideoState&) override {}
  void showText(std::string_view) override {}
  void readInput() override {
    // The refresh moment just reached stands for the clock: the pacer has slept until it.
    while (next_ < keys_.size() && keys_[next_].first <= refreshMoment()) {
      keyQueue().push({static_cast<uint8_t>(keys_[next_].second), 0});
      // The flight loop takes one key a poll, and the keys come further apart than a refresh.
      std::ofstream(log_, std::ios::app) << polls() << ' ' << keys_[next_].second << '\n';
      ++next_;
    }
  }

  std::vector<std::pair<nanoseconds, char>> keys_;
  std::size_t next_ = 0;
  std::string log_;
};

TEST(PacedRecording, TheLiveGifIsTheReplaysOfTheSameKeys) {
  TempDir dir;
  const std::string live = dir.file("live.gif");
  const std::string log = dir.file("keys.txt");
  std::vector<std::pair<nanoseconds, char>> keys;
  const std::string flight = "ppppqqqppooooaaaqqpp";
  for (std::size_t i = 0; i < flight.size(); ++i) {
    keys.emplace_back(nanoseconds(400'000'000 + 137'000'000 * static_cast<int64_t>(i)), flight[i]);
  }
  keys.emplace_back(nanoseconds(3'500'000'000), 'x');

  const std::optional<int> status = testing::statusOfChild([&] {
    LiveRecording recording(live);
    TimedKeysBackend backend(keys, log);
    backend.record(&recording);
    runProgram(backend);  // ends the process at x
  });
  ASSERT_TRUE(status);
  ASSERT_TRUE(testing::exitedWith(*status, 0)) << *status;

  const std::string script = readFile(log);
  ASSERT_EQ(std::count(script.begin(), script.end(), '\n'), 21) << script;
  const testing::ToolRun replay =
      runTool("tavro-replay", "--keys '" + log + "' --gif '" + dir.file("replay.gif") + "'", dir);
  ASSERT_EQ(replay.status, 0) << replay.err;
  const std::string liveGif = readFile(live);
  ASSERT_GT(liveGif.size(), 1000u);
  EXPECT_TRUE(liveGif == readFile(dir.file("replay.gif")))
      << "live " << liveGif.size() << " bytes, replay " << readFile(dir.file("replay.gif")).size();
}

}  // namespace
}  // namespace tavro
