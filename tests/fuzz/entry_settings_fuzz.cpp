// Arbitrary command lines and environments as the program's entry reads them: arguments split at
// NUL bytes, then, after an empty one, NAME=VALUE variables. Whatever they say, the settings are
// one of the program's ends or a run with settings it can use, and the display chosen is one of
// the table's.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/display_choice.h"
#include "app/entry_settings.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;
  bool inEnvironment = false;
  for (size_t start = 0; start <= input.size();) {
    const size_t end = std::min(input.find('\0', start), input.size());
    const std::string piece(input.substr(start, end - start));
    start = end + 1;
    if (!inEnvironment && piece.empty()) {
      inEnvironment = true;
    } else if (!inEnvironment) {
      arguments.push_back(piece);
    } else if (const size_t equals = piece.find('='); equals != std::string::npos) {
      environment[piece.substr(0, equals)] = piece.substr(equals + 1);
    }
  }
  const std::vector<DisplayOption> displays = {
      {"window", "in a window", "SDL2", true, Reach::maybe, "no display"},
      {"terminal", "in the terminal", "ncursesw", false, Reach::yes, "no terminal"}};
  const EntrySettings s =
      readEntrySettings(arguments, displays, [&](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
      });
  using Action = EntrySettings::Action;
  if (s.action == Action::bad && s.problem.empty()) fuzz::fail("a bad setting with no line");
  if ((s.action == Action::help || s.action == Action::version) && arguments.size() != 1) {
    fuzz::fail("help or version with other arguments");
  }
  if (s.action != Action::run) return 0;
  if (s.pace.passesPerSecond && *s.pace.passesPerSecond == 0) fuzz::fail("a pace of no passes");
  if (s.record && !s.record->ends_with(".gif")) fuzz::fail("a recording that is no GIF");
  const DisplayPlan plan = planDisplay(displays, s.display ? &*s.display : nullptr);
  for (const size_t i : plan.candidates) {
    if (i >= displays.size() || !displays[i].built) fuzz::fail("a candidate that is not built");
    if (s.display && displays[i].name != s.display->name) fuzz::fail("not the forced display");
  }
  if (plan.candidates.empty() && plan.problem.empty()) fuzz::fail("no display and no line");
  return 0;
}
