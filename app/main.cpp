// The program's entry. It reads nothing from its command line: any argument gets a one-line
// usage note and exit status 2. It reads its settings, loads the glyphs, chooses the display (a
// window, else the terminal it was started from; TAVRO_DISPLAY forces one), and runs the program,
// which ends inside the platform with exit status 0. A platform that cannot start is the only
// other end: one line on standard error and a non-zero status.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "flight/program.h"
#include "platform/display_choice.h"
#include "platform/glyphs.h"
#include "platform/interactive_start.h"
#include "platform/pacing.h"

namespace {

using namespace tavro;

constexpr int kUsageStatus = 2;
constexpr int kCannotStartStatus = 1;

int fail(const std::string& line, int status) {
  std::fprintf(stderr, "tavro: %s\n", line.c_str());
  return status;
}

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

DisplaySurroundings surroundings() {
  const BuiltDisplays built = builtDisplays();
  DisplaySurroundings s;
  s.forced = std::getenv("TAVRO_DISPLAY");
  s.graphicalDisplay = isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
  s.terminal = terminalReachable();
  s.windowBuilt = built.window;
  s.terminalBuilt = built.terminal;
  return s;
}

}  // namespace

int main(int argc, char**) {
  if (argc > 1) {
    std::fputs(
        "usage: tavro   (no arguments: the settings are the variables TAVRO_DISPLAY, "
        "TAVRO_SPEED and TAVRO_FONT)\n",
        stderr);
    return kUsageStatus;
  }
  const PaceSettingChoice pace = parsePaceSetting(std::getenv("TAVRO_SPEED"));
  if (!pace.setting) return fail(pace.problem, kUsageStatus);
  const DisplayPlan plan = planDisplay(surroundings());
  if (plan.badSetting) return fail(plan.problem, kUsageStatus);

  // The glyphs before the display: a missing font stops the program with the display untouched.
  const std::optional<GlyphSet> glyphs = loadPcGlyphsOrSay("tavro");
  if (!glyphs) return kCannotStartStatus;
  if (plan.candidates.empty()) return fail(plan.problem, kCannotStartStatus);

  std::string problems;
  const std::unique_ptr<Platform> platform =
      startInteractivePlatform(plan.candidates, *glyphs, *pace.setting, problems);
  if (!platform) return fail(problems, kCannotStartStatus);
  runProgram(*platform);  // never returns
}
