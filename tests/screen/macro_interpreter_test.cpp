// The drawing-macro interpreter: commands, numbers, prefixes, the turn and the scale, and how a
// failing command leaves the screen and the state.
#include <string>

#include "drawing_fixture.h"
#include "pc/bits.h"

namespace tavro {
namespace {

using testing::ColouredPixel;
using testing::Stroke;

constexpr std::string_view kLevelMacroA =
    "gr2g2r4frfrdgl5h2lhl6ed2br6ur4d2nr4lhbr7bu4lbl2lbl6lbl2l";

class MacroTest : public testing::DrawingTest {
 protected:
  // The pen and the error after drawing `macro` from (160, 100) on a cleared screen.
  void expectPen(std::string_view macro, Point expected, std::optional<int> error = {}) {
    screen.clearScreen();
    EXPECT_EQ(draw(macro), error) << '"' << macro << '"';
    EXPECT_EQ(pen(), expected) << '"' << macro << "\" left the pen at " << pen().x << ","
                               << pen().y;
  }
};

struct LevelRow {
  std::string_view command;
  Point from, to;
  bool plotted;
  Point penAfter;
};

TEST_F(MacroTest, LevelMacroWorkedExampleRows) {
  const std::vector<LevelRow> rows = {
      {"g", {160, 100}, {159, 101}, true, {159, 101}},
      {"r2", {159, 101}, {161, 101}, true, {161, 101}},
      {"g2", {161, 101}, {159, 103}, true, {159, 103}},
      {"r4", {159, 103}, {163, 103}, true, {163, 103}},
      {"f", {163, 103}, {164, 104}, true, {164, 104}},
      {"br6", {152, 105}, {158, 105}, false, {158, 105}},  // the 18th move
      {"nr4", {162, 106}, {166, 106}, true, {162, 106}},   // the 22nd move
  };
  for (const LevelRow& r : rows) {
    SCOPED_TRACE(std::string(r.command));
    const std::size_t at = kLevelMacroA.find(r.command);
    ASSERT_NE(at, std::string_view::npos);
    expectPen(kLevelMacroA.substr(0, at), r.from);
    expectPen(kLevelMacroA.substr(0, at + r.command.size()), r.penAfter);
    // The command alone, from its pen position: its stroke, or none.
    screen.clearScreen();
    const std::string alone =
        "bm" + std::to_string(r.from.x) + "," + std::to_string(r.from.y) + std::string(r.command);
    ASSERT_EQ(draw(alone), std::nullopt);
    const std::vector<Stroke> strokes =
        r.plotted ? std::vector<Stroke>{{r.from.x, r.from.y, r.to.x, r.to.y}}
                  : std::vector<Stroke>{};
    EXPECT_EQ(pixels(), picture(strokes));
  }
  expectPen(kLevelMacroA, {153, 101});
}

TEST_F(MacroTest, TiltedMacroWorkedExampleRows) {
  // Each row's stroke ends where the next begins.
  const std::vector<std::pair<std::string_view, Point>> rows = {{"g", {159, 101}},
                                                                {"r2", {161, 102}},
                                                                {"g2", {158, 103}},
                                                                {"r4", {162, 104}},
                                                                {"f", {162, 105}}};
  std::string macro = "ta-24";
  std::vector<Stroke> strokes;
  Point from{160, 100};
  for (const auto& [command, to] : rows) {
    macro += command;
    strokes.push_back({from.x, from.y, to.x, to.y});
    from = to;
    expectPen(macro, to);
  }
  EXPECT_EQ(pixels(), picture(strokes));
  EXPECT_EQ(macroState().angleDegrees, -24);
  EXPECT_EQ(static_cast<double>(macroState().angleRadians), -0.41887903213500977);
  EXPECT_EQ(bitCast<uint32_t>(macroState().angleRadians), 0xBED67750u);
}

struct PenCase {
  std::string_view macro;
  Point pen;
  std::optional<int> error;
};

TEST_F(MacroTest, NumberReadersAndMoveLengths) {
  const std::vector<PenCase> cases = {
      {"u", {160, 99}, {}},
      {"U", {160, 99}, {}},
      {"ur", {161, 99}, {}},      // no number: 1, and R is the next command
      {"u+", {160, 99}, {}},      // a sign alone is no number
      {"u40000", {160, 99}, {}},  // beyond the signed range: 1, the digits consumed
      {"u32768", {160, 99}, {}},
      {"u65536", {160, 99}, {}},  // the digit that passes 65535 is consumed too
      {"u700000", {160, 99}, 5},  // ... but only that digit: the last 0 is a command
      {"u-3", {160, 103}, {}},    // a negative length reverses the move
      {"u+7", {160, 93}, {}},
      {"u 5", {160, 95}, {}},  // blanks before a number are skipped
      {"u\t\n5", {160, 95}, {}},
      {"u- 5", {160, 99}, 5},  // no blank between sign and digits: 1 up, then the 5
      {"u5\r", {160, 95}, 5},  // a carriage return is no blank
      {"u,;r2", {162, 99}, {}},
      {"  \t", {160, 100}, {}},
      {"5", {160, 100}, 5},
      {"z", {160, 100}, 5},
      {"\xf5", {160, 100}, 5},  // only a to z are folded
      {"d-32768", {160, 100 - 32768}, {}},
      {"f-32768", {160 - 32768, 100 - 32768}, {}},
  };
  for (const PenCase& c : cases) expectPen(c.macro, c.pen, c.error);
}

TEST_F(MacroTest, ArithmeticBeyondSixteenBitsIsAnOverflowBeforeAnythingIsDrawn) {
  const std::vector<PenCase> cases = {
      {"u-32768", {160, 100}, 6},  // the displacement 32768
      {"l-32768", {160, 100}, 6},
      {"e-32768", {160, 100}, 6},
      {"m--32768,0", {160, 100}, 6},
      {"r32767", {160, 100}, 6},  // the end point
      {"br32000r1000", {32160, 100}, 6},
      {"s255r32767", {160, 100}, 6},  // the scaled displacement
      {"s255bm+-32768,0", {160, 100}, 6},
      {"ta90u32767", {160, 100}, 6},  // the turned displacement, 32767 x 1.2
  };
  for (const PenCase& c : cases) {
    screen.clearScreen();
    screen.surface().macro = MacroState{};
    expectPen(c.macro, c.pen, c.error);
    EXPECT_TRUE(pixels().empty()) << c.macro;
  }
}

struct MoveCase {
  std::string_view macro;
  int dx, dy;
};

TEST_F(MacroTest, TurnThenScale) {
  const std::vector<MoveCase> cases = {
      {"a1r10", 0, -8},                      // -8.3333 becomes -8
      {"a1u10", -12, 0},   {"a1r9", 0, -7},  // 9 x aspectXtoY = 7.4999998, below the half-way point
      {"a2r10", -10, 0},   {"a3r10", 0, 8},       {"a0r10", 10, 0},         {"ta90r10", 0, -8},
      {"ta180u10", 0, 10}, {"ta360r10", 10, 0},   {"ta-360r10", 10, 0},     {"a1ta360r10", 10, 0},
      {"ta-24s8r2", 4, 2},  // the turn gives (2, 1), rounded before it is scaled
      {"s2r3", 1, 0},       // truncation towards zero
      {"s2l3", -1, 0},     {"s3l1", 0, 0},        {"s8r3", 6, 0},           {"s255r100", 6375, 0},
      {"s1r1", 0, 0},      {"a1m+10,20", 24, -8}, {"a1s8m+10,20", 48, -16},
  };
  for (const MoveCase& c : cases) {
    screen.surface().macro = MacroState{};
    expectPen(c.macro, {static_cast<int16_t>(160 + c.dx), static_cast<int16_t>(100 + c.dy)});
  }
}

TEST_F(MacroTest, AngleCommandsSetDegreesAndRadians) {
  struct Case {
    std::string_view macro;
    int16_t degrees;
    uint32_t radiansBits;
  };
  const std::vector<Case> cases = {
      {"ta-24", -24, 0xBED67750u},  {"a1", 90, 0x3FC90FDBu},   // the float nearest to pi / 2
      {"ta180", 180, 0x40490FDBu},  {"a2", 180, 0x40490FDBu},  // A2 and TA180 are the same
      {"a1ta360", 0, 0x3FC90FDBu},  // a full turn leaves the radians alone
      {"a1ta-360", 0, 0x3FC90FDBu}, {"a1ta0", 0, 0},
      {"t a 90", 90, 0x3FC90FDBu},  // blanks between T and A
      {"TA-24", -24, 0xBED67750u},
  };
  for (const Case& c : cases) {
    screen.surface().macro = MacroState{};
    ASSERT_EQ(draw(c.macro), std::nullopt) << c.macro;
    EXPECT_EQ(macroState().angleDegrees, c.degrees) << c.macro;
    EXPECT_EQ(bitCast<uint32_t>(macroState().angleRadians), c.radiansBits) << c.macro;
  }
  // The angle carries over to the next call.
  ASSERT_EQ(draw("ta-24"), std::nullopt);
  expectPen("r2", {162, 101});
}

TEST_F(MacroTest, PrefixesGoToTheNextCommandWhateverItIs) {
  const Stroke up5{160, 100, 160, 95};
  struct Case {
    std::string_view macro;
    std::vector<Stroke> strokes;
    Point pen;
  };
  const std::vector<Case> cases = {
      {"bc2u5", {{160, 100, 160, 95, 2}}, {160, 95}},  // C2 takes the B
      {"ba0u5", {up5}, {160, 95}},
      {"bta0u5", {up5}, {160, 95}},
      {"bs4u5", {up5}, {160, 95}},
      {"nc3u5", {up5}, {160, 95}},
      {"bu5", {}, {160, 95}},
      {"b,; \tu5", {}, {160, 95}},  // separators and blanks do not cancel it
      {"nr4", {{160, 100, 164, 100}}, {160, 100}},
      {"bnu5", {}, {160, 100}},
      {"nbu5", {}, {160, 100}},
      {"bbu5u5", {{160, 95, 160, 90}}, {160, 90}},
      {"br300r50bl400d5", {{110, 100, 110, 105}}, {110, 105}},  // unseen strokes still move
      {"bm10,20", {}, {10, 20}},
      {"nm10,20", {{160, 100, 10, 20}}, {160, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.macro));
    screen.surface().drawColor = 3;
    expectPen(c.macro, c.pen);
    EXPECT_EQ(pixels(), picture(c.strokes));
  }
  // A prefix left at the end of the whole string is dropped.
  screen.clearScreen();
  ASSERT_EQ(draw("b"), std::nullopt);
  ASSERT_EQ(draw("u5"), std::nullopt);
  EXPECT_EQ(pixels(), picture({up5}));
}

TEST_F(MacroTest, MoveToAPointOrByAnOffset) {
  struct Case {
    std::string_view macro;
    Point pen;
    std::optional<int> error;
  };
  const std::vector<Case> cases = {
      {"ta-24s8m10,20", {10, 20}, {}},  // absolute: neither turned nor scaled
      {"m 10 , 20", {10, 20}, {}},     {"m10,-20", {10, -20}, {}},
      {"m+1,2", {161, 102}, {}},       {"m-10,-20", {150, 80}, {}},
      {"m+10,-20", {170, 80}, {}},     {"m-10,+20", {150, 120}, {}},
      {"m+-5,3", {155, 103}, {}},  // the reader takes a sign of its own
      {"m--5,3", {165, 103}, {}},      {"m+1,- 5", {161, 95}, {}},
      {"m+1, -5", {161, 95}, {}},      {"m", {160, 100}, 5},
      {"mx", {160, 100}, 5},           {"m10", {160, 100}, 5},
      {"m10 20", {160, 100}, 5},       {"m10,", {160, 100}, 5},
      {"m10,x", {160, 100}, 5},        {"m,5", {160, 100}, 5},
      {"m+1", {160, 100}, 5},          {"m+1,", {160, 100}, 5},
      {"m+1,-", {160, 100}, 5},        {"m+x,1", {160, 100}, 5},
  };
  for (const Case& c : cases) {
    screen.surface().macro = MacroState{};
    expectPen(c.macro, c.pen, c.error);
  }
  screen.clearScreen();
  ASSERT_EQ(draw("ta-24s8m10,20"), std::nullopt);
  EXPECT_EQ(pixels(), picture({{160, 100, 10, 20}}));
}

TEST_F(MacroTest, ColourIsMaskedAndRequired) {
  ASSERT_EQ(draw("c5u5"), std::nullopt);
  EXPECT_EQ(screen.surface().drawColor, 1);
  EXPECT_EQ(pixels(), picture({{160, 100, 160, 95, 1}}));
  ASSERT_EQ(draw("c65535"), std::nullopt);
  EXPECT_EQ(screen.surface().drawColor, 3);
  for (std::string_view bad : {"c", "c+1", "c-1", "c65536", "c u5"}) {
    screen.surface().drawColor = 2;
    EXPECT_EQ(draw(bad), 5) << bad;
    EXPECT_EQ(screen.surface().drawColor, 2) << bad;
  }
  // Colour 0 erases.
  screen.clearScreen();
  ASSERT_EQ(draw("c3r10c0bl10r4"), std::nullopt);
  EXPECT_EQ(pixels(), picture({{165, 100, 170, 100}}));
}

TEST_F(MacroTest, AFailingCommandStopsTheCallAndKeepsWhatWentBefore) {
  const std::vector<std::string_view> failing = {
      "ta361", "ta-361", "ta",  "ta+", "t",  "tb",  "a4", "a",  "a-1", "s0",
      "s256",  "s",      "s+4", "p",   "p1", "p1,", "x",  "\r", "q",   "9",
  };
  for (std::string_view bad : failing) {
    SCOPED_TRACE(std::string(bad));
    screen.setScreenMode(ModeArgs::leading(1));
    ASSERT_EQ(draw("c2s8ta10u5"), std::nullopt);
    const std::vector<ColouredPixel> before = pixels();
    const Point penBefore = pen();
    screen.setScreenMode(ModeArgs::leading(1));
    EXPECT_EQ(draw("c2s8ta10u5;" + std::string(bad) + "r5"), 5);
    EXPECT_EQ(pixels(), before);  // the stroke before stays, nothing after it is drawn
    EXPECT_EQ(pen(), penBefore);
    EXPECT_EQ(screen.surface().drawColor, 2);
    EXPECT_EQ(macroState().scale, 8);
    EXPECT_EQ(macroState().angleDegrees, 10);
    screen.surface().macro = MacroState{};
  }
}

TEST_F(MacroTest, EmptyMacroChangesNothing) {
  ASSERT_EQ(draw("c2s8ta10u5"), std::nullopt);
  const Point penBefore = pen();
  const std::vector<ColouredPixel> before = pixels();
  for (std::string_view nothing : {"", " ", ",;\t\n", "bn"}) {
    ASSERT_EQ(draw(nothing), std::nullopt);
    EXPECT_EQ(pen(), penBefore);
    EXPECT_EQ(pixels(), before);
    EXPECT_EQ(screen.surface().drawColor, 2);
    EXPECT_EQ(macroState().scale, 8);
    EXPECT_EQ(macroState().angleDegrees, 10);
  }
}

TEST_F(MacroTest, RefusedOutsideTheFourColourModeBeforeReadingAnything) {
  testing::HeadlessScreen text;  // the text mode found at start
  const DisplaySurface& s = text.screen.surface();
  const Point before = s.lastPoint;
  EXPECT_THROW(text.screen.drawMacro("c1s8u5"), Error);
  EXPECT_EQ(s.lastPoint, before);
  EXPECT_EQ(s.drawColor, 0);
  EXPECT_EQ(s.macro.scale, 4);
  try {
    text.screen.drawMacro("");
    ADD_FAILURE() << "an empty macro in text mode was accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 5);
  }
  screen.setScreenMode(ModeArgs::leading(2));
  EXPECT_EQ(draw("u5"), 5);
  EXPECT_EQ(pen(), (Point{320, 100}));
}

TEST_F(MacroTest, ReportsTheBytesItDrewOnceAlsoWhenItFails) {
  const std::size_t start = h.platform.bytesWritten();
  ASSERT_EQ(draw("r7d3"), std::nullopt);  // x 160..167: two bytes; then four rows of one
  EXPECT_EQ(h.platform.bytesWritten() - start, 6u);
  ASSERT_EQ(draw("br20 r3 \r"), 5);  // x 187..190: two bytes, reported before the error
  EXPECT_EQ(h.platform.bytesWritten() - start, 8u);
}

}  // namespace
}  // namespace tavro
