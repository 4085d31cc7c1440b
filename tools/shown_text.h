// Input as it may appear in a one-line message: bytes that a terminal would act on or that would
// cut the line are shown as \xHH, and a long token is cut with an ellipsis.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavro {

inline constexpr std::size_t kShownTokenBytes = 40;
inline constexpr std::size_t kShownPathBytes = 200;

// Bytes 0x20..0x7E stand for themselves, every other byte is written \xHH; past `limit` bytes of
// the input, "..." stands for the rest.
std::string shown(std::string_view text, std::size_t limit = kShownTokenBytes);

// A file name of a message: standard input for "-".
std::string shownFile(std::string_view path);

}  // namespace tavro
