// Pacing like the PC, on a fake clock: passes a second at the default speed and at a chosen
// one, the share of refreshes that show the first frame of a pair, one wake a refresh (ten a
// second while nobody sees the display), and the unpaced run.
#include "platform/pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavro {
namespace {

using std::chrono::nanoseconds;

// Time moves only when the pacer sleeps, or by `workPerCall` on each look at the clock (the
// machine's own work).
class FakeClock : public Clock {
 public:
  explicit FakeClock(nanoseconds workPerCall = nanoseconds(0)) : work_(workPerCall) {}
  nanoseconds now() override {
    ++looks;
    now_ += work_;
    return now_;
  }
  void sleepFor(nanoseconds d) override {
    sleeps.push_back(d);
    now_ += d;
    wakes.push_back(now_);
  }
  double seconds() const { return static_cast<double>(now_.count()) / 1e9; }
  std::vector<nanoseconds> sleeps;
  std::vector<nanoseconds> wakes;  // the clock's time at the end of each sleep
  long looks = 0;
  nanoseconds start() const { return nanoseconds(1'000'000'000); }

 private:
  nanoseconds now_{1'000'000'000};
  nanoseconds work_;
};

struct HoverRun {
  double passesPerSecond = 0;
  long refreshes = 0;
  long refreshesShowingFirst = 0;  // refreshes that fell between the pass's two placements
};

// Hovering passes as the flight loop makes them: two placements of 310 bytes, then a poll.
HoverRun hover(FakeClock& clock, Pacer& pacer, double seconds, std::size_t bytes = 310) {
  HoverRun run;
  const double start = clock.seconds();
  long passes = 0;
  while (clock.seconds() - start < seconds) {
    if (pacer.written(bytes)) {
      ++run.refreshes;
      ++run.refreshesShowingFirst;
    }
    if (pacer.written(bytes)) ++run.refreshes;
    if (pacer.polled()) ++run.refreshes;
    ++passes;
  }
  run.passesPerSecond = static_cast<double>(passes) / (clock.seconds() - start);
  return run;
}

TEST(Pacing, DefaultSpeedRunsAboutTwoThousandHoveringPassesASecond) {
  for (const nanoseconds work : {nanoseconds(0), nanoseconds(2000)}) {
    FakeClock clock(work);
    Pacer pacer(clock, PaceSetting{});
    const HoverRun run = hover(clock, pacer, 10);
    EXPECT_NEAR(run.passesPerSecond, 2000, 20) << work.count();
    // The adapter's 59.92 refreshes a second.
    EXPECT_NEAR(static_cast<double>(run.refreshes) / 10, 60, 1) << work.count();
  }
}

TEST(Pacing, ChosenSpeedRunsThatManyPasses) {
  for (const uint32_t n : {1u, 150u, 2000u, 30000u}) {
    FakeClock clock;
    Pacer pacer(clock, PaceSetting{n});
    const HoverRun run = hover(clock, pacer, n < 10 ? 60 : 5);
    EXPECT_NEAR(run.passesPerSecond, n, n * 0.02 + 0.1) << n;
  }
}

// The second frame of a pair stands from the pass's second placement until the next pass's
// first; the first frame only between the two placements. A refresh shows the picture as the
// write it falls in leaves it, so the first frame is shown by the refreshes that fall in the
// first placement: about that placement's share of the pass, as on the PC, whose display caught
// the picture wherever the loop was.
TEST(Pacing, RefreshesShowTheFirstFrameInAFairShare) {
  FakeClock clock;
  Pacer pacer(clock, PaceSetting{});
  const HoverRun run = hover(clock, pacer, 30);
  ASSERT_GT(run.refreshes, 1700);
  const double share = static_cast<double>(run.refreshesShowingFirst) / run.refreshes;
  const double expected = 310 * paceCosts(2000).nsPerByte / 500'000;  // 0.45
  EXPECT_NEAR(share, expected, 0.05);
  EXPECT_GT(run.refreshesShowingFirst, 0);
}

// Nothing between two refreshes can be seen: the pacer sleeps once a refresh, until its moment,
// and the passes up to the next one run at once.
TEST(Pacing, WakesOnceARefreshAtItsMoment) {
  for (const nanoseconds work : {nanoseconds(0), nanoseconds(2000)}) {
    SCOPED_TRACE(work.count());
    FakeClock clock(work);
    Pacer pacer(clock, PaceSetting{});
    const HoverRun run = hover(clock, pacer, 5);
    ASSERT_GE(clock.sleeps.size(), 5u * 59u);
    EXPECT_LE(clock.sleeps.size(), static_cast<std::size_t>(run.refreshes));
    const nanoseconds origin = clock.start() + work;  // the pacer's first look
    for (std::size_t i = 0; i < clock.wakes.size(); ++i) {
      // Woken at the i-th refresh moment of the run, counted from its start.
      EXPECT_EQ(clock.wakes[i] - origin, kRefreshPeriod * static_cast<long>(i + 1)) << i;
    }
  }
}

// A minimised window: the program flies on at its speed, but wakes ten times a second and runs
// the passes of the refreshes in between in one burst. Seen again, it wakes at every refresh.
TEST(Pacing, UnseenWakesTenTimesASecondAndKeepsTheSpeed) {
  FakeClock clock;
  Pacer pacer(clock, PaceSetting{});
  pacer.seen(false);
  HoverRun run = hover(clock, pacer, 10);
  EXPECT_NEAR(run.passesPerSecond, 2000, 20);
  EXPECT_NEAR(static_cast<double>(run.refreshes) / 10, 60, 1);
  EXPECT_LE(clock.sleeps.size(), 10u * 10u);
  EXPECT_GE(clock.sleeps.size(), 10u * 9u);
  pacer.seen(true);
  clock.sleeps.clear();
  run = hover(clock, pacer, 5);
  EXPECT_GE(clock.sleeps.size(), 5u * 59u);
}

TEST(Pacing, AStallIsNotCaughtUpByARace) {
  FakeClock clock;
  Pacer pacer(clock, PaceSetting{});
  hover(clock, pacer, 1);
  clock.sleepFor(std::chrono::seconds(2));  // the process was stopped
  clock.sleeps.clear();
  // Right after, the pacer sleeps again within a little more than the lag it forgives.
  long passesBeforeSleeping = 0;
  while (clock.sleeps.empty()) {
    pacer.written(310);
    pacer.written(310);
    pacer.polled();
    ++passesBeforeSleeping;
  }
  // The lag is found at the next refresh, and the lag forgiven runs up to the refresh after it.
  EXPECT_LE(passesBeforeSleeping,
            2000 * (kLagLimit.count() + 2 * kRefreshPeriod.count()) / 1'000'000'000 + 2);
}

TEST(Pacing, UnpacedNeverSleepsAndShowsAtMostSixtyPicturesASecond) {
  FakeClock clock(nanoseconds(30'000));  // the machine's own speed: 30 us a look
  Pacer pacer(clock, PaceSetting{std::nullopt});
  const HoverRun run = hover(clock, pacer, 3);
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_GT(run.passesPerSecond, 100'000);
  EXPECT_LE(run.refreshes, 3 * 60 + 1);
  EXPECT_GE(run.refreshes, 3 * 60 - 1);
  // The clock is read once in many writes and polls: it costs more than a pass.
  EXPECT_LE(static_cast<double>(clock.looks), run.passesPerSecond * 3 * 3 / kCallsPerClockLook + 2);
}

struct SettingCase {
  const char* value;
  std::optional<PaceSetting> expected;
};

TEST(Pacing, SettingFromTavroSpeed) {
  const SettingCase cases[] = {
      {nullptr, PaceSetting{}},
      {"", PaceSetting{}},
      {"2000", PaceSetting{2000}},
      {"1", PaceSetting{1}},
      {"0150", PaceSetting{150}},
      {"1000000000", PaceSetting{1'000'000'000}},
      {"max", PaceSetting{std::nullopt}},
      {"0", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"12x", std::nullopt},
      {" 12", std::nullopt},
      {"1.5", std::nullopt},
      {"MAX", std::nullopt},
      {"1000000001", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const SettingCase& c : cases) {
    const PaceSettingChoice got = parsePaceSetting(c.value);
    EXPECT_EQ(got.setting, c.expected) << (c.value ? c.value : "(unset)");
    if (!c.expected) {
      EXPECT_NE(got.problem.find("TAVRO_SPEED="), std::string::npos) << got.problem;
      EXPECT_EQ(got.problem.find('\n'), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tavro
