// The PC keyboard's repeat on its own: when the repeats of a held key fall due, which key repeats
// when several are held, what a release and the loss of the keyboard stop, a stall, and the
// setting that chooses it.
#include "platform/key_repeat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;

constexpr KeyPress kP{'p', 0};
constexpr KeyPress kO{'o', 0};

std::vector<KeyPress> drain(KeyQueue& q) {
  std::vector<KeyPress> keys;
  while (const auto k = q.pop()) keys.push_back(*k);
  return keys;
}

TEST(KeyRepeat, FirstRepeatAfterHalfASecondThenTenPointNineASecond) {
  KeyRepeat r;
  KeyQueue q;
  const nanoseconds t0 = 7s;
  r.pressed(kP, t0);
  // (time after the press, repeats due by then in all)
  const struct {
    nanoseconds at;
    std::size_t total;
  } cases[] = {
      {0ms, 0},
      {499'999'999ns, 0},
      {500ms, 1},
      {kRepeatDelay + kRepeatInterval - 1ns, 1},
      {kRepeatDelay + kRepeatInterval, 2},
      {kRepeatDelay + 5 * kRepeatInterval, 6},
      {2s, 17},  // at 0.5 s and 16 beats later, 1.97 s
  };
  std::size_t total = 0;
  for (const auto& c : cases) {
    r.due(t0 + c.at, q);
    total += drain(q).size();
    EXPECT_EQ(total, c.total) << "at " << c.at.count() << " ns";
  }
  EXPECT_NEAR(1 / std::chrono::duration<double>(kRepeatInterval).count(), 10.9, 1e-6);
}

TEST(KeyRepeat, ReleaseKeepsTheRepeatsDueUntilThenAndStopsTheKey) {
  KeyRepeat r;
  KeyQueue q;
  r.pressed(kP, 0s);
  r.released(kP, kRepeatDelay + kRepeatInterval, q);  // looked at late: two were due
  EXPECT_EQ(drain(q), (std::vector<KeyPress>{kP, kP}));
  r.due(10s, q);
  EXPECT_TRUE(q.empty());
  EXPECT_FALSE(r.repeating());
}

TEST(KeyRepeat, TheLastKeyDownRepeatsAndTheOtherReleaseLeavesIt) {
  KeyRepeat r;
  KeyQueue q;
  r.pressed(kP, 0s);
  r.pressed(kO, 300ms);  // o takes the repeat over; p's never comes
  r.due(799ms, q);
  EXPECT_TRUE(q.empty());
  r.due(800ms, q);
  EXPECT_EQ(drain(q), std::vector<KeyPress>{kO});
  r.released(kP, 850ms, q);  // p up: o goes on
  r.due(800ms + kRepeatInterval, q);
  EXPECT_EQ(drain(q), std::vector<KeyPress>{kO});
  r.released(kO, 1s, q);
  EXPECT_EQ(drain(q), std::vector<KeyPress>{kO});  // at 983 ms, kept by the release
  r.pressed(kP, 2s);                               // p again: its own delay from its own press
  r.due(2s + 499ms, q);
  EXPECT_TRUE(q.empty());
  r.due(2s + 500ms, q);
  EXPECT_EQ(drain(q), std::vector<KeyPress>{kP});
}

TEST(KeyRepeat, LosingTheKeyboardStopsTheRepeat) {
  KeyRepeat r;
  KeyQueue q;
  r.pressed(kP, 0s);
  r.due(1s, q);
  EXPECT_EQ(drain(q).size(), 6u);  // 500, 592, 683, 775, 867, 959 ms
  r.releasedAll(1s, q);
  r.due(5s, q);
  EXPECT_TRUE(q.empty());
  EXPECT_FALSE(r.repeating());
}

TEST(KeyRepeat, AfterAStallOnlyAQueueFullIsKeptAndTheBeatStays) {
  KeyRepeat r;
  KeyQueue q;
  q.push(kO);  // one already waiting
  r.pressed(kP, 0s);
  r.due(1h, q);
  EXPECT_EQ(q.size(), KeyQueue::kCapacity);
  drain(q);
  // The next repeat falls on the beat counted from the press, not an interval after the look.
  const int64_t passed = (1h - kRepeatDelay) / kRepeatInterval;
  const nanoseconds next = kRepeatDelay + (passed + 1) * kRepeatInterval;
  r.due(next - 1ns, q);
  EXPECT_TRUE(q.empty());
  r.due(next, q);
  EXPECT_EQ(q.size(), 1u);
}

TEST(KeyRepeat, SettingIsPcOrHost) {
  const struct {
    const char* value;
    std::optional<RepeatSetting> setting;
  } cases[] = {
      {nullptr, RepeatSetting::pc},  {"", RepeatSetting::pc}, {"pc", RepeatSetting::pc},
      {"host", RepeatSetting::host}, {"HOST", std::nullopt},  {"host ", std::nullopt},
      {"pcx", std::nullopt},         {"0", std::nullopt},
  };
  for (const auto& c : cases) {
    const RepeatSettingChoice choice = parseRepeatSetting(c.value);
    EXPECT_EQ(choice.setting, c.setting) << (c.value ? c.value : "(unset)");
    if (!c.setting) {
      EXPECT_EQ(choice.problem, std::string("TAVRO_REPEAT=") + c.value +
                                    ": use pc (the PC keyboard's repeat, the default) or host "
                                    "(the host's own repeat)");
    } else {
      EXPECT_TRUE(choice.problem.empty());
    }
  }
}

}  // namespace
}  // namespace tavro
