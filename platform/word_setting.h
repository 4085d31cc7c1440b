// A setting that is one of two words: unset, empty or the first word gives the first (the
// default), the second word the second, anything else one line that says what to use.
#pragma once

#include <cstring>
#include <string>

namespace tavro {

// `Choice` holds `setting` (an optional of the setting) and `problem`; `advice` follows
// "NAME=VALUE" in the problem's line.
template <class Choice, class Setting>
Choice chooseWord(const char* value, const char* name, const char* first, Setting firstSetting,
                  const char* second, Setting secondSetting, const char* advice) {
  if (value == nullptr || *value == '\0' || std::strcmp(value, first) == 0) {
    return {firstSetting, {}};
  }
  if (std::strcmp(value, second) == 0) return {secondSetting, {}};
  return {std::nullopt, std::string(name) + "=" + value + advice};
}

}  // namespace tavro
