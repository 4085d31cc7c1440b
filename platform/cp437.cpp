#include "platform/cp437.h"

#include <array>
#include <climits>
#include <cwchar>

#include "platform/glyphs.h"

namespace tavro {
namespace {

// Characters that are written differently but look like a glyph of the PC.
struct Alias {
  char32_t character;
  uint8_t code;
};
constexpr std::array<Alias, 3> kAliases = {{
    {0x03B2, 0xE1},  // Greek beta, shown by the sharp s
    {0x03BC, 0xE6},  // Greek mu, shown by the micro sign
    {0x2126, 0xEA},  // the ohm sign, shown by omega
}};

}  // namespace

// The table of what each code shows is the glyph loader's; code 0 shows a blank.
char32_t cp437ToUnicode(uint8_t code) {
  return code == 0 ? U' ' : kCodePage437[code];
}

std::optional<uint8_t> unicodeToCp437(char32_t character) {
  if (character < 0x80) return static_cast<uint8_t>(character);
  for (unsigned code = 0x80; code < 256; ++code) {
    if (kCodePage437[code] == character) return static_cast<uint8_t>(code);
  }
  // The symbols of the control codes and of 127.
  for (unsigned code = 1; code < 32; ++code) {
    if (kCodePage437[code] == character) return static_cast<uint8_t>(code);
  }
  if (character == kCodePage437[0x7F]) return uint8_t{0x7F};
  for (const Alias& a : kAliases) {
    if (a.character == character) return a.code;
  }
  return std::nullopt;
}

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
      state = {};
    } else {
      out.append(bytes, n);
    }
  }
  return out;
}

}  // namespace tavro
