// Code page 437 both ways: what a code shows, and which code a typed character has.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <clocale>

namespace tavro {
namespace {

TEST(CodePage437, EveryCodeComesBackFromWhatItShows) {
  for (unsigned code = 1; code < 256; ++code) {
    const char32_t shown = cp437ToUnicode(static_cast<uint8_t>(code));
    // Below 128 a typed character keeps its ASCII code: the symbols of 1..31 and 127 come back
    // to their codes only when they are typed as the symbols themselves.
    EXPECT_EQ(unicodeToCp437(shown), static_cast<uint8_t>(code)) << code;
  }
  EXPECT_EQ(cp437ToUnicode(0), U' ');
}

TEST(CodePage437, TypedCharacters) {
  const std::pair<char32_t, std::optional<uint8_t>> cases[] = {
      {U'a', 'a'},
      {U'\r', 13},
      {3, 3},
      {U'\u00F9', 0x97},
      {U'\u00E0', 0x85},
      {U'\u00E8', 0x8A},
      {U'\u00C7', 0x80},
      {U'\u00A0', 0xFF},
      {U'\u2591', 0xB0},
      {U'\u263A', 0x01},
      {U'\u2302', 0x7F},
      {U'\u03B2', 0xE1},
      {U'\u20AC', std::nullopt},  // the euro sign came after the PC
      {U'\u00F8', std::nullopt},
      {U'\u0100', std::nullopt},
      {U'\U0001F600', std::nullopt},
  };
  for (const auto& [character, code] : cases) {
    EXPECT_EQ(unicodeToCp437(character), code) << static_cast<uint32_t>(character);
  }
}

TEST(CodePage437, TextForTheLocale) {
  const char* before = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = before ? before : "C";
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  EXPECT_EQ(cp437ToLocaleText("Error 5 at pgm-ctr: 4"), "Error 5 at pgm-ctr: 4");
  EXPECT_EQ(cp437ToLocaleText("gi\x97\r\n"), "gi\xc3\xb9\r\n");
  EXPECT_EQ(cp437ToLocaleText(std::string("\x01\x00", 2)), "\xe2\x98\xba ");
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(cp437ToLocaleText("gi\x97"), "gi?");
  std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
}  // namespace tavro
