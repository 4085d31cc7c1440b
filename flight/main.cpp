// The program's entry. It reads nothing from its command line but --help and --version, each
// alone: any other argument gets a one-line usage note and exit status 2. It loads the glyphs,
// chooses the display (a window, else the terminal it was started from; TAVRO_DISPLAY forces one),
// and runs the program, which ends inside the platform with exit status 0. A platform that cannot
// start is the only other end: one line on standard error and a non-zero status.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "flight/program.h"
#include "platform/display_choice.h"
#include "platform/glyphs.h"
#include "platform/pacing.h"
#include "tavro_version.h"
#if TAVRO_HAVE_TERMINAL
#include "platform/terminal/terminal_platform.h"
#endif
#if TAVRO_HAVE_WINDOW
#include "platform/window/window_platform.h"
#endif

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
    "  TAVRO_FONT     the 8 x 8 code page 437 font file\n"
    "                 (unset: the IBM CGA face of fonts-pc)\n"
    "See tavro(6).\n";

int fail(const std::string& line, int status) {
  std::fprintf(stderr, "tavro: %s\n", line.c_str());
  return status;
}

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Starts the backend of that kind; throws PlatformStartError when it cannot.
std::unique_ptr<Platform> startPlatform(DisplayKind kind, const GlyphSet& glyphs,
                                        const PaceSetting& pace) {
  switch (kind) {
    case DisplayKind::window:
#if TAVRO_HAVE_WINDOW
      return std::make_unique<WindowPlatform>(glyphs, WindowPlatform::Options{pace});
#else
      break;
#endif
    case DisplayKind::terminal:
#if TAVRO_HAVE_TERMINAL
      return std::make_unique<TerminalPlatform>(glyphs, TerminalPlatform::Options{pace});
#else
      break;
#endif
  }
  throw PlatformStartError{"this tavro was built without that display"};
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
        "TAVRO_SPEED and TAVRO_FONT)\n",
        stderr);
    return kUsageStatus;
  }
  const PaceSettingChoice pace = parsePaceSetting(std::getenv("TAVRO_SPEED"));
  if (!pace.setting) return fail(pace.problem, kUsageStatus);

  DisplaySurroundings surroundings;
  surroundings.forced = std::getenv("TAVRO_DISPLAY");
  surroundings.graphicalDisplay = isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
  surroundings.terminal = isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
#if TAVRO_HAVE_WINDOW
  surroundings.windowBuilt = true;
#endif
#if TAVRO_HAVE_TERMINAL
  surroundings.terminalBuilt = true;
#endif
  const DisplayPlan plan = planDisplay(surroundings);
  if (plan.badSetting) return fail(plan.problem, kUsageStatus);

  // The glyphs before the display: a missing font stops the program with the display untouched.
  GlyphSet glyphs;
  try {
    glyphs = loadPcGlyphs();
  } catch (const GlyphLoadError& e) {
    return fail(e.what, kCannotStartStatus);
  }
  if (plan.candidates.empty()) return fail(plan.problem, kCannotStartStatus);

  std::string problems;
  for (const DisplayKind kind : plan.candidates) {
    std::unique_ptr<Platform> platform;
    try {
      platform = startPlatform(kind, glyphs, *pace.setting);
    } catch (const PlatformStartError& e) {
      if (!problems.empty()) problems += "; ";
      problems += (kind == DisplayKind::window ? "no window: " : "no terminal: ") + e.what;
      continue;
    }
    runProgram(*platform);  // never returns
  }
  return fail(problems, kCannotStartStatus);
}
