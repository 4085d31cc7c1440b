// What the two headless tools' script readers share: lines, tokens and numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro {

// A script that cannot be read: the line (from 1) and what is wrong with it.
struct ScriptError {
  int line = 0;
  std::string message;
};

// The lines of a script, without their line ends.
std::vector<std::string_view> scriptLines(std::string_view text);

// A blank line, or one whose first non-blank character is '#'.
bool isSkippedLine(std::string_view line);

// Splits a line into tokens separated by blanks. A token in double quotes is a string: inside it
// \\, \" and \xHH are escapes and every other byte stands for itself; `quoted` tells strings from
// bare tokens. Empty on a malformed string (the message says why).
struct Token {
  std::string text;
  bool quoted = false;
};
std::optional<std::vector<Token>> tokenize(std::string_view line, std::string& message);

// A whole number: decimal, optionally signed, or hexadecimal with 0x.
std::optional<int64_t> parseInteger(std::string_view token);
// A decimal real, read as a single-precision value.
std::optional<float> parseReal(std::string_view token);

}  // namespace tavro
