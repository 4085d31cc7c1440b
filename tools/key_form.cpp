#include "tools/key_form.h"

#include <charconv>
#include <cstdint>

namespace tavro {
namespace {

std::optional<uint8_t> parseCode(std::string_view s) {
  if (s.empty() || s[0] < '0' || s[0] > '9') return std::nullopt;
  unsigned v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v > 255) return std::nullopt;
  return static_cast<uint8_t>(v);
}

}  // namespace

std::optional<KeyPress> parseKeyForm(std::string_view key) {
  if (key.size() == 1) {
    const auto c = static_cast<unsigned char>(key[0]);
    if (c < 0x21 || c > 0x7E) return std::nullopt;
    return KeyPress{c, 0};
  }
  if (key.starts_with("byte:")) {
    const auto code = parseCode(key.substr(5));
    if (!code) return std::nullopt;
    // A character code of 0 comes out of the poll as the two-byte text 0, 0 (the keyboard
    // delivers no one-byte text of code 0); the key table treats both alike.
    return KeyPress{*code, 0};
  }
  if (key.starts_with("scan:")) {
    const auto code = parseCode(key.substr(5));
    if (!code) return std::nullopt;
    return KeyPress{0, *code};
  }
  return std::nullopt;
}

}  // namespace tavro
