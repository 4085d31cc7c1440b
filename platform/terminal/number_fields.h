// The numbers of a terminal's control sequence: digits only, split by a separator, an empty one
// standing for 0.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace tavro {

// Nothing when anything but digits and `separator` stands in `text`, or a number passes
// `largest` (no answer or key gives one that large).
template <class Number>
std::optional<std::vector<Number>> numberFields(std::string_view text, char separator,
                                                Number largest) {
  std::vector<Number> out{0};
  for (const char c : text) {
    if (c == separator) {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      out.back() = static_cast<Number>(out.back() * 10 + static_cast<Number>(c - '0'));
      if (out.back() > largest) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace tavro
