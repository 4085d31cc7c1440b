// Input in one-line messages: only printable ASCII stands for itself; DEL, control bytes and
// every byte from 0x80 on are escaped, so that no terminal acts on a message.
#include "tools/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro {
namespace {

TEST(ShownText, OnlyPrintableAsciiStandsForItself) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"a\x7f", "a\\x7f"},
      {"\x80\xff", "\\x80\\xff"},
      {"~", "~"},
      {" !az{}", " !az{}"},
      {std::string("\x00\x1f", 2), "\\x00\\x1f"},
      {"\xc3\xb9", "\\xc3\\xb9"},  // UTF-8 too: a byte at a time
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.text), c.shown) << c.shown;
}

TEST(ShownText, ALongTextIsCutAtTheLimit) {
  EXPECT_EQ(shown("abcdef", 3), "abc...");
  EXPECT_EQ(shown("abc", 3), "abc");
  EXPECT_EQ(shown("\x7f\x7f", 1), "\\x7f...");
  EXPECT_EQ(shownFile("-"), "standard input");
  EXPECT_EQ(shownFile("a\x7f"), "a\\x7f");
}

}  // namespace
}  // namespace tavro
