// Drawing macros that reference the host program's variables: substrings read in place by X
// and numbers taken by "=".
#include <cmath>
#include <limits>
#include <string>

#include "drawing_fixture.h"

namespace tavro {
namespace {

using testing::Stroke;

// The 5 bytes of a reference: the type byte and the 4-byte id.
std::string ref(VariableType type, std::string_view id) {
  return std::string(1, static_cast<char>(type)) + std::string(id);
}
std::string sub(std::string_view id) {
  return "X" + ref(VariableType::string, id);
}

class MacroReferenceTest : public testing::DrawingTest {
 protected:
  MacroVariables& vars = screen.variables();
};

TEST_F(MacroReferenceTest, SubstringIsReadInPlace) {
  vars.setString(variableId("sub1"), "r5");
  ASSERT_EQ(draw(sub("sub1") + "u5"), std::nullopt);
  EXPECT_EQ(pen(), (Point{165, 95}));
  EXPECT_EQ(pixels(), picture({{160, 100, 165, 100}, {165, 100, 165, 95}}));
  // Blanks before the reference, lower case, and the same substring twice in a row.
  screen.clearScreen();
  ASSERT_EQ(draw("x \t" + ref(VariableType::string, "sub1") + ";" + sub("sub1")), std::nullopt);
  EXPECT_EQ(pen(), (Point{170, 100}));
}

TEST_F(MacroReferenceTest, SubstringsNestWithoutAFixedLimit) {
  vars.setString(variableId("aaaa"), "r1" + sub("bbbb") + "r1");
  vars.setString(variableId("bbbb"), "u1");
  ASSERT_EQ(draw(sub("aaaa")), std::nullopt);
  EXPECT_EQ(pen(), (Point{162, 99}));
  // A chain of 3000 substrings, each one the next one's host.
  const auto idOf = [](int i) {
    std::string id = "c000";
    id[1] = static_cast<char>('0' + i / 100 % 100);
    id[2] = static_cast<char>('0' + i / 10 % 10);
    id[3] = static_cast<char>('0' + i % 10);
    id[0] = static_cast<char>('c' + i / 1000);
    return id;
  };
  constexpr int kChain = 3000;
  for (int i = 0; i < kChain; ++i) {
    vars.setString(variableId(idOf(i)), i + 1 < kChain ? "br1" + sub(idOf(i + 1)) : "br1");
  }
  screen.clearScreen();
  ASSERT_EQ(draw(sub(idOf(0))), std::nullopt);
  EXPECT_EQ(pen(), (Point{160 + kChain, 100}));
}

TEST_F(MacroReferenceTest, SubstringThatRefersBackToItselfEndsInAnError) {
  vars.setString(variableId("loop"), "u1" + sub("loop"));
  EXPECT_EQ(draw(sub("loop")), 5);
  EXPECT_EQ(pen(), (Point{160, 99}));  // the move before the reference was carried out
  EXPECT_EQ(pixels(), picture({{160, 100, 160, 99}}));
  // Through another string, and from the tail of a string.
  vars.setString(variableId("ping"), "r1" + sub("pong"));
  vars.setString(variableId("pong"), "u1" + sub("ping"));
  screen.clearScreen();
  EXPECT_EQ(draw(sub("ping")), 5);
  EXPECT_EQ(pen(), (Point{161, 99}));
  // The next call starts afresh at the top level.
  ASSERT_EQ(draw("r2"), std::nullopt);
  EXPECT_EQ(pen(), (Point{163, 99}));
}

TEST_F(MacroReferenceTest, PrefixesAroundSubstrings) {
  vars.setString(variableId("blnd"), "b");
  vars.setString(variableId("keep"), "n");
  vars.setString(variableId("sub1"), "r5");
  struct Case {
    std::string macro;
    std::vector<Stroke> strokes;
    Point pen;
  };
  const std::vector<Case> cases = {
      {sub("blnd") + "u5", {}, {160, 95}},  // pending at the end: applies to the next command
      {sub("keep") + "u5", {{160, 100, 160, 95}}, {160, 100}},
      {"b" + sub("sub1"), {{160, 100, 165, 100}}, {165, 100}},  // X takes the B itself
      {"b" + sub("blnd") + sub("sub1") + "u5",
       {{160, 100, 165, 100}, {165, 100, 165, 95}},
       {165, 95}},
  };
  for (const Case& c : cases) {
    screen.clearScreen();
    ASSERT_EQ(draw(c.macro), std::nullopt);
    EXPECT_EQ(pen(), c.pen);
    EXPECT_EQ(pixels(), picture(c.strokes));
  }
  // A prefix at the end of a substring at the end of the macro is dropped.
  screen.clearScreen();
  ASSERT_EQ(draw(sub("blnd")), std::nullopt);
  ASSERT_EQ(draw("u5"), std::nullopt);
  EXPECT_EQ(pixels(), picture({{160, 100, 160, 95}}));
}

TEST_F(MacroReferenceTest, BadSubstringReferencesAreIllegal) {
  vars.setString(variableId("sub1"), "r5");
  ASSERT_TRUE(vars.setNumber(variableId("num1"), VariableType::int16, 3));
  vars.setString(variableId("fail"), "r5\r");
  const std::vector<std::string> bad = {
      "X",
      "X" + ref(VariableType::string, "sub"),  // fewer than 5 bytes
      "X" + ref(VariableType::int16, "sub1"),  // type byte not 3
      sub("none"),
      sub("num1"),
  };
  for (const std::string& macro : bad) {
    screen.clearScreen();
    EXPECT_EQ(draw("u1" + macro), 5);
    EXPECT_EQ(pen(), (Point{160, 99}));
  }
  // An error inside a substring abandons the enclosing strings.
  screen.clearScreen();
  EXPECT_EQ(draw(sub("fail") + "u5"), 5);
  EXPECT_EQ(pen(), (Point{165, 100}));
}

TEST_F(MacroReferenceTest, NumbersOfEveryFormat) {
  struct Case {
    VariableType type;
    long double value;
    int length;  // of the move U=
  };
  const std::vector<Case> cases = {
      {VariableType::int16, 7, 7},
      {VariableType::int32, -3, -3},
      {VariableType::int64, 12, 12},
      {VariableType::uint16, 9, 9},
      {VariableType::uint32, 11, 11},
      {VariableType::real32, 2.5L, 2},  // halves to even
      {VariableType::real32, 3.5L, 4},
      {VariableType::real64, -2.5L, -2},
      {VariableType::real80, 6.5L, 6},
      {VariableType::real64, 32766.6L, 32767},
      {VariableType::real64, 32767.4L, 1},  // beyond the range before rounding: the move's 1
      {VariableType::real64, -32768.4L, 1},
      {VariableType::int32, 100000, 1},
      {VariableType::real64, std::numeric_limits<double>::quiet_NaN(), 1},
      {VariableType::real32, std::numeric_limits<float>::infinity(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << int(c.type) << " value " << double(c.value));
    ASSERT_TRUE(vars.setNumber(variableId("num1"), c.type, c.value));
    screen.clearScreen();
    ASSERT_EQ(draw("u=" + ref(c.type, "num1")), std::nullopt);
    EXPECT_EQ(pen(), (Point{160, static_cast<int16_t>(100 - c.length)}));
  }
}

TEST_F(MacroReferenceTest, NumbersWhereverANumberIsRead) {
  ASSERT_TRUE(vars.setNumber(variableId("ang1"), VariableType::int16, -24));
  ASSERT_TRUE(vars.setNumber(variableId("xxxx"), VariableType::int32, 10));
  ASSERT_TRUE(vars.setNumber(variableId("yyyy"), VariableType::real64, 20.2));
  ASSERT_TRUE(vars.setNumber(variableId("col1"), VariableType::real32, 1.6f));
  ASSERT_TRUE(vars.setNumber(variableId("one1"), VariableType::uint16, 1));
  ASSERT_TRUE(vars.setNumber(variableId("sca1"), VariableType::int64, 8));
  const std::string ang = ref(VariableType::int16, "ang1");
  ASSERT_EQ(draw("ta=" + ang), std::nullopt);
  EXPECT_EQ(macroState().angleDegrees, -24);
  ASSERT_EQ(draw("a=" + ref(VariableType::uint16, "one1") + "s=" +
                 ref(VariableType::int64, "sca1") + "c=" + ref(VariableType::real32, "col1")),
            std::nullopt);
  EXPECT_EQ(macroState().angleDegrees, 90);
  EXPECT_EQ(macroState().scale, 8);
  EXPECT_EQ(screen.surface().drawColor, 2);
  ASSERT_EQ(draw("m=" + ref(VariableType::int32, "xxxx") + ",= " +
                 ref(VariableType::real64, "yyyy") + ";r= \t" + ref(VariableType::int32, "xxxx")),
            std::nullopt);  // a ";" after a reference separates; blanks after "=" are skipped
  EXPECT_EQ(pen(), (Point{10, 20 - 16}));  // then R10 under A1 and S8: (0, -8) x 2
}

TEST_F(MacroReferenceTest, BadNumberReferences) {
  ASSERT_TRUE(vars.setNumber(variableId("num1"), VariableType::int16, 3));
  ASSERT_TRUE(vars.setNumber(variableId("big1"), VariableType::int32, 100000));
  ASSERT_TRUE(vars.setNumber(variableId("neg1"), VariableType::real64, -0.5));
  ASSERT_TRUE(vars.setNumber(variableId("top1"), VariableType::real64, 65535.5));
  vars.setString(variableId("str1"), "r1");
  struct Case {
    std::string macro;
    Point pen;
    std::optional<int> error;
  };
  const std::vector<Case> cases = {
      {"u=" + ref(VariableType::int16, "none"), {160, 100}, 5},  // no such variable
      {"u=" + ref(VariableType::int32, "num1"), {160, 100}, 5},  // stored in another format
      {"u=" + ref(static_cast<VariableType>(0xFF), "num1"), {160, 100}, 5},  // no format
      {"u=" + ref(VariableType::string, "str1"), {160, 100}, 5},
      {"c=" + ref(VariableType::int32, "big1"), {160, 100}, 5},   // beyond the reader's range
      {"c=" + ref(VariableType::real64, "neg1"), {160, 100}, 5},  // compared before rounding
      {"c=" + ref(VariableType::real64, "top1"), {160, 100}, 5},
      {"c=\x02num", {160, 100}, 5},  // fewer than 5 bytes after "="
      {"u=", {160, 99}, {}},         // ... which for a move is the length 1
      {"u=\x02num", {160, 99}, 5},   // and the bytes left are read as commands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.macro);
    screen.clearScreen();
    screen.surface().drawColor = 3;
    EXPECT_EQ(draw(c.macro), c.error);
    EXPECT_EQ(pen(), c.pen);
    EXPECT_EQ(screen.surface().drawColor, 3);
  }
}

TEST_F(MacroReferenceTest, RegistryKeepsEachFormatsValuesOnly) {
  const VariableId id = variableId("vvvv");
  EXPECT_FALSE(vars.setNumber(id, VariableType::int16, 40000));
  EXPECT_FALSE(vars.setNumber(id, VariableType::int16, 2.5L));
  EXPECT_FALSE(vars.setNumber(id, VariableType::uint16, -1));
  EXPECT_FALSE(
      vars.setNumber(id, VariableType::int32, std::numeric_limits<long double>::quiet_NaN()));
  EXPECT_FALSE(vars.setNumber(id, VariableType::real32, 1e39L));
  EXPECT_FALSE(vars.setNumber(id, VariableType::string, 1));
  EXPECT_FALSE(vars.setNumber(id, static_cast<VariableType>(9), 1));
  EXPECT_EQ(vars.size(), 0u);
  EXPECT_TRUE(vars.setNumber(id, VariableType::int64, -0x1p63L));
  EXPECT_EQ(vars.findNumber(id, 0), -0x1p63L);
  EXPECT_TRUE(vars.setNumber(id, VariableType::real32, 0.1L));  // rounded to the float
  EXPECT_EQ(vars.findNumber(id, 4), static_cast<long double>(0.1f));
  EXPECT_EQ(vars.findNumber(id, 0), std::nullopt);
  vars.setString(id, "r1");  // replaces the number
  EXPECT_EQ(vars.size(), 1u);
  EXPECT_EQ(vars.findNumber(id, 4), std::nullopt);
  ASSERT_NE(vars.findString(id), nullptr);
  EXPECT_EQ(vars.findString(id)->text, "r1");
  vars.remove(id);
  EXPECT_EQ(vars.findString(id), nullptr);
  EXPECT_EQ(std::fetestexcept(fault::kFaults), 0);
}

}  // namespace
}  // namespace tavro
