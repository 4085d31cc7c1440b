// What the tools print for --help and --version. The help lists every option; the manual pages
// (man/) say the same at length, and a test holds the two together.
#pragma once

#include <cstdio>
#include <cstring>

#include "tavro_version.h"

namespace tavro {

inline constexpr const char* kScreenHelp =
    "usage: tavro-screen SCRIPT\n"
    "Runs screen operations, one a line, on a fresh display surface in the state\n"
    "the program finds at start. SCRIPT is a file, or - for standard input.\n"
    "\n"
    "Lines: setScreenMode M C A V, setColors F S T, clearScreen, hideKeyLine,\n"
    "endLine, drawMacro \"TEXT\", plotLine X1 Y1 X2 Y2 COLOUR [STYLE],\n"
    "captureBlock X1 Y1 X2 Y2 FLAGS CAPACITY NAME, placeBlock X Y NAME ACTION,\n"
    "printText \"TEXT\", dump FILE, png FILE, state, block NAME.\n"
    "An absent argument is _. An operation that fails prints 'error N' and the\n"
    "script goes on.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Exit status: 0 at the end of the script, 2 on a usage error or a bad script.\n"
    "See tavro-screen(1).\n";

inline constexpr const char* kReplayHelp =
    "usage: tavro-replay [OPTIONS]\n"
    "Runs the whole program headless: the keys come from a script, the clock is\n"
    "the pass counter (a pass is one look at the keyboard; the first is pass 1),\n"
    "and the pictures go to files.\n"
    "\n"
    "  --keys FILE       key script, a press a line: PASS KEY\n"
    "                    (KEY: a character, byte:N or scan:N)\n"
    "  --passes N        stop inside poll number N, before it takes a key\n"
    "  --dump PASS:FILE  the picture dump (.pgm) at poll PASS; repeatable\n"
    "  --png PASS:FILE   the same as a picture (.png); repeatable\n"
    "  --dump-end FILE   the last graphics picture of the run, as a dump; repeatable\n"
    "  --png-end FILE    the last graphics picture of the run, as a picture;\n"
    "                    repeatable\n"
    "  --gif FILE        the run as an animated GIF, as the paced display shows it\n"
    "  --speed N         passes a second while hovering, for --gif (default 2000)\n"
    "  --link[=BASE]     print the page address (BASE?keys=...) that replays this\n"
    "                    run in the browser build; a warning past 64 kB\n"
    "  --help            print this help and exit\n"
    "  --version         print the version and exit\n"
    "\n"
    "The text screen goes to standard output, 'passes=N end=exit|error|limit' to\n"
    "standard error. Exit status: 0 when the run ended, 2 on a usage error or a\n"
    "bad key script. See tavro-replay(1).\n";

// When an argument is --help or --version, prints the answer to standard output and returns
// true: the tool then ends with status 0 and reads nothing else.
inline bool answeredHelpOrVersion(int argc, char** argv, const char* name, const char* help) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(help, stdout);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", name, TAVRO_VERSION);
      return true;
    }
  }
  return false;
}

}  // namespace tavro
