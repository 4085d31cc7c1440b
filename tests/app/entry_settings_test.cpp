// The program's command line and environment: which display, speed and recording each list of
// arguments asks for, the flag beating its variable, and the usage line for what is not taken.
#include "app/entry_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavro {
namespace {

using Action = EntrySettings::Action;

const std::vector<DisplayOption> kDisplays = {
    {"window", "in a window", "SDL2", true, Reach::yes, ""},
    {"terminal", "in the terminal", "ncursesw", true, Reach::yes, ""}};

// One argument list with its variables and the settings it must give. The defaults are those of a
// run with nothing asked for, so a case spells out only what differs, up to the last field it
// needs. Display, speed and record are compared for Action::run alone, and says for Action::bad
// alone.
struct SettingsCase {
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;
  Action action;
  std::optional<ForcedDisplay> display = std::nullopt;
  std::optional<uint32_t> speed = kDefaultPassesPerSecond;  // empty: unpaced
  std::optional<std::string> record = std::nullopt;
  const char* says = "";  // part of the problem, for Action::bad
};

// Two kinds of refusal are kept apart. A value that is given but not acceptable is bad, with a
// problem that starts with its source: --speed=0 gives "--speed=0: ". An unknown, repeated,
// conflicting or empty flag is usage. A flag also hides its variable completely: --speed=50 runs
// at 50 even when TAVRO_SPEED is "fast", whereas --speed=fast is bad although TAVRO_SPEED holds a
// usable 100.
const SettingsCase kCases[] = {
    {{}, {}, Action::run},
    {{"--help"}, {}, Action::help},
    {{"--version"}, {}, Action::version},
    // Displays: the long form with any name (the choice refuses unknown ones), the short forms
    // of the table's names, and the variable where no flag names one.
    {{"--display=terminal"}, {}, Action::run, ForcedDisplay{"terminal", "--display=terminal"}},
    {{"--display=sdl"}, {}, Action::run, ForcedDisplay{"sdl", "--display=sdl"}},
    {{"--window"}, {}, Action::run, ForcedDisplay{"window", "--window"}},
    {{"--terminal"}, {}, Action::run, ForcedDisplay{"terminal", "--terminal"}},
    {{},
     {{"TAVRO_DISPLAY", "window"}},
     Action::run,
     ForcedDisplay{"window", "TAVRO_DISPLAY=window"}},
    {{}, {{"TAVRO_DISPLAY", ""}}, Action::run},
    {{"--terminal"},
     {{"TAVRO_DISPLAY", "window"}},
     Action::run,
     ForcedDisplay{"terminal", "--terminal"}},
    // Speed.
    {{"--speed=4000"}, {}, Action::run, std::nullopt, 4000},
    {{"--speed=max"}, {}, Action::run, std::nullopt, std::nullopt},
    {{}, {{"TAVRO_SPEED", "max"}}, Action::run, std::nullopt, std::nullopt},
    {{"--speed=50"}, {{"TAVRO_SPEED", "max"}}, Action::run, std::nullopt, 50},
    {{"--speed=50"}, {{"TAVRO_SPEED", "fast"}}, Action::run, std::nullopt, 50},
    {{"--speed=0"}, {}, Action::bad, std::nullopt, {}, {}, "--speed=0: "},
    {{"--speed=fast"},
     {{"TAVRO_SPEED", "100"}},
     Action::bad,
     std::nullopt,
     {},
     {},
     "--speed=fast: "},
    {{}, {{"TAVRO_SPEED", "fast"}}, Action::bad, std::nullopt, {}, {}, "TAVRO_SPEED=fast: "},
    // Recording.
    {{"--record=run.gif"}, {}, Action::run, std::nullopt, kDefaultPassesPerSecond, "run.gif"},
    {{},
     {{"TAVRO_RECORD", "env.gif"}},
     Action::run,
     std::nullopt,
     kDefaultPassesPerSecond,
     "env.gif"},
    {{"--record=flag.gif"},
     {{"TAVRO_RECORD", "env.gif"}},
     Action::run,
     std::nullopt,
     kDefaultPassesPerSecond,
     "flag.gif"},
    {{"--record=flag.gif"},
     {{"TAVRO_RECORD", "env.png"}},
     Action::run,
     std::nullopt,
     kDefaultPassesPerSecond,
     "flag.gif"},
    {{"--record=run.png"}, {}, Action::bad, std::nullopt, {}, {}, "--record=run.png: "},
    {{}, {{"TAVRO_RECORD", "run.png"}}, Action::bad, std::nullopt, {}, {}, "TAVRO_RECORD: "},
    // All at once, in any order.
    {{"--speed=max", "--record=r.gif", "--window"},
     {},
     Action::run,
     ForcedDisplay{"window", "--window"},
     std::nullopt,
     "r.gif"},
    // What is not taken: the usage line.
    {{"--fly"}, {}, Action::usage},
    {{"-h"}, {}, Action::usage},
    {{"--help", "--version"}, {}, Action::usage},
    {{"--version", "2"}, {}, Action::usage},
    {{"--help", "--window"}, {}, Action::usage},
    {{"--window", "--terminal"}, {}, Action::usage},
    {{"--display=window", "--window"}, {}, Action::usage},
    {{"--speed=1", "--speed=2"}, {}, Action::usage},
    {{"--record=a.gif", "--record=b.gif"}, {}, Action::usage},
    {{"--speed="}, {}, Action::usage},
    {{"--record="}, {}, Action::usage},
    {{"--display"}, {}, Action::usage},
    {{"--speed", "4000"}, {}, Action::usage},
    {{"--windows"}, {}, Action::usage},
    {{"--Window"}, {}, Action::usage},
    {{"window"}, {}, Action::usage},
};

// Labels a failure with the arguments in brackets, such as [--speed=max --window], or [] for none.
// Variables are not included, so cases that differ only in their environment have the same label.
std::string shown(const std::vector<std::string>& arguments) {
  std::string s;
  for (const std::string& a : arguments) s += (s.empty() ? "" : " ") + a;
  return "[" + s + "]";
}

TEST(EntrySettings, EachArgumentListAsksForItsDisplaySpeedAndRecording) {
  for (const SettingsCase& c : kCases) {
    // Answers as getenv does: null for a variable that is not set, and a pointer to an empty
    // string for one set to nothing. The case with an empty TAVRO_DISPLAY needs that difference,
    // and expects no forced display from it. The pointers lead into the case's map, so they hold
    // for the whole iteration.
    const auto environment = [&](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    const EntrySettings s = readEntrySettings(c.arguments, kDisplays, environment);
    const std::string what = shown(c.arguments);
    // A wrong action ends the whole test here, since the checks below are chosen by the expected
    // action and would compare fields that mean nothing for another one.
    ASSERT_EQ(static_cast<int>(s.action), static_cast<int>(c.action)) << what << " " << s.problem;
    if (c.action == Action::bad) {
      EXPECT_TRUE(s.problem.starts_with(c.says)) << what << ": " << s.problem;
      EXPECT_EQ(s.problem.find('\n'), std::string::npos) << what;
      continue;
    }
    // Help, version and usage are settled by the action, so nothing else is compared for them.
    if (c.action != Action::run) continue;
    EXPECT_EQ(s.display, c.display) << what;
    EXPECT_EQ(s.pace.passesPerSecond, c.speed) << what;
    EXPECT_EQ(s.record, c.record) << what;
  }
}

TEST(EntrySettings, HelpAndUsageNameEveryDisplayOfTheTable) {
  std::vector<DisplayOption> displays = kDisplays;
  displays.push_back({"page", "on a web page", "emscripten", true, Reach::yes, ""});
  const std::string usage = usageLine(displays);
  const std::string help = helpText(displays);
  EXPECT_EQ(usage.find('\n'), std::string::npos);
  // The help folds the usage line to fit 80 columns.
  std::string unfolded = help;
  const size_t fold = unfolded.find("\n             ");
  // Without a fold, the replace below would get npos as its position and throw; stopping here
  // shows the help text instead.
  ASSERT_NE(fold, std::string::npos) << help;
  // The 14 characters are the newline and the 13 spaces of indent after it. Only the first fold is
  // undone, so a usage line folded twice would fail the next check.
  unfolded.replace(fold, 14, " ");
  EXPECT_TRUE(unfolded.starts_with(usage + "\n")) << help;
  for (const DisplayOption& d : displays) {
    EXPECT_NE(usage.find("--" + d.name), std::string::npos) << d.name;
    // The two spaces before and the one after make this match a flag set off in the help as an
    // entry, and keep a longer flag that begins with the same name from counting.
    EXPECT_NE(help.find("  --" + d.name + " "), std::string::npos) << d.name;
    EXPECT_NE(help.find(d.shows), std::string::npos) << d.name;
  }
  EXPECT_NE(help.find("window, terminal or page"), std::string::npos) << help;
  // The settings read as flags take the page too.
  const auto none = [](const char*) -> const char* { return nullptr; };
  const std::vector<std::string> page = {"--page"};
  // The short flag --page is known only through the extended table passed here. If it were
  // refused, display would be expected to stay empty, and an empty optional never equals a
  // ForcedDisplay.
  EXPECT_EQ(readEntrySettings(page, displays, none).display, (ForcedDisplay{"page", "--page"}));
}

}  // namespace
}  // namespace tavro
