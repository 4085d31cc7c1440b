// The PC keyboard's own repeat: a key held down types again 500 ms after it went down, then 10.9
// times a second, whatever the host's repeat is set to. Only the key that went down last
// repeats, as on the PC: a second key held with the first takes the repeat over, and the first
// does not take it back when the second comes up.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "pc/key_press.h"
#include "platform/key_queue.h"

namespace tavro {

// The PC keyboard's default typematic delay and rate.
inline constexpr std::chrono::nanoseconds kRepeatDelay{500'000'000};
inline constexpr std::chrono::nanoseconds kRepeatInterval{91'743'119};  // 1 / 10.9 s

// Whose repeat a held key follows: the PC's (the host's own repeats dropped) or the host's.
enum class RepeatSetting { pc, host };

inline constexpr const char* kRepeatSettingName = "TAVRO_REPEAT";

struct RepeatSettingChoice {
  std::optional<RepeatSetting> setting;
  std::string problem;  // one line, when `setting` is empty
};
// Reads the value of TAVRO_REPEAT (or the page's repeat=): absent or empty for pc, "pc" or
// "host"; `name` heads the problem.
RepeatSettingChoice parseRepeatSetting(const char* value, const char* name = kRepeatSettingName);

// Times the repeats of the held key on a monotonic clock's readings; the caller passes the time
// of each event and of each look.
class KeyRepeat {
 public:
  // `key` went down at `now`: it repeats from now + kRepeatDelay on.
  void pressed(KeyPress key, std::chrono::nanoseconds now);
  // `key` came up at `now`: the repeats due until then are pushed, then, if it is the one that
  // repeats, it stops.
  void released(KeyPress key, std::chrono::nanoseconds now, KeyQueue& out);
  // Every key came up (the window lost the keyboard): no repeat goes on.
  void releasedAll(std::chrono::nanoseconds now, KeyQueue& out);
  // Pushes the repeats that have fallen due by `now`, each once; those the queue has no room
  // for are dropped, as the PC's buffer drops them.
  void due(std::chrono::nanoseconds now, KeyQueue& out);

  bool repeating() const { return held_.has_value(); }

 private:
  std::optional<KeyPress> held_;
  std::chrono::nanoseconds next_{0};
};

}  // namespace tavro
