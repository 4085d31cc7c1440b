#include "platform/pacing.h"

#include <time.h>

#include "platform/fp_environment.h"
#include "platform/timed_wait.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace tavro {

std::chrono::nanoseconds SteadyClock::now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

void SteadyClock::sleepFor(std::chrono::nanoseconds duration) {
  if (duration.count() <= 0) return;
  const timespec t = timespecOf(duration);
  // A signal cuts the sleep short; the pacer sleeps again on the next write if still ahead.
  nanosleep(&t, nullptr);
}

PaceSettingChoice parsePaceSetting(const char* value) {
  if (value == nullptr || *value == '\0') return {PaceSetting{}, {}};
  if (std::strcmp(value, "max") == 0) return {PaceSetting{std::nullopt}, {}};
  const std::string text = value;
  const auto bad = [&](const std::string& why) {
    return PaceSettingChoice{std::nullopt, "TAVRO_SPEED=" + text + ": " + why};
  };
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return bad("give a whole number of passes a second (default " +
               std::to_string(kDefaultPassesPerSecond) + "), or max to run unpaced");
  }
  uint64_t n = 0;
  for (char c : text) {
    n = n * 10 + static_cast<uint64_t>(c - '0');
    if (n > kMostPassesPerSecond) {
      return bad("at most " + std::to_string(kMostPassesPerSecond) +
                 " passes a second; use max to run unpaced");
    }
  }
  if (n == 0) return bad("the number of passes a second must be at least 1");
  return {PaceSetting{static_cast<uint32_t>(n)}, {}};
}

PaceCosts paceCosts(uint32_t passesPerSecond) {
  const double passNs = 1e9 / passesPerSecond;
  return {passNs * (1 - kPollShare) / kHoverPassBytes, passNs * kPollShare};
}

uint64_t Moments::reached(double ns) {
  if (ns < period_) return 0;
  // Counted from the start, so that the moments never drift however many have passed.
  const auto index = static_cast<uint64_t>(std::floor(ns / period_));
  if (index <= reachedIndex_) return 0;
  const uint64_t count = index - reachedIndex_;
  reachedIndex_ = index;
  latest_ = static_cast<double>(index) * period_;
  nextBound_ = (latest_ + period_) * (1 - 1e-9);
  return count;
}

Moments::Moments(double periodNs) : period_(periodNs), nextBound_(periodNs * (1 - 1e-9)) {}

Pacer::Pacer(Clock& clock, PaceSetting setting)
    : clock_(clock),
      paced_(setting.passesPerSecond.has_value()),
      origin_(clock.now()),
      emulated_(paced_ ? paceCosts(*setting.passesPerSecond) : PaceCosts{}),
      refreshes_(static_cast<double>(kRefreshPeriod.count())) {}

void Pacer::resumeNow() {
  holding_ = false;  // its moment lies in the time the host held the run
  origin_ = clock_.now() - std::chrono::nanoseconds(static_cast<int64_t>(emulated_.ns()));
}

void Pacer::repace(PaceSetting setting) {
  const double standing = timeNs();
  paced_ = setting.passesPerSecond.has_value();
  emulated_ = EmulatedTime(paced_ ? paceCosts(*setting.passesPerSecond) : PaceCosts{});
  emulated_.notBefore(standing);
  resumeNow();
}

double Pacer::elapsedNs() {
  return lastNowNs_ = static_cast<double>((clock_.now() - origin_).count());
}

void Pacer::sleepNs(double ns) {
  // A host's clock may do the host's work while it waits (a window's events).
  const FpEnvironmentKept kept;
  clock_.sleepFor(std::chrono::nanoseconds(static_cast<int64_t>(std::ceil(ns))));
}

bool Pacer::sleepUnlessInputNs(double ns) {
  const FpEnvironmentKept kept;
  return clock_.sleepUnlessInput(std::chrono::nanoseconds(static_cast<int64_t>(std::ceil(ns))));
}

double Pacer::heldShown(double now) {
  const double ahead = heldMoment_ - now;
  if (ahead >= static_cast<double>(kShortestSleep.count())) {
    sleepNs(ahead);
    now = elapsedNs();
  }
  if (showHeld_) showHeld_();
  holding_ = false;
  return now;
}

bool Pacer::refreshReached() {
  double now = elapsedNs();
  const double standing = emulated_.ns();
  emulated_.notBefore(now - static_cast<double>(kLagLimit.count()));
  if (emulated_.ns() != standing) ++laggedBehind_;
  wokeEarly_ = false;
  // One write may pass several refreshes: they all show the picture it leaves.
  if (refreshes_.reached(emulated_.ns()) == 0) return false;
  // The held picture first, at its own moment: the one this write left comes after it.
  if (holding_) now = heldShown(now);
  if (refreshes_.latestIndex() - lastWake_ >= refreshesPerWake_) {
    lastWake_ = refreshes_.latestIndex();
    const double ahead = refreshes_.latest() - now;
    if (ahead >= static_cast<double>(kShortestSleep.count()) && sleepUnlessInputNs(ahead)) {
      wokeEarly_ = holding_ = true;
      heldMoment_ = refreshes_.latest();
    }
  }
  return true;
}

bool Pacer::clockLooked() {
  untilClockLook_ = kCallsPerClockLook;
  return refreshes_.reached(elapsedNs()) > 0;
}

}  // namespace tavro
