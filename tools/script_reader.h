// Scripts read line by line, so that no input, however long or endless, is held whole. A line
// longer than kLongestLine or a script of more than kMostLines lines is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/script_text.h"

namespace tavro {

inline constexpr std::size_t kLongestLine = std::size_t{1} << 20;  // 1 MB
inline constexpr int kMostLines = 1 << 24;                         // 16,777,216

// What a script may be; smaller limits and reads for tests and fuzzing.
struct ScriptLimits {
  std::size_t longestLine = kLongestLine;
  int mostLines = kMostLines;
  std::size_t readBytes = std::size_t{64} << 10;  // taken from a file at a time
};

class ScriptReader {
 public:
  // Reads the text in memory.
  explicit ScriptReader(std::string_view text, ScriptLimits limits = {})
      : limits_(limits), rest_(text), inMemory_(true) {}
  // Reads the open file `fd` (not closed here) as far as it is needed.
  explicit ScriptReader(int fd, ScriptLimits limits = {}) : limits_(limits), fd_(fd) {}

  // The next line without its line end, valid until the next call; nullopt at the end of the
  // script or on a problem. line() is its number, from 1.
  std::optional<std::string_view> next();
  int line() const { return line_; }
  // Why reading stopped early: the line it concerns (0 for the file as a whole) and the reason.
  const std::optional<ScriptError>& problem() const { return problem_; }

 private:
  bool fill();
  std::optional<std::string_view> take(std::size_t end, std::size_t skip);

  ScriptLimits limits_;
  std::string_view rest_;  // in memory: what is left; from a file: the unread part of `buffer_`
  bool inMemory_ = false;
  int fd_ = -1;
  bool atEnd_ = false;
  std::string buffer_;
  int line_ = 0;
  std::optional<ScriptError> problem_;
};

// Opens a script for ScriptReader: a path, or "-" for standard input. -1 when it cannot be
// opened, with errno set.
int openScript(const std::string& path);

}  // namespace tavro
