/*
 * Turns raw bytes into printable message text, one byte at a time within the limit; file names go
 * through the same escaping with their own, longer limit.
 */
#include "tools/shown_text.h"

#include <cstdio>

namespace tavro {

std::string shown(std::string_view text, std::size_t limit) {
  std::string out;
  const std::string_view kept = text.substr(0, limit);
  for (const char c : kept) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      // Four characters, as in \x0a, and the closing null.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  if (kept.size() < text.size()) out += "...";
  return out;
}

std::string shownFile(std::string_view path) {
  return path == "-" ? "standard input" : shown(path, kShownPathBytes);
}

}  // namespace tavro
