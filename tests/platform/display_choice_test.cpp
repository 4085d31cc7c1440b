// Which display the program tries, and in which order, for every kind of surroundings.
#include "platform/display_choice.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

using K = DisplayKind;

// Each row describes the surroundings and the displays that planDisplay must propose for them, in
// the order to try them. One test runs all rows and compares the candidates and the bad-setting
// flag; where no candidate is left, it also requires a message of a single line.
struct ChoiceCase {
  const char* what;
  // Filled by position: the setting's value (nullptr when unset), display there, terminal there,
  // built with the window, built with the terminal.
  DisplaySurroundings surroundings;
  std::vector<DisplayKind> expected;
  // Rows that leave this out expect false; only a value that is not recognised sets it, not a
  // known one that cannot be met.
  bool badSetting = false;
};

const ChoiceCase kCases[] = {
    {"display and terminal: the window first, the terminal if it fails",
     {nullptr, true, true, true, true},
     {K::window, K::terminal}},
    {"terminal only", {nullptr, false, true, true, true}, {K::terminal}},
    {"display only", {nullptr, true, false, true, true}, {K::window}},
    {"neither", {nullptr, false, false, true, true}, {}},
    {"an empty setting is no setting", {"", false, true, true, true}, {K::terminal}},
    {"forced terminal, although a display is there",
     {"terminal", true, true, true, true},
     {K::terminal}},
    {"forced terminal without one", {"terminal", true, false, true, true}, {}},
    {"forced window without the variables: SDL may still reach one",
     {"window", false, true, true, true},
     {K::window}},
    {"forced window, built without SDL2", {"window", true, true, false, true}, {}},
    {"a display, but built without SDL2", {nullptr, true, true, false, true}, {K::terminal}},
    {"built without either", {nullptr, true, true, false, false}, {}},
    {"an unknown value", {"sdl", true, true, true, true}, {}, true},
    {"values are not folded", {"Window", true, true, true, true}, {}, true},
};

TEST(DisplayChoice, CandidatesInOrderOrOneClearLine) {
  for (const ChoiceCase& c : kCases) {
    const DisplayPlan plan = planDisplay(c.surroundings);
    EXPECT_EQ(plan.candidates, c.expected) << c.what;
    EXPECT_EQ(plan.badSetting, c.badSetting) << c.what;
    // The message is checked only for an empty plan; rows with candidates say nothing about it.
    if (c.expected.empty()) {
      EXPECT_FALSE(plan.problem.empty()) << c.what;
      EXPECT_EQ(plan.problem.find('\n'), std::string::npos) << c.what;
    }
  }
}

}  // namespace
}  // namespace tavro
