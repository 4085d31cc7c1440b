// Code page 437, the PC's character set, both ways: what each of its 256 codes shows, and which
// code a character typed on a keyboard has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

// The character that code `code` shows on the PC's screen: the glyphs of codes 1 to 31 and 127
// are the PC's symbols (smileys, card suits, arrows, the house), code 0 is a blank.
char32_t cp437ToUnicode(uint8_t code);

// The code of a typed character: ASCII, control codes included, keeps its code; every other
// character takes the code whose glyph shows it; a character the PC cannot show has none.
std::optional<uint8_t> unicodeToCp437(char32_t character);

// Text of code page 437 bytes as the current locale (LC_CTYPE) writes it, for a terminal: the
// printable ASCII characters and the controls CR, LF, BS and BEL as they are, every other code
// as the character it shows, "?" where the locale has none.
std::string cp437ToLocaleText(std::string_view text);

}  // namespace tavro
