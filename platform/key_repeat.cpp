/*
 * Works out repeats from the times the caller passes in, with no timer of its own: a press sets
 * the deadline, and later looks and releases push what has fallen due.
 */
#include "platform/key_repeat.h"

#include <cstdint>

#include "platform/word_setting.h"

namespace tavro {

RepeatSettingChoice parseRepeatSetting(const char* value, const char* name) {
  return chooseWord<RepeatSettingChoice>(
      value, name, "pc", RepeatSetting::pc, "host", RepeatSetting::host,
      ": use pc (the PC keyboard's repeat, the default) or host (the host's own repeat)");
}

void KeyRepeat::pressed(KeyPress key, std::chrono::nanoseconds now) {
  held_ = key;
  next_ = now + kRepeatDelay;
}

void KeyRepeat::released(KeyPress key, std::chrono::nanoseconds now, KeyQueue& out) {
  if (held_ != key) return;
  due(now, out);
  held_.reset();
}

void KeyRepeat::releasedAll(std::chrono::nanoseconds now, KeyQueue& out) {
  due(now, out);
  held_.reset();
}

void KeyRepeat::due(std::chrono::nanoseconds now, KeyQueue& out) {
  if (!held_ || now < next_) return;
  // Counted, not looped: after a stall (a stopped process) only a queue's worth can be kept.
  const int64_t count = (now - next_) / kRepeatInterval + 1;
  for (int64_t i = 0; i < count && i < static_cast<int64_t>(KeyQueue::kCapacity); ++i) {
    out.push(*held_);
  }
  // Dropped repeats count too, so a stall leaves no backlog. Looking 600 ms after the press, count
  // is 100 / 91.7 + 1 = 2, and the next is due at about 683 ms.
  next_ += count * kRepeatInterval;
}

}  // namespace tavro
