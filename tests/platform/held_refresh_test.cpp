// A key that arrives while the pacer waits for a refresh ends the wait: the program takes it at
// once, at the poll and emulated moment where it would have taken it had the wait lasted, and
// the refresh's picture is held and shown at its own moment. On a fake clock whose input
// arrives at chosen times, the same flight with and without waking early: the same keys at the
// same polls, the same pictures at the same moments (with the polls as they stood), each shown no
// earlier than its moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/paced_platform.h"

namespace tavro {
namespace {

using std::chrono::nanoseconds;

// Time moves only when the pacer sleeps. Keys arrive at their times; with `wakes`, a sleep that
// a key's arrival falls in ends then (and one that begins with a key unread ends at once).
class InputClock : public Clock {
 public:
  InputClock(std::vector<nanoseconds> arrivals, bool wakes)
      : arrivals_(std::move(arrivals)), wakes_(wakes) {}
  nanoseconds now() override { return now_; }
  void sleepFor(nanoseconds d) override {
    ++sleeps;
    now_ += d;
  }
  bool sleepUnlessInput(nanoseconds d) override {
    ++sleeps;
    // Whatever `always` says: input (not necessarily a key) is there at every wait.
    const bool waiting = always || (read_ < arrivals_.size() && arrivals_[read_] <= now_ + d);
    if (!wakes_ || !waiting) {
      now_ += d;
      return false;
    }
    ++earlyWakes;
    if (!always) now_ = std::max(now_, arrivals_[read_]);
    return true;
  }
  // The keys that have arrived by now and were not read before: how many.
  std::size_t arrived() {
    std::size_t n = 0;
    while (read_ < arrivals_.size() && arrivals_[read_] <= now_) ++read_, ++n;
    return n;
  }
  nanoseconds start() const { return nanoseconds(3'000'000'000); }

  long sleeps = 0;
  long earlyWakes = 0;
  bool always = false;

 private:
  std::vector<nanoseconds> arrivals_;
  std::size_t read_ = 0;
  bool wakes_;
  nanoseconds now_{3'000'000'000};
};

struct Shown {
  nanoseconds moment;  // the refresh's emulated moment
  nanoseconds at;      // the clock's time, from the pacer's start
  uint16_t pass;       // the pass whose picture it is
  uint64_t polls;      // as the backend sees them while it shows the picture
};

struct Taken {
  uint64_t poll;
  nanoseconds at;  // the clock's time, from the pacer's start
};

class TimedBackend final : public PacedPlatform {
 public:
  explicit TimedBackend(InputClock* clock)
      : PacedPlatform(glyphs_, PaceSetting{}, std::unique_ptr<Clock>(clock)), clock_(*clock) {}

  using PacedPlatform::resumePace;
  std::vector<Shown> shown;
  std::vector<Taken> taken;

 private:
  void takeDisplay() override {}
  void giveDisplayBack() override {}
  void showPicture(const VideoState& video) override {
    shown.push_back({refreshMoment(), clock_.now() - clock_.start(),
                     static_cast<uint16_t>(video.pixels[0] | video.pixels[1] << 8), polls()});
  }
  void showText(std::string_view) override {}
  void readInput() override {
    for (std::size_t n = clock_.arrived(); n > 0; --n) {
      keyQueue().push({'p', 0});
      taken.push_back({polls(), clock_.now() - clock_.start()});
    }
  }

  static inline const GlyphSet glyphs_{};
  InputClock& clock_;
};

struct Flight {
  std::vector<Shown> shown;
  std::vector<Taken> taken;
  long sleeps = 0;
  long earlyWakes = 0;
};

// Hovering passes, two writes and a poll each, each pass's picture its number.
Flight fly(const std::vector<nanoseconds>& arrivals, bool wakes, int passes, bool always = false) {
  auto* clock = new InputClock(arrivals, wakes);
  clock->always = always;
  TimedBackend b(clock);
  VideoState video;
  b.attach(video);
  b.switchMode(adapter::kGraphics320);
  video.adapterMode = adapter::kGraphics320;
  for (int pass = 0; pass < passes; ++pass) {
    video.pixels[0] = static_cast<uint8_t>(pass);
    video.pixels[1] = static_cast<uint8_t>(pass >> 8);
    b.surfaceWritten(310);
    b.surfaceWritten(310);
    b.takeKey();
  }
  return {b.shown, b.taken, clock->sleeps, clock->earlyWakes};
}

// Keys a little over three refreshes apart, so that they fall all over the refresh period.
std::vector<nanoseconds> spreadKeys(int count) {
  std::vector<nanoseconds> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(nanoseconds(3'000'000'000) + nanoseconds(100'000'000) + kRefreshPeriod * 3 * i +
                  nanoseconds(1'700'000) * i);
  }
  return out;
}

TEST(HeldRefresh, WakingForAKeyKeepsTheEmulatedTimeline) {
  const std::vector<nanoseconds> keys = spreadKeys(30);
  const Flight waited = fly(keys, false, 6000);
  const Flight woken = fly(keys, true, 6000);
  EXPECT_EQ(woken.earlyWakes, 30);
  // The same keys at the same polls.
  ASSERT_EQ(waited.taken.size(), keys.size());
  ASSERT_EQ(woken.taken.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(woken.taken[i].poll, waited.taken[i].poll) << i;
  }
  // The same pictures at the same moments; each no earlier than its moment on the clock (a
  // moment nearer than the shortest sleep is not slept for).
  EXPECT_EQ(woken.shown.size(), waited.shown.size());
  EXPECT_TRUE(woken.shown.size() > 150 &&
              std::equal(woken.shown.begin(), woken.shown.end(), waited.shown.begin(),
                         [](const Shown& a, const Shown& b) {
                           return a.moment == b.moment && a.pass == b.pass && a.polls == b.polls;
                         }));
  for (const Flight* f : {&waited, &woken}) {
    for (const Shown& s : f->shown) EXPECT_GT(s.at + kShortestSleep, s.moment) << s.moment.count();
  }
}

TEST(HeldRefresh, AKeyIsTakenWhenItArrivesNotAtTheNextRefresh) {
  const std::vector<nanoseconds> keys = spreadKeys(30);
  const Flight waited = fly(keys, false, 6000);
  const Flight woken = fly(keys, true, 6000);
  nanoseconds slowestWaited{0};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const nanoseconds arrival = keys[i] - nanoseconds(3'000'000'000);
    // Time stands still between sleeps: the poll after the wait takes the key at its arrival.
    EXPECT_EQ(woken.taken[i].at, arrival) << i;
    slowestWaited = std::max(slowestWaited, waited.taken[i].at - arrival);
  }
  EXPECT_GT(slowestWaited, kRefreshPeriod * 9 / 10);
}

TEST(HeldRefresh, InputAtEveryWaitCutsAtMostOneWaitARefresh) {
  // As a terminal that has hung up, or sends answers all the time: each wait could end at once.
  const Flight steady = fly({}, false, 4000);
  const Flight flooded = fly({}, true, 4000, true);
  // The same pictures at the same moments, but for the last refresh's, still held as the run
  // ends; each shown no earlier than its moment on the clock, which moves only by sleeps, so the
  // program never races ahead however often its waits end.
  ASSERT_GT(steady.shown.size(), 100u);
  ASSERT_EQ(flooded.shown.size() + 1, steady.shown.size());
  for (std::size_t i = 0; i < flooded.shown.size(); ++i) {
    EXPECT_EQ(flooded.shown[i].moment, steady.shown[i].moment) << i;
    EXPECT_EQ(flooded.shown[i].pass, steady.shown[i].pass) << i;
    EXPECT_EQ(flooded.shown[i].polls, steady.shown[i].polls) << i;
    EXPECT_GT(flooded.shown[i].at + kShortestSleep, flooded.shown[i].moment) << i;
  }
  // One wait a refresh ends early, and the wait for a held refresh's moment never does.
  EXPECT_EQ(flooded.earlyWakes, static_cast<long>(steady.shown.size()));
  EXPECT_EQ(flooded.sleeps, 2 * static_cast<long>(steady.shown.size()) - 1);
}

// The host held the run still (a page paused for Share, showing the picture as it stands) while
// a picture was held: the run goes on from now, and the held picture, older than the one the
// host showed, is not shown after it.
TEST(HeldRefresh, AHeldPictureIsDroppedWhenTheRunIsHeldStill) {
  auto* clock = new InputClock(spreadKeys(1), true);
  TimedBackend b(clock);
  VideoState video;
  b.attach(video);
  b.switchMode(adapter::kGraphics320);
  video.adapterMode = adapter::kGraphics320;
  int heldPass = -1;
  std::size_t shownAtResume = 0;
  for (int pass = 0; pass < 2000; ++pass) {
    video.pixels[0] = static_cast<uint8_t>(pass);
    video.pixels[1] = static_cast<uint8_t>(pass >> 8);
    b.surfaceWritten(310);
    b.surfaceWritten(310);
    b.takeKey();
    if (heldPass < 0 && clock->earlyWakes == 1) {
      heldPass = pass;
      shownAtResume = b.shown.size();
      clock->sleepFor(std::chrono::seconds(2));  // the person thinks
      b.resumePace();
    }
  }
  ASSERT_GE(heldPass, 0);
  ASSERT_GT(b.shown.size(), shownAtResume + 50);
  for (std::size_t i = shownAtResume; i < b.shown.size(); ++i) {
    EXPECT_GT(b.shown[i].pass, heldPass) << i;
    if (i > shownAtResume) {
      EXPECT_GT(b.shown[i].moment, b.shown[i - 1].moment) << i;
    }
  }
}

}  // namespace
}  // namespace tavro
