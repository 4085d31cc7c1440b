// Which display the program tries, and in which order, for every kind of surroundings, from rows
// like those of the table of displays.
#include "app/display_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tavro {
namespace {

// Runs planDisplay over a table of cases, each giving the built and reach values of two displays
// and, in some, a display forced by a flag or variable. The two rows become the list that the
// planner reads, and a case names the candidates it expects by their index in that list. Where it
// expects none, it checks a fragment of the problem text instead. A second test checks how
// displayNames joins one, two and three names.
struct Row {
  bool built;
  Reach reach;
};

// The order matters: index 0 is the window and 1 the terminal in every expected list. The last
// text of a row is the reason that the problem quotes when that display cannot be reached, as in
// "no window: no DISPLAY".
std::vector<DisplayOption> options(Row window, Row terminal) {
  return {{"window", "in a window", "SDL2", window.built, window.reach, "no DISPLAY"},
          {"terminal", "in the terminal", "ncursesw", terminal.built, terminal.reach,
           "not a terminal"}};
}

struct ChoiceCase {
  const char* what;
  Row window;
  Row terminal;
  std::optional<ForcedDisplay> forced;
  // Indices into the rows of options, in the order to try them; an empty list selects the checks
  // on the problem text.
  std::vector<size_t> expected;
  const char* says = "";  // part of the problem, when there is no candidate
  bool badSetting = false;
};

constexpr Row kYes{true, Reach::yes};
// Unforced, a window that is only maybe reachable is passed over: with a reachable terminal the
// plan is {1}. Forced, the same window is taken and the plan is {0}.
constexpr Row kMaybe{true, Reach::maybe};
constexpr Row kNo{true, Reach::no};
// Reach stays yes, so that only the missing build can rule the display out, and the problem has to
// name the library.
constexpr Row kNotBuilt{false, Reach::yes};

const ForcedDisplay kWindow{"window", "--window"};
const ForcedDisplay kTerminal{"terminal", "TAVRO_DISPLAY=terminal"};

const ChoiceCase kCases[] = {
    {"both reachable: the window first, the terminal if it fails", kYes, kYes, {}, {0, 1}},
    {"the terminal only", kMaybe, kYes, {}, {1}},
    {"the window only", kYes, kNo, {}, {0}},
    {"neither: each says why",
     kMaybe,
     kNo,
     {},
     {},
     "no display: no window: no DISPLAY; no "
     "terminal: not a terminal"},
    {"forced terminal, although a window is there", kYes, kYes, kTerminal, {1}},
    {"forced terminal without one",
     kYes,
     kNo,
     kTerminal,
     {},
     "TAVRO_DISPLAY=terminal: not a "
     "terminal"},
    {"forced window that may be reachable", kMaybe, kYes, kWindow, {0}},
    {"forced window, built without it",
     kNotBuilt,
     kYes,
     kWindow,
     {},
     "--window: this tavro was built without SDL2"},
    {"a window reachable, but built without it", kNotBuilt, kYes, {}, {1}},
    {"built without either",
     kNotBuilt,
     kNotBuilt,
     {},
     {},
     "no window: this tavro was built without SDL2; no terminal: this tavro was built without "
     "ncursesw"},
    {"an unknown name",
     kYes,
     kYes,
     ForcedDisplay{"sdl", "--display=sdl"},
     {},
     "--display=sdl: unknown display (use window or terminal)",
     true},
    {"names are not folded",
     kYes,
     kYes,
     ForcedDisplay{"Window", "TAVRO_DISPLAY=Window"},
     {},
     "TAVRO_DISPLAY=Window: unknown display",
     true},
    {"an empty name is no display",
     kYes,
     kYes,
     ForcedDisplay{"", "--display="},
     {},
     "--display=: unknown display",
     true},
};

TEST(DisplayChoice, CandidatesInOrderOrOneClearLine) {
  for (const ChoiceCase& c : kCases) {
    const std::vector<DisplayOption> rows = options(c.window, c.terminal);
    // A null pointer stands for no forced display; otherwise it points into the case itself, which
    // outlives the call.
    const DisplayPlan plan = planDisplay(rows, c.forced ? &*c.forced : nullptr);
    EXPECT_EQ(plan.candidates, c.expected) << c.what;
    EXPECT_EQ(plan.badSetting, c.badSetting) << c.what;
    if (c.expected.empty()) {
      EXPECT_NE(plan.problem.find(c.says), std::string::npos) << c.what << ": " << plan.problem;
      EXPECT_EQ(plan.problem.find('\n'), std::string::npos) << c.what;
    } else {
      EXPECT_EQ(plan.problem, "") << c.what;
    }
  }
}

TEST(DisplayChoice, NamesListedAsASentence) {
  std::vector<DisplayOption> rows = options(kYes, kYes);
  EXPECT_EQ(displayNames(rows), "window or terminal");
  rows.push_back({"page", "", "", true, Reach::yes, ""});
  EXPECT_EQ(displayNames(rows), "window, terminal or page");
  EXPECT_EQ(displayNames(std::span(rows).first(1)), "window");
}

}  // namespace
}  // namespace tavro
