// The key script's reader on its own: every printable character is a key as it stands.
#include <gtest/gtest.h>

#include "tools/key_script.h"

namespace tavro {
namespace {

TEST(KeyScript, EveryPrintableCharacterIsItsOwnKeyQuotesAndHashesToo) {
  // Space is left out, as it separates the pass from the key.
  for (int c = 0x21; c <= 0x7E; ++c) {
    const std::string text = "7 " + std::string(1, static_cast<char>(c)) + "\n";
    const auto parsed = parseKeyScript(text);
    const auto* keys = std::get_if<0>(&parsed);
    // The message is read only when the check fails, when the variant holds the error; on success
    // that std::get would throw.
    ASSERT_NE(keys, nullptr) << text << std::get<ScriptError>(parsed).message;
    ASSERT_EQ(keys->size(), 1u) << text;
    EXPECT_EQ((*keys)[0].pass, 7u);
    EXPECT_EQ((*keys)[0].key, (KeyPress{static_cast<uint8_t>(c), 0})) << text;
  }
}

TEST(KeyScript, ABadLineIsNamedByItsNumber) {
  struct Case {
    const char* text;
    int line;
  };
  for (const Case c : {Case{"1 p\n\n# note\n3 \"p\"\n", 4}, Case{"1 \" \"\n", 1},
                       Case{"1 p\n2\tbyte:3\r\n3 byte:\n", 3}, Case{" \t\n5 scan:256", 2}}) {
    const auto parsed = parseKeyScript(c.text);
    const auto* err = std::get_if<ScriptError>(&parsed);
    ASSERT_NE(err, nullptr) << c.text;
    EXPECT_EQ(err->line, c.line) << c.text;
  }
}

}  // namespace
}  // namespace tavro
