// Code page 437, the PC's character set, both ways: what each of its 256 codes shows, and which
// code a character has.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tavro {

// The Unicode character that each code of code page 437 shows (0x01-0x1F and 0x7F as their
// graphic characters); 0 for code 0x00, which is blank.
extern const std::array<char32_t, 256> kCodePage437;

// The character that code `code` shows on the PC's screen: the glyphs of codes 1 to 31 and 127
// are the PC's symbols (smileys, card suits, arrows, the house), code 0 is a blank.
char32_t cp437ToUnicode(uint8_t code);

// The code of a typed character: ASCII, control codes included, keeps its code; every other
// character takes the code whose glyph shows it; a character the PC cannot show has none.
std::optional<uint8_t> unicodeToCp437(char32_t character);

}  // namespace tavro
