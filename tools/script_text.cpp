/*
 * Splits script text into lines and tokens and turns tokens into numbers. Tokens own their text,
 * since escapes change it, while scriptLines returns views that need the caller's text alive. The
 * number parsers take the sign themselves and refuse a token with characters left over.
 */
#include "tools/script_text.h"

#include <charconv>

namespace tavro {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// A line feed ends a line and starts none: "a\n\nb" gives "a", "" and "b", while "a\n" gives "a"
// alone.
std::vector<std::string_view> scriptLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool isSkippedLine(std::string_view line) {
  for (char c : line) {
    if (isBlank(c)) continue;
    return c == '#';
  }
  return true;
}

std::optional<std::vector<Token>> tokenize(std::string_view line, std::string& message) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (true) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size()) return tokens;
    Token token;
    // A quote opens a string just at the start of a token; inside a bare word it is an ordinary
    // character.
    if (line[i] != '"') {
      const size_t start = i;
      while (i < line.size() && !isBlank(line[i])) ++i;
      token.text = std::string(line.substr(start, i - start));
      tokens.push_back(std::move(token));
      continue;
    }
    token.quoted = true;
    ++i;
    bool closed = false;
    while (i < line.size()) {
      const char c = line[i++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c != '\\') {
        token.text.push_back(c);
        continue;
      }
      if (i == line.size()) break;
      const char e = line[i++];
      if (e == '\\' || e == '"') {
        token.text.push_back(e);
      } else if (e == 'x' && i + 1 < line.size() && hexDigit(line[i]) >= 0 &&
                 hexDigit(line[i + 1]) >= 0) {
        // \x41 gives 4 * 16 + 1 = 65, the letter A.
        token.text.push_back(static_cast<char>(hexDigit(line[i]) * 16 + hexDigit(line[i + 1])));
        i += 2;
      } else {
        message = "bad escape in string (only \\\\, \\\" and \\xHH)";
        return std::nullopt;
      }
    }
    if (!closed) {
      message = "string not closed";
      return std::nullopt;
    }
    if (i < line.size() && !isBlank(line[i])) {
      message = "no blank after string";
      return std::nullopt;
    }
    tokens.push_back(std::move(token));
  }
}

std::optional<int64_t> parseInteger(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  int base = 10;
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    base = 16;
    token.remove_prefix(2);
  }
  // from_chars takes a minus sign of its own, so without this test "--5" would come out as 5.
  if (token.empty() || token[0] == '+' || token[0] == '-') return std::nullopt;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value, base);
  if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  // The magnitude is at most INT64_MAX, so the negation cannot overflow; the lowest int64_t is
  // refused above as out of range.
  return negative ? -value : value;
}

std::optional<float> parseReal(std::string_view token) {
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  // Keeps out a second sign and the words inf and nan, which from_chars would accept.
  if (token.empty() || !((token[0] >= '0' && token[0] <= '9') || token[0] == '.')) {
    return std::nullopt;
  }
  float value = 0;
  // The fixed format leaves an exponent unread, so "1e3" stops at the e and is refused.
  const auto [end, ec] =
      std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace tavro
