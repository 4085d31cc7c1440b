// tavro-screen SCRIPT: runs screen-layer operations, one a line, on a fresh display surface.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/glyphs.h"
#include "platform/headless/headless_platform.h"
#include "platform/output_file.h"
#include "platform/standard_output.h"
#include "tools/screen_script.h"
#include "tools/shown_text.h"
#include "tools/tool_help.h"

namespace {

using namespace tavro;

// Prints the error, leaving out the line number when it is 0, and returns the exit status so that
// callers can return it directly.
int refuse(const std::string& file, const ScriptError& err) {
  if (err.line == 0) {
    std::fprintf(stderr, "tavro-screen: %s: %s\n", file.c_str(), err.message.c_str());
  } else {
    std::fprintf(stderr, "tavro-screen: %s:%d: %s\n", file.c_str(), err.line, err.message.c_str());
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tavro::checkStandardOutputAtExit("tavro-screen");
  // A picture or a recording cut off by a signal is worth nothing: its temporary file goes.
  tavro::removeTemporaryFilesOnEndingSignals();
  if (tavro::answeredHelpOrVersion(argc, argv, "tavro-screen", tavro::kScreenHelp)) return 0;
  if (argc != 2) {
    std::fputs("usage: tavro-screen SCRIPT   (a file, or - for standard input)\n", stderr);
    return 2;
  }
  const std::string path = argv[1];
  // Built before the open, so errno still belongs to openScript when the message is made.
  const std::string file = shownFile(path);
  const int fd = openScript(path);
  if (fd < 0) return refuse(file, {0, std::string("cannot open the script: ") + strerror(errno)});
  ScriptReader reader(fd);
  // The script is read and the descriptor closed before the display is created; an error found
  // here ends the tool with no operation run.
  auto read = readScreenScript(reader);
  if (fd != STDIN_FILENO) ::close(fd);
  if (const auto* err = std::get_if<ScriptError>(&read)) return refuse(file, *err);

  const std::optional<GlyphSet> glyphs = loadPcGlyphsOrSay("tavro-screen");
  if (!glyphs) return 1;
  HeadlessPlatform platform(*glyphs);
  Screen screen(platform);
  ScreenScriptRunner runner(screen);
  // A failure in the run comes back as a script error with its line. Output of the operations
  // before it is flushed first, so it appears ahead of the message on standard error.
  const std::optional<ScriptError> err = runner.run(std::get<HeldScript>(read), std::cout);
  flushStandardOutput();
  return err ? refuse(file, *err) : 0;
}
