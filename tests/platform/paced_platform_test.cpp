// The base of the interactive backends, with a backend that records its hooks and a fake clock:
// the display taken and given back with the graphics modes, pictures at the refresh moments only
// while it is taken, the moment of each shown refresh, the key queue, the floating-point
// environment kept around the backend's work, and the two ends of a run.
#include "platform/paced_platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfenv>
#include <filesystem>
#include <string>
#include <vector>

namespace tavro {
namespace {

using std::chrono::nanoseconds;

// Time moves only when the pacer sleeps.
class FakeClock : public Clock {
 public:
  nanoseconds now() override { return now_; }
  void sleepFor(nanoseconds d) override { now_ += d; }

 private:
  nanoseconds now_{5'000'000'000};
};

class RecordingBackend final : public PacedPlatform {
 public:
  explicit RecordingBackend(PaceSetting pace = {})
      : PacedPlatform(glyphs_, pace, std::make_unique<FakeClock>()) {}

  static void fail(const std::string& line) { endAfterFailure(line); }

  std::vector<std::string> calls;
  std::vector<KeyPress> waiting;     // taken into the queue at the next read
  std::vector<nanoseconds> moments;  // of the pictures shown
  bool spoilFloatingPoint = false;

 private:
  void takeDisplay() override { calls.push_back("take"); }
  void giveDisplayBack() override {
    calls.push_back("give back");
    std::fputs("display given back\n", stderr);
  }
  void showPicture(const VideoState& video) override {
    calls.push_back("picture " + std::to_string(video.pixels[0]));
    moments.push_back(refreshMoment());
    spoil();
  }
  void showText(std::string_view text) override {
    calls.push_back("text " + std::string(text));
    spoil();
  }
  void readInput() override {
    for (const KeyPress k : waiting) keyQueue().push(k);
    waiting.clear();
    spoil();
  }
  // What a host library may do to the floating-point state.
  void spoil() {
    if (!spoilFloatingPoint) return;
    std::feraiseexcept(FE_DIVBYZERO | FE_INEXACT);
    std::fesetround(FE_UPWARD);
  }

  static inline const GlyphSet glyphs_{};
};

long count(const std::vector<std::string>& calls, const std::string& prefix) {
  long n = 0;
  for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

TEST(PacedPlatform, TakesTheDisplayForGraphicsModesAndShowsPicturesOnlyThen) {
  RecordingBackend b;
  VideoState video;
  b.attach(video);
  // A text mode: the writes cost time, but nothing is shown.
  for (int i = 0; i < 2000; ++i) b.surfaceWritten(310);
  EXPECT_TRUE(b.calls.empty());

  b.switchMode(adapter::kGraphics320);
  video.adapterMode = adapter::kGraphics320;
  b.switchMode(adapter::kGraphics320Mono);  // still graphics: the display stays taken
  video.adapterMode = adapter::kGraphics320Mono;
  video.pixels[0] = 7;
  for (int i = 0; i < 2000; ++i) b.surfaceWritten(310);
  b.switchMode(adapter::kText80);
  video.adapterMode = adapter::kText80;
  for (int i = 0; i < 2000; ++i) b.surfaceWritten(310);
  b.switchMode(adapter::kText40);

  ASSERT_GE(b.calls.size(), 3u);
  EXPECT_EQ(b.calls.front(), "take");
  EXPECT_EQ(b.calls.back(), "give back");
  EXPECT_EQ(count(b.calls, "take"), 1);
  EXPECT_EQ(count(b.calls, "give back"), 1);
  // 2000 writes of 310 bytes at 2000 passes a second: 0.45 s of emulated time, 27 refreshes.
  const long pictures = count(b.calls, "picture 7");
  EXPECT_GE(pictures, 26);
  EXPECT_LE(pictures, 28);
  EXPECT_EQ(pictures + 2, static_cast<long>(b.calls.size()));
}

TEST(PacedPlatform, EveryPictureIsShownAtItsRefreshMoment) {
  RecordingBackend b;
  VideoState video;
  b.attach(video);
  b.switchMode(adapter::kGraphics320);
  video.adapterMode = adapter::kGraphics320;
  for (int pass = 0; pass < 4000; ++pass) {
    video.pixels[0] = static_cast<uint8_t>(pass);
    b.surfaceWritten(310);
    b.surfaceWritten(310);
    b.takeKey();
  }
  EXPECT_EQ(static_cast<long>(b.moments.size()), count(b.calls, "picture"));
  ASSERT_GE(b.moments.size(), 100u);
  for (std::size_t i = 0; i < b.moments.size(); ++i) {
    // The n-th refresh of the run, at n periods of emulated time.
    EXPECT_EQ(b.moments[i], kRefreshPeriod * static_cast<long>(i + 1)) << i;
  }
}

TEST(PacedPlatform, KeysWaitInTheFifteenKeyQueueInOrder) {
  RecordingBackend b;
  for (uint8_t i = 0; i < 20; ++i) b.waiting.push_back({static_cast<uint8_t>('a' + i), 0});
  std::string got;
  while (const std::optional<KeyPress> k = b.takeKey()) got += static_cast<char>(k->character);
  EXPECT_EQ(got, "abcdefghijklmno");
  b.waiting.push_back({0, 72});
  EXPECT_EQ(b.takeKey(), (KeyPress{0, 72}));
}

TEST(PacedPlatform, TheBackendsWorkLeavesTheProgramsFloatingPointEnvironment) {
  RecordingBackend b;
  b.spoilFloatingPoint = true;
  VideoState video;
  video.adapterMode = adapter::kGraphics320;
  b.attach(video);
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TONEAREST);
  b.switchMode(adapter::kGraphics320);
  for (int i = 0; i < 1000; ++i) b.surfaceWritten(310);
  b.takeKey();
  b.writeText("report");
  ASSERT_GT(count(b.calls, "picture"), 0);
  EXPECT_EQ(b.calls.back(), "text report");
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(PacedPlatformDeathTest, ExitGivesTheDisplayBackAndEndsWithTheStatus) {
  EXPECT_EXIT(
      {
        RecordingBackend b;
        b.switchMode(adapter::kGraphics320);
        b.exit(3, EndReason::errorReport);
      },
      ::testing::ExitedWithCode(3), "display given back");
}

TEST(PacedPlatformDeathTest, ARecordingThatCannotBeFinishedMakesTheEndAFailure) {
  std::string folder = (std::filesystem::temp_directory_path() / "tavro-rec-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  for (const EndReason reason : {EndReason::programEnd, EndReason::errorReport}) {
    EXPECT_EXIT(
        {
          const std::string file = folder + "/run.gif";
          LiveRecording recording(file);
          RecordingBackend b;
          VideoState video;
          video.adapterMode = adapter::kGraphics320;
          b.attach(video);
          b.record(&recording);
          b.switchMode(adapter::kGraphics320);
          for (int i = 1; i <= 5; ++i) {
            setPixel(video, i, 10, 3);
            recording.at(20e6 * i, video);
          }
          // Something else took the file's place: the finished recording cannot be put there.
          ::mkdir(file.c_str(), 0700);
          b.exit(0, reason);
        },
        ::testing::ExitedWithCode(2), "TAVRO_RECORD: Is a directory");
  }
  std::filesystem::remove_all(folder);
}

TEST(PacedPlatformDeathTest, ALateFailureSaysSoAndEndsWithStatusOne) {
  EXPECT_EXIT(RecordingBackend::fail("the display broke"), ::testing::ExitedWithCode(1),
              "^tavro: the display broke\n$");
}

}  // namespace
}  // namespace tavro
