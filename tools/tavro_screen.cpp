// tavro-screen SCRIPT: runs screen-layer operations, one a line, on a fresh display surface.
#include <cstdio>
#include <iostream>

#include "platform/glyphs.h"
#include "platform/headless/headless_platform.h"
#include "tools/screen_script.h"

int main(int argc, char** argv) {
  using namespace tavro;
  if (argc != 2) {
    std::fputs("usage: tavro-screen SCRIPT   (a file, or - for standard input)\n", stderr);
    return 2;
  }
  const std::string path = argv[1];
  const std::string shownName = path == "-" ? "standard input" : path;
  const std::optional<std::string> text = readScriptFile(path);
  if (!text) {
    std::fprintf(stderr, "tavro-screen: %s: cannot read the script\n", shownName.c_str());
    return 2;
  }
  auto parsed = parseScreenScript(*text);
  if (const auto* err = std::get_if<ScriptError>(&parsed)) {
    std::fprintf(stderr, "tavro-screen: %s:%d: %s\n", shownName.c_str(), err->line,
                 err->message.c_str());
    return 2;
  }
  const std::optional<GlyphSet> glyphs = loadPcGlyphsOrSay("tavro-screen");
  if (!glyphs) return 1;
  HeadlessPlatform platform(*glyphs);
  Screen screen(platform);
  ScreenScriptRunner runner(screen);
  const std::optional<ScriptError> err =
      runner.run(std::get<std::vector<ScreenCommand>>(parsed), std::cout);
  std::cout.flush();
  if (err) {
    std::fprintf(stderr, "tavro-screen: %s:%d: %s\n", shownName.c_str(), err->line,
                 err->message.c_str());
    return 2;
  }
  return 0;
}
