// One key token on its own, as key scripts and page addresses write it.
#include <gtest/gtest.h>

#include "tools/key_form.h"

namespace tavro {
namespace {

TEST(KeyForm, TheThreeFormsAndTheirEdges) {
  struct Case {
    const char* token;
    std::optional<KeyPress> key;
  };
  // Space and 0x7F lie just outside the printable keys, and 256 is one past what a byte holds. The
  // eleven-digit number is too big for 32 bits and must be refused, not wrapped.
  const Case cases[] = {
      {"p", KeyPress{'p', 0}},
      {"~", KeyPress{'~', 0}},
      {"!", KeyPress{'!', 0}},
      {"byte:0", KeyPress{0, 0}},
      {"byte:3", KeyPress{3, 0}},
      {"byte:255", KeyPress{255, 0}},
      {"scan:0", KeyPress{0, 0}},
      {"scan:72", KeyPress{0, 72}},
      {"scan:255", KeyPress{0, 255}},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"\x7f", std::nullopt},
      {"pp", std::nullopt},
      {"byte:", std::nullopt},
      {"byte:256", std::nullopt},
      {"byte:-1", std::nullopt},
      {"byte:+1", std::nullopt},
      {"byte:1x", std::nullopt},
      {"scan:99999999999", std::nullopt},
      {"Byte:1", std::nullopt},
  };
  // An empty optional differs from KeyPress{0, 0}, so "byte:0" is told apart from a refused token.
  for (const Case& c : cases) EXPECT_EQ(parseKeyForm(c.token), c.key) << '"' << c.token << '"';
}

}  // namespace
}  // namespace tavro
