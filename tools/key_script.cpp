/*
 * Turns a key script into the presses to replay. parseKeyScript pulls lines from a ScriptReader,
 * splits them at blanks, and checks the pass number before the key. The first bad line ends the
 * work with its number, so a caller gets the full list or one error.
 */
#include "tools/key_script.h"

#include <charconv>

#include "tools/key_form.h"

namespace tavro {
namespace {

// from_chars stops at the first character it cannot use, so the comparison with the end refuses
// "12x". A value beyond 64 bits fails through ec.
std::optional<uint64_t> parseDecimal(std::string_view s, uint64_t max) {
  if (s.empty() || s[0] < '0' || s[0] > '9') return std::nullopt;
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v > max) return std::nullopt;
  return v;
}

// The words of a line, split at blanks. A key script has no strings: a double quote is a key
// like any other printable character.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  size_t i = 0;
  while (true) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i == line.size()) return out;
    const size_t start = i;
    while (i < line.size() && !blank(line[i])) ++i;
    out.push_back(line.substr(start, i - start));
  }
}

}  // namespace

std::variant<std::vector<ReplayKey>, ScriptError> parseKeyScript(ScriptReader& reader,
                                                                 std::optional<uint64_t> dropFrom) {
  std::vector<ReplayKey> keys;
  while (const std::optional<std::string_view> line = reader.next()) {
    const int number = reader.line();
    if (isSkippedLine(*line)) continue;
    const std::vector<std::string_view> fields = words(*line);
    if (fields.size() != 2) return ScriptError{number, "expected 'PASS KEY'"};
    const auto pass = parseDecimal(fields[0], UINT64_MAX);
    if (!pass || *pass == 0) {
      return ScriptError{number,
                         "PASS must be a whole number from 1 to " + std::to_string(UINT64_MAX)};
    }
    const std::optional<KeyPress> key = parseKeyForm(fields[1]);
    if (!key) {
      return ScriptError{number,
                         "KEY must be one printable character, byte:N or scan:N (N from 0 to 255)"};
    }
    // With dropFrom 100, a press at pass 99 is kept and one at pass 100 is dropped. Dropped
    // presses do not count towards kMostKeyPresses.
    if (dropFrom && *pass >= *dropFrom) continue;
    if (keys.size() == kMostKeyPresses) {
      return ScriptError{
          number, "the script has more than " + std::to_string(kMostKeyPresses) + " key presses"};
    }
    keys.push_back({*pass, *key});
  }
  // next() also returns nullopt on a problem; without this test a script cut short would pass as
  // complete.
  if (reader.problem()) return *reader.problem();
  return keys;
}

std::variant<std::vector<ReplayKey>, ScriptError> parseKeyScript(std::string_view text) {
  ScriptReader reader(text);
  return parseKeyScript(reader);
}

}  // namespace tavro
