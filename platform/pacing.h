// Pacing like the PC. The flight loop never waits: on a modern machine it would run millions of
// passes a second, and the tilt, which decays per pass, would never be seen. So the real backends
// play the part of the PC's speed: every write to the picture costs emulated time in proportion
// to the bytes it changes, every poll of the keyboard a little, and the backend sleeps while
// emulated time is ahead of the clock. The display refreshes 59.92 times a second of emulated time
// and shows the picture as it stands at that moment, so the first frame of each pair, which
// stands between the pass's two placements, is seen in a fair share of refreshes, as on the PC.
// Nothing between two refreshes can be seen, so the pacer wakes only for them: the passes up to
// the next refresh run at once, and the write that reaches it waits for its moment. A key that
// comes during that wait ends it: the program goes on to its next poll and takes the key there,
// at the same emulated moment as if the wait had lasted, and the picture the write left is held
// and shown at its own moment, from the next wait.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tavro {

// Time as the pacer sees it; tests put a fake clock in its place.
class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic.
  virtual std::chrono::nanoseconds now() = 0;
  virtual void sleepFor(std::chrono::nanoseconds duration) = 0;
  // Sleeps as sleepFor does, but a host that sees its input arrive ends the wait then: true when
  // it did (input waits to be read), false when the whole time was slept (or a signal cut it
  // short, as it cuts sleepFor).
  virtual bool sleepUnlessInput(std::chrono::nanoseconds duration) {
    sleepFor(duration);
    return false;
  }
};

// The machine's monotonic clock; sleeps really sleep.
class SteadyClock : public Clock {
 public:
  std::chrono::nanoseconds now() override;
  void sleepFor(std::chrono::nanoseconds duration) override;
};

inline constexpr uint32_t kDefaultPassesPerSecond = 2000;
// Larger speeds would make the cost of a byte too small to count.
inline constexpr uint32_t kMostPassesPerSecond = 1'000'000'000;

// How fast the program runs: passes a second of a hovering helicopter, or unpaced.
struct PaceSetting {
  std::optional<uint32_t> passesPerSecond = kDefaultPassesPerSecond;  // empty: unpaced
  friend bool operator==(const PaceSetting&, const PaceSetting&) = default;
};

struct PaceSettingChoice {
  std::optional<PaceSetting> setting;
  std::string problem;  // one line, when `setting` is empty
};
// Reads the value of TAVRO_SPEED: absent or empty for the default, a positive whole number of
// passes a second, or "max" for unpaced.
PaceSettingChoice parsePaceSetting(const char* value);

// What a hovering pass writes: two 38 x 31 frames at the start position, 10 bytes a row each.
inline constexpr double kHoverPassBytes = 2 * 31 * 10;
// The share of a pass that its poll of the keyboard costs.
inline constexpr double kPollShare = 0.1;

struct PaceCosts {
  double nsPerByte = 0;
  double nsPerPoll = 0;
};
// The costs that make a hovering pass last 1 / passesPerSecond seconds.
PaceCosts paceCosts(uint32_t passesPerSecond);

// Emulated time: every write of picture bytes and every poll of the keyboard costs its share of
// a hovering pass. The one account of the PC's time, kept by the paced display and by recordings
// alike.
class EmulatedTime {
 public:
  explicit EmulatedTime(PaceCosts costs) : costs_(costs) {}
  // Each returns the time after the write or poll, in nanoseconds from the start.
  double written(std::size_t bytes) { return ns_ += static_cast<double>(bytes) * costs_.nsPerByte; }
  double polled() { return ns_ += costs_.nsPerPoll; }
  // Brings the time up to `ns` if it is behind.
  void notBefore(double ns) { ns_ = std::max(ns_, ns); }
  double ns() const { return ns_; }

 private:
  PaceCosts costs_;
  double ns_ = 0;
};

// Moments one period apart, the first one period after the start: the refreshes of the
// display, the frames of a recording.
class Moments {
 public:
  explicit Moments(double periodNs);
  // How many moments not counted before lie at or before `ns` (0 when none); the latest of them
  // is then latest().
  uint64_t reached(double ns);
  // False only when reached(ns) would be 0: one comparison, for the writes between moments.
  bool mayReach(double ns) const { return ns >= nextBound_; }
  double latest() const { return latest_; }
  double period() const { return period_; }
  // Of the latest moment counted, the first being 1; 0 before it.
  uint64_t latestIndex() const { return reachedIndex_; }

 private:
  double period_;
  uint64_t reachedIndex_ = 0;
  double latest_ = 0;
  double nextBound_;  // a little before the next moment, whatever the rounding of reached()
};

// The colour graphics adapter's refresh: 912 x 262 clocks of 14.31818 MHz, 59.92 a second. Its
// period is no whole number of passes, so refreshes fall all over the pass, as they did on the PC.
inline constexpr std::chrono::nanoseconds kRefreshPeriod{16'688'155};
// A refresh closer than this is not slept for: waking costs more than the moment is late.
inline constexpr std::chrono::nanoseconds kShortestSleep{200'000};
// While nobody sees the display the pacer wakes once every this many refreshes (10 a second),
// and the refreshes in between come as soon as emulated time reaches them.
inline constexpr uint64_t kRefreshesPerUnseenWake = 6;
// Unpaced, the clock is read at every this many writes and polls (a fraction of a millisecond
// apart): reading it costs more than a pass (in the browser, several), and refreshes 16.7 ms
// apart need no finer time.
inline constexpr uint32_t kCallsPerClockLook = 1024;
// Emulated time never falls further behind the clock than this, so that after a stall (a slow
// picture, a stopped process) the program does not race to catch up.
inline constexpr std::chrono::nanoseconds kLagLimit{20'000'000};

class Pacer {
 public:
  Pacer(Clock& clock, PaceSetting setting);

  // A write of `bytes` picture bytes. True when a refresh of the display falls in it: the picture
  // as it stands after this write is what that refresh shows, and the pacer has waited until the
  // refresh's moment (unpaced: true at most once a refresh period of the clock). Between
  // refreshes it neither reads the clock nor sleeps.
  bool written(std::size_t bytes) {
    return paced_ ? spent(emulated_.written(bytes)) : unpacedCall();
  }
  // A poll of the keyboard; true as for `written`.
  bool polled() { return paced_ ? spent(emulated_.polled()) : unpacedCall(); }

  // Whether anybody sees the display: while not, the pacer wakes only every
  // kRefreshesPerUnseenWake-th refresh.
  void seen(bool seen) { refreshesPerWake_ = seen ? 1 : kRefreshesPerUnseenWake; }

  bool paced() const { return paced_; }
  // The host's own setting-up (a terminal's questions, a window opening) costs the run no time:
  // the clock's time now is the run's time now.
  void resumeNow();
  // From now on at `setting`'s pace (a replay played unpaced goes on at a person's pace), the
  // run's time going on from where it stands.
  void repace(PaceSetting setting);
  // Unpaced, how many writes and polls from now on neither look at the clock nor report a
  // refresh; 0 when paced. `uneventfulMade` counts that many or fewer as made.
  uint32_t uneventfulCalls() const { return paced_ ? 0 : untilClockLook_ - 1; }
  void uneventfulMade(uint32_t calls) { untilClockLook_ -= calls; }
  // How many times the lag limit moved emulated time on: 0 for a run that kept its pace, whose
  // every write and poll fell at the same emulated moment as in a replay.
  uint64_t laggedBehind() const { return laggedBehind_; }
  // Where the run stands, in nanoseconds from the start: emulated time when paced, else the
  // clock's time at the last write or poll.
  double timeNs() const { return paced_ ? emulated_.ns() : lastNowNs_; }
  // The moment of the latest refresh that `written` or `polled` reported, since the pacer began:
  // emulated time, or the clock's time when unpaced; 0 before the first. While a held refresh is
  // shown, its moment.
  std::chrono::nanoseconds lastRefresh() const {
    return std::chrono::nanoseconds(
        static_cast<int64_t>(holding_ ? heldMoment_ : refreshes_.latest()));
  }
  // Right after `written` or `polled` reported a refresh: input ended the wait for its moment
  // before it came. Its picture is then held by the caller, not shown, and shown at its moment
  // by `showHeld`, called from the next refresh's wait, which first sleeps until then.
  bool wokeEarly() const { return wokeEarly_; }
  void showHeldWith(std::function<void()> showHeld) { showHeld_ = std::move(showHeld); }

 private:
  bool spent(double emulatedNs) { return refreshes_.mayReach(emulatedNs) && refreshReached(); }
  bool unpacedCall() { return --untilClockLook_ == 0 && clockLooked(); }
  bool refreshReached();
  bool clockLooked();
  double elapsedNs();
  void sleepNs(double ns);
  bool sleepUnlessInputNs(double ns);
  // Sleeps until the held refresh's moment and has its picture shown; the clock's time after.
  double heldShown(double now);

  Clock& clock_;
  bool paced_;
  std::chrono::nanoseconds origin_;
  EmulatedTime emulated_;  // since `origin_`
  Moments refreshes_;
  double lastNowNs_ = 0;
  uint64_t laggedBehind_ = 0;
  uint32_t untilClockLook_ = 1;
  uint64_t refreshesPerWake_ = 1;
  uint64_t lastWake_ = 0;  // the index of the refresh the pacer last slept for
  bool wokeEarly_ = false;
  // A refresh whose wait input ended: its moment is still to come. While one is held, no wait is
  // cut short, so the program runs at most one refresh ahead of the clock, however much input
  // comes.
  bool holding_ = false;
  double heldMoment_ = 0;
  std::function<void()> showHeld_;
};

}  // namespace tavro
