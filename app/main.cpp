// The program's entry. It reads nothing from its command line but --help or --version, alone:
// any other argument gets a one-line usage note and exit status 2. It reads its settings, loads the
// glyphs, chooses the display (a window, else the terminal it was started from; TAVRO_DISPLAY
// forces one), and runs the program, which ends inside the platform with exit status 0. A platform
// that cannot start is the only other end: one line on standard error and a non-zero status.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "flight/program.h"
#include "platform/display_choice.h"
#include "platform/glyphs.h"
#include "platform/interactive_start.h"
#include "platform/key_repeat.h"
#include "platform/live_recording.h"
#include "platform/pacing.h"
#include "tavro_version.h"

namespace {

using namespace tavro;

constexpr int kUsageStatus = 2;
constexpr int kCannotStartStatus = 1;

constexpr const char* kHelp =
    "usage: tavro [--help | --version]\n"
    "Flies a helicopter on a four-colour PC screen, in a window or in the terminal:\n"
    "o left, p right, q up, a down, x or X ends.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "The program takes no other argument. Its settings are environment variables:\n"
    "  TAVRO_DISPLAY  window or terminal (unset: a window when there is a display)\n"
    "  TAVRO_SPEED    passes a second while hovering: 1 to 1000000000, or max\n"
    "                 (unset: 2000)\n"
    "  TAVRO_TERMINAL_GRAPHICS  in the terminal: kitty, sixel or cells\n"
    "                 (unset: as the terminal answers)\n"
    "  TAVRO_FONT     the 8 x 8 code page 437 font file\n"
    "                 (unset: the IBM CGA face of fonts-pc)\n"
    "  TAVRO_RECORD   a FILE.gif to record the run in (unset: no recording)\n"
    "  TAVRO_REPEAT   a held key repeats as the PC's keyboard did (pc) or as the\n"
    "                 host's does (host) (unset: pc)\n"
    "See tavro(6).\n";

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

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("tavro " TAVRO_VERSION);
    return 0;
  }
  if (argc > 1) {
    std::fputs(
        "usage: tavro   (no arguments: the settings are the variables TAVRO_DISPLAY, "
        "TAVRO_SPEED, TAVRO_TERMINAL_GRAPHICS, TAVRO_FONT, TAVRO_RECORD and TAVRO_REPEAT)\n",
        stderr);
    return kUsageStatus;
  }
  const PaceSettingChoice pace = parsePaceSetting(std::getenv("TAVRO_SPEED"));
  if (!pace.setting) return fail(pace.problem, kUsageStatus);
  const RecordSettingChoice record = parseRecordSetting(std::getenv(kRecordSetting));
  if (!record.file && !record.problem.empty()) return fail(record.problem, kUsageStatus);
  const RepeatSettingChoice repeat = parseRepeatSetting(std::getenv(kRepeatSettingName));
  if (!repeat.setting) return fail(repeat.problem, kUsageStatus);
  const DisplayPlan plan = planDisplay(surroundings());
  if (plan.badSetting) return fail(plan.problem, kUsageStatus);

  // The glyphs before the display: a missing font stops the program with the display untouched.
  const std::optional<GlyphSet> glyphs = loadPcGlyphsOrSay("tavro");
  if (!glyphs) return kCannotStartStatus;
  if (plan.candidates.empty()) return fail(plan.problem, kCannotStartStatus);

  // The recording's file before the display too: one that cannot be written is said at once.
  std::optional<LiveRecording> recording;
  if (record.file) {
    recording.emplace(*record.file);
    if (!recording->ok()) {
      return fail(std::string(kRecordSetting) + ": cannot write '" + *record.file +
                      "': " + recording->problem(),
                  kUsageStatus);
    }
  }
  std::string problems;
  const std::unique_ptr<Platform> platform = startInteractivePlatform(
      plan.candidates, *glyphs, *pace.setting, problems, recording ? &*recording : nullptr);
  if (!platform) return fail(problems, kCannotStartStatus);
  runProgram(*platform);  // never returns
}
