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
#include <functional>
#include <string>
#include <vector>

namespace tavro {
namespace {

using std::chrono::nanoseconds;

// Time moves only when the pacer sleeps.
class FakeClock : public Clock {
 public:
  nanoseconds now() override {
    ++looks;
    return now_;
  }
  void sleepFor(nanoseconds d) override { now_ += d; }
  long looks = 0;

 private:
  nanoseconds now_{5'000'000'000};
};

class RecordingBackend final : public PacedPlatform {
 public:
  explicit RecordingBackend(PaceSetting pace = {}) : RecordingBackend(pace, new FakeClock) {}

  using PacedPlatform::polls;

  static void fail(const std::string& line) { endAfterFailure(line); }
  // The host's key events, as a backend that sees releases passes them on.
  void down(KeyPress k) { keyDown(k); }
  void up(KeyPress k) { keyUp(k); }
  void lostKeyboard() { releaseAllKeys(); }
  void repeat(RepeatSetting s) { repeatKeys(s); }
  nanoseconds now() { return clock_.now(); }
  void stall(nanoseconds d) { clock_.sleepFor(d); }
  long clockLooks() const { return clock_.looks; }
  const KeyLog& log() const { return keyLog(); }

  std::vector<std::string> calls;
  std::vector<KeyPress> waiting;     // taken into the queue at the next read
  std::vector<nanoseconds> moments;  // of the pictures shown
  std::vector<uint64_t> reads;       // the polls that read input
  std::vector<uint64_t> asks;        // polls to read input at as well, rising, asked at each read
  std::function<void()> spoil;       // what a host library may do to the floating-point state

 private:
  void takeDisplay() override { calls.push_back("take"); }
  void giveDisplayBack() override {
    calls.push_back("give back");
    std::fputs("display given back\n", stderr);
  }
  void showPicture(const VideoState& video) override {
    calls.push_back("picture " + std::to_string(video.pixels[0]));
    moments.push_back(refreshMoment());
    if (spoil) spoil();
  }
  void showText(std::string_view text) override {
    calls.push_back("text " + std::string(text));
    if (spoil) spoil();
  }
  void readInput() override {
    reads.push_back(polls());
    for (const KeyPress k : waiting) keyQueue().push(k);
    waiting.clear();
    while (!asks.empty() && asks.front() <= polls()) asks.erase(asks.begin());
    if (!asks.empty()) readInputAtPoll(asks.front());
    if (spoil) spoil();
  }

  RecordingBackend(PaceSetting pace, FakeClock* clock)
      : PacedPlatform(glyphs_, pace, std::unique_ptr<Clock>(clock)), clock_(*clock) {}

  static inline const GlyphSet glyphs_{};
  FakeClock& clock_;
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
  // Each shows the picture that the write or poll reaching its moment left: the same pictures
  // as the emulated timeline alone gives, however the pacer sleeps.
  EmulatedTime time(paceCosts(kDefaultPassesPerSecond));
  Moments refreshes(static_cast<double>(kRefreshPeriod.count()));
  std::vector<std::string> expected{"take"};
  for (int pass = 0; pass < 4000; ++pass) {
    const std::string shown = "picture " + std::to_string(static_cast<uint8_t>(pass));
    if (refreshes.reached(time.written(310)) > 0) expected.push_back(shown);
    if (refreshes.reached(time.written(310)) > 0) expected.push_back(shown);
    if (refreshes.reached(time.polled()) > 0) expected.push_back(shown);
  }
  EXPECT_EQ(b.calls, expected);
}

TEST(PacedPlatform, KeysWaitInTheFifteenKeyQueueInOrder) {
  RecordingBackend b;
  for (uint8_t i = 0; i < 20; ++i) b.waiting.push_back({static_cast<uint8_t>('a' + i), 0});
  std::string got;
  while (const std::optional<KeyPress> k = b.takeKey()) got += static_cast<char>(k->character);
  EXPECT_EQ(got, "abcdefghijklmno");
}

// Polls as the flight loop does until `span` has passed on the clock; the presses it takes.
std::string pollFor(RecordingBackend& b, nanoseconds span) {
  std::string got;
  const nanoseconds end = b.now() + span;
  while (b.now() < end) {
    if (const std::optional<KeyPress> k = b.takeKey()) got += static_cast<char>(k->character);
  }
  return got;
}

TEST(PacedPlatform, AHeldKeyRepeatsAtThePcsRateOnTheClock) {
  using namespace std::chrono_literals;
  const struct {
    const char* what;
    RepeatSetting setting;
    bool focusLost;  // the keyboard lost after 1 s instead of the release after 2 s
    std::string taken;
  } cases[] = {
      // The press, then repeats at 0.5 s and 16 beats of 91.7 ms after it (1.97 s).
      {"pc, held 2 s", RepeatSetting::pc, false, std::string(18, 'p')},
      {"pc, focus lost after 1 s", RepeatSetting::pc, true, std::string(7, 'p')},
      // The host's repeats would come as presses of their own; the base adds none.
      {"host", RepeatSetting::host, false, "p"},
  };
  for (const auto& c : cases) {
    RecordingBackend b;
    b.repeat(c.setting);
    b.down(KeyPress{'p', 0});
    std::string taken = pollFor(b, c.focusLost ? 1s : 2s);
    if (c.focusLost) {
      b.lostKeyboard();
    } else {
      b.up(KeyPress{'p', 0});
    }
    taken += pollFor(b, 3s);
    EXPECT_EQ(taken, c.taken) << c.what;
  }
}

TEST(PacedPlatform, RepeatsShareTheFifteenKeyQueue) {
  using namespace std::chrono_literals;
  RecordingBackend b;
  b.down(KeyPress{'q', 0});
  // Nobody polls for 3 s: the queue fills with the press and its repeats, and keeps no more.
  b.stall(3s);
  b.up(KeyPress{'q', 0});
  std::string got;
  while (const std::optional<KeyPress> k = b.takeKey()) got += static_cast<char>(k->character);
  EXPECT_EQ(got, std::string(KeyQueue::kCapacity, 'q'));
}

// The pacer wakes at the refreshes; input is read at the first poll after each, so a key that
// came while it slept is taken within one refresh period, and the passes between refreshes
// make no call to the host.
TEST(PacedPlatform, InputIsReadAtTheFirstPollAfterEachRefresh) {
  RecordingBackend b;
  VideoState video;
  b.attach(video);
  EmulatedTime time(paceCosts(kDefaultPassesPerSecond));
  Moments refreshes(static_cast<double>(kRefreshPeriod.count()));
  std::vector<uint64_t> expected{1};  // the first poll of all
  bool due = false;
  std::vector<uint64_t> keyPolls;
  for (uint64_t poll = 1; poll <= 4000; ++poll) {
    due = refreshes.reached(time.written(310)) > 0 || due;
    due = refreshes.reached(time.written(310)) > 0 || due;
    due = refreshes.reached(time.polled()) > 0 || due;
    if (due && poll > 1) expected.push_back(poll);
    due = false;
    b.surfaceWritten(310);
    b.surfaceWritten(310);
    if (poll % 500 == 0 && poll < 4000) b.waiting.push_back({'p', 25});  // typed during this pass
    if (b.takeKey()) keyPolls.push_back(poll);
  }
  EXPECT_EQ(b.reads, expected);
  ASSERT_EQ(keyPolls.size(), 7u);
  for (std::size_t i = 0; i < keyPolls.size(); ++i) {
    const uint64_t typed = 500 * (i + 1);
    // At 2000 passes a second a refresh period is 33.4 passes.
    EXPECT_GT(keyPolls[i], typed);
    EXPECT_LE(keyPolls[i], typed + 34) << i;
  }
}

// A backend whose input is given by poll (a replay) asks for the polls of its keys: input is read
// there and after each refresh, and at no other poll.
TEST(PacedPlatform, InputIsReadAtThePollsAskedForAsWell) {
  RecordingBackend b;
  VideoState video;
  b.attach(video);
  b.asks = {2, 3, 50, 51, 700, 1999, 2000};
  EmulatedTime time(paceCosts(kDefaultPassesPerSecond));
  Moments refreshes(static_cast<double>(kRefreshPeriod.count()));
  std::vector<uint64_t> expected{1};
  for (uint64_t poll = 1; poll <= 2000; ++poll) {
    bool due = refreshes.reached(time.written(310)) > 0;
    due = refreshes.reached(time.polled()) > 0 || due;
    const bool asked = poll == 2 || poll == 3 || poll == 50 || poll == 51 || poll == 700 ||
                       poll == 1999 || poll == 2000;
    if (poll > 1 && (due || asked)) expected.push_back(poll);
    b.surfaceWritten(310);
    b.takeKey();
  }
  EXPECT_EQ(b.reads, expected);
  EXPECT_LT(b.reads.size(), 80u);  // about 60 refreshes in a second's polls, and the seven asked
}

// Unpaced, most writes and polls are let pass without the backend, only counted: what the run
// does must be the same as if each had been made. The clock is looked at every
// kCallsPerClockLook-th call, a refresh seen at the look after the clock passed it, input read at
// the next poll then and at each poll asked for, a key of the host's taken at the next poll, and
// every poll counted, whatever lies between.
TEST(PacedPlatform, UnpacedEveryCallCountsAsIfEachWereMade) {
  RecordingBackend b(PaceSetting{std::nullopt});
  b.repeat(RepeatSetting::host);
  VideoState video;
  video.adapterMode = adapter::kGraphics320;
  b.attach(video);
  b.switchMode(adapter::kGraphics320);
  const struct {
    uint64_t poll;
    bool stall;       // a refresh period passes on the clock before this pass
    bool hostKey;     // a key of the host's arrives before this pass's poll
    bool waitingKey;  // a key waits for the next read of input
  } events[] = {
      {3, false, true, false},    {700, true, false, false},  {701, false, true, false},
      {1500, false, false, true}, {2049, true, false, false}, {2050, false, true, false},
      {3000, true, false, true},  {3001, false, true, false}, {4096, false, true, false},
  };
  b.asks = {2, 3, 512, 513, 1025, 2600, 4095};
  std::vector<uint64_t> expectedReads{1, 2, 3, 512, 513, 1025, 2600, 4095};
  std::vector<uint64_t> expectedKeys;
  std::vector<uint64_t> keyPolls;
  long expectedLooks = b.clockLooks() + 1;  // the first call's
  uint64_t call = 0;
  bool refreshDue = false;
  uint64_t waitingSince = 0;
  const auto made = [&](uint64_t pass) {
    ++call;
    if (call % kCallsPerClockLook != 1 || call == 1) return;
    ++expectedLooks;
    if (!refreshDue) return;
    refreshDue = false;
    expectedReads.push_back(pass);  // the poll of the pass of the look
  };
  for (uint64_t pass = 1; pass <= 5000; ++pass) {
    for (const auto& e : events) {
      if (e.poll != pass) continue;
      if (e.stall) {
        b.stall(kRefreshPeriod);
        refreshDue = true;
      }
      if (e.waitingKey) {
        b.waiting.push_back({'o', 24});
        waitingSince = pass;
      }
      if (e.hostKey) {
        b.down({'p', 25});
        expectedKeys.push_back(pass);
      }
    }
    b.surfaceWritten(310);
    made(pass);
    const std::size_t reads = b.reads.size();
    if (b.takeKey()) keyPolls.push_back(pass);
    made(pass);
    if (waitingSince != 0 && b.reads.size() > reads) {
      expectedKeys.push_back(pass);
      waitingSince = 0;
    }
    ASSERT_EQ(b.polls(), pass);
  }
  std::sort(expectedReads.begin(), expectedReads.end());
  expectedReads.erase(std::unique(expectedReads.begin(), expectedReads.end()), expectedReads.end());
  EXPECT_EQ(b.reads, expectedReads);
  EXPECT_EQ(keyPolls, expectedKeys);
  EXPECT_EQ(b.clockLooks(), expectedLooks);
  EXPECT_EQ(count(b.calls, "picture"), 3);
  b.switchMode(adapter::kText80);  // the backend entered again: its key log catches up
  EXPECT_EQ(b.log().polls(), 5000u);
  ASSERT_EQ(b.log().keys().size(), expectedKeys.size());
  for (std::size_t i = 0; i < expectedKeys.size(); ++i) {
    EXPECT_EQ(b.log().keys()[i].pass, expectedKeys[i]) << i;
  }
}

struct Spoil {
  const char* what;
  std::function<void()> spoil;
};

// What a host library may do to the floating-point state, in the exception flags of either unit
// and in the modes of either, is undone before the program goes on; flags the program had raised
// itself stay raised.
TEST(PacedPlatform, TheBackendsWorkLeavesTheProgramsFloatingPointEnvironment) {
  const Spoil spoils[] = {
    {"faults raised", [] { std::feraiseexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW); }},
    {"the program's flags cleared", [] { std::feclearexcept(FE_ALL_EXCEPT); }},
    {"rounding upward", [] { std::fesetround(FE_UPWARD); }},
#if defined(__x86_64__)
    {"an x87 fault",
     [] {
       asm volatile("fldz; fld1; fdivp; fstp %%st(0)" ::: "st", "st(1)");
     }},
    {"flush to zero (SSE)",
     [] {
       asm volatile("stmxcsr -4(%%rsp); orl $0x8040, -4(%%rsp); ldmxcsr -4(%%rsp)" ::: "memory");
     }},
    {"x87 single precision",
     [] {
       uint16_t w;
       asm volatile("fnstcw %0" : "=m"(w));
       w = static_cast<uint16_t>(w & ~0x300);
       asm volatile("fldcw %0" : : "m"(w));
     }},
#endif
  };
  for (const Spoil& s : spoils) {
    SCOPED_TRACE(s.what);
    std::fenv_t before;
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
    std::feraiseexcept(FE_UNDERFLOW);  // the program's own, and no fault
    std::fegetenv(&before);
    {
      RecordingBackend b;
      b.spoil = s.spoil;
      EXPECT_TRUE(b.keepsFlags());  // so the flight loop does not look after a placement
      VideoState video;
      video.adapterMode = adapter::kGraphics320;
      b.attach(video);
      b.switchMode(adapter::kGraphics320);
      for (int i = 0; i < 1000; ++i) b.surfaceWritten(310);
      b.takeKey();
      b.writeText("report");
      ASSERT_GT(count(b.calls, "picture"), 0);
      EXPECT_EQ(b.calls.back(), "text report");
      // The pacer's own arithmetic may round; rounding is no fault.
      EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), FE_UNDERFLOW);
      EXPECT_EQ(std::fegetround(), FE_TONEAREST);
      std::fenv_t after;
      std::fegetenv(&after);
#if defined(__x86_64__)
      EXPECT_EQ(after.__control_word, before.__control_word);
      EXPECT_EQ(after.__mxcsr & ~0x3fu, before.__mxcsr & ~0x3fu);
#endif
    }
    std::fesetenv(&before);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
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
