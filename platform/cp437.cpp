/*
 * Converts code page 437 bytes one at a time into the locale's multibyte text, with one conversion
 * state carried along the whole string.
 */
#include "platform/cp437.h"

#include <climits>
#include <cwchar>

namespace tavro {

std::string cp437ToLocaleText(std::string_view text) {
  std::string out;
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (const char c : text) {
    const auto code = static_cast<uint8_t>(c);
    if ((code >= 0x20 && code < 0x7F) || code == '\r' || code == '\n' || code == '\b' ||
        code == 7) {
      out += c;
      continue;
    }
    const std::size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(cp437ToUnicode(code)), &state);
    if (n == static_cast<std::size_t>(-1)) {
      out += '?';
      // A failed wcrtomb leaves the state unspecified, so the next character starts from a fresh
      // one.
      state = {};
    } else {
      out.append(bytes, n);
    }
  }
  return out;
}

}  // namespace tavro
