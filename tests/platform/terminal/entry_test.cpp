// The program's entry: what it does before any display is touched, and how it ends when no
// display can start: one clear line on standard error and a non-zero status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "pty_session.h"
#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::PtySession;
using testing::runTool;
using testing::TempDir;

// Sets the variables for one run and takes them back afterwards; an empty value unsets.
class Variables {
 public:
  explicit Variables(std::vector<std::pair<std::string, std::string>> set) {
    for (const auto& [name, value] : set) {
      const char* old = std::getenv(name.c_str());
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      if (value.empty()) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
  }
  ~Variables() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

bool oneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

struct EntryCase {
  const char* what;
  std::string arguments;
  std::vector<std::pair<std::string, std::string>> variables;
  int status;
  const char* says;  // part of the line on standard error
};

TEST(Entry, SettingsAndSurroundingsThatLeaveNoDisplay) {
  const std::vector<std::pair<std::string, std::string>> noDisplay = {{"DISPLAY", ""},
                                                                      {"WAYLAND_DISPLAY", ""},
                                                                      {"TAVRO_DISPLAY", ""},
                                                                      {"TAVRO_SPEED", ""},
                                                                      {"TAVRO_REPEAT", ""}};
  const auto with = [&](std::vector<std::pair<std::string, std::string>> more) {
    std::vector<std::pair<std::string, std::string>> all = noDisplay;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const EntryCase cases[] = {
      {"an argument", "--fly", noDisplay, 2, "usage:"},
      {"--help with another argument", "--help --version", noDisplay, 2, "usage:"},
      {"--version with a value", "--version 2", noDisplay, 2, "usage:"},
      {"a short form", "-h", noDisplay, 2, "usage:"},
      {"a bad speed", "", with({{"TAVRO_SPEED", "fast"}}), 2, "TAVRO_SPEED=fast"},
      {"a zero speed", "", with({{"TAVRO_SPEED", "0"}}), 2, "TAVRO_SPEED=0"},
      {"a bad repeat", "", with({{"TAVRO_REPEAT", "fast"}}), 2, "TAVRO_REPEAT=fast: use pc"},
      {"a bad scale", "", with({{"TAVRO_SCALE", "2"}}), 2, "TAVRO_SCALE=2: use fit"},
      {"a bad look", "", with({{"TAVRO_LOOK", "tv"}}), 2, "TAVRO_LOOK=tv: use plain"},
      {"a bad put", "", with({{"TAVRO_WINDOW_PUT", "x11"}}), 2, "TAVRO_WINDOW_PUT=x11: use shm"},
      {"an unknown display", "", with({{"TAVRO_DISPLAY", "sdl"}}), 2, "TAVRO_DISPLAY=sdl"},
      {"no display and no terminal", "", noDisplay, 1, "no display"},
      {"the terminal forced, but there is none", "", with({{"TAVRO_DISPLAY", "terminal"}}), 1,
       "not a terminal"},
      {"an unknown display flag", "--display=sdl", noDisplay, 2, "--display=sdl: unknown display"},
      {"the terminal by flag, but there is none", "--terminal", noDisplay, 1,
       "--terminal: standard input and output are not a terminal"},
      {"the flag beats the variable", "--display=window", with({{"TAVRO_DISPLAY", "sdl"}}), 1,
       "no window:"},
      {"a bad speed flag", "--speed=0", noDisplay, 2, "--speed=0"},
      {"a good speed flag beats a bad variable", "--speed=100", with({{"TAVRO_SPEED", "fast"}}), 1,
       "no display"},
      {"a record flag that is no GIF", "--record=run.txt", noDisplay, 2, "--record=run.txt"},
      {"a flag given twice", "--window --terminal", noDisplay, 2, "usage:"},
      {"a missing font, told before the missing terminal", "",
       with({{"TAVRO_FONT", "/nonexistent/font.ttf"}, {"TAVRO_DISPLAY", "terminal"}}), 1,
       "/nonexistent/font.ttf"},
  };
  TempDir dir;
  for (const EntryCase& c : cases) {
    const Variables v(c.variables);
    const testing::ToolRun run = runTool("tavro", c.arguments, dir);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_TRUE(oneLine(run.err)) << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << c.what;
  }
}

// The glyphs come first: without them the program stops before it sends the terminal anything.
TEST(Entry, AMissingFontStopsTheProgramBeforeTheTerminalIsTouched) {
  PtySession::Options o;
  o.environment = {{"TERM", "xterm-256color"},
                   {"TAVRO_DISPLAY", "terminal"},
                   {"TAVRO_FONT", "/nonexistent/font.ttf"}};
  PtySession s(TAVRO_BINARY_DIR "/tavro", {}, o);
  ASSERT_TRUE(s.started());
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
  EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << s.output();
  EXPECT_NE(s.output().find("/nonexistent/font.ttf"), std::string::npos) << s.output();
  EXPECT_TRUE(testing::sameModes(s.modesNow(), s.startModes()));
}

// A terminal that cannot show the picture stops the program before anything is sent to it.
TEST(Entry, ATerminalThatCannotShowThePictureIsLeftAlone) {
  for (const char* type : {"dumb", "no-such-terminal"}) {
    PtySession::Options o;
    o.environment = {{"TERM", type}, {"TAVRO_DISPLAY", "terminal"}};
    PtySession s(TAVRO_BINARY_DIR "/tavro", {}, o);
    ASSERT_TRUE(s.started());
    const std::optional<int> status = s.wait();
    ASSERT_TRUE(status.has_value()) << type;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << type << ": " << *status;
    EXPECT_NE(s.output().find(std::string("TERM=") + type), std::string::npos) << s.output();
    EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << type << ": " << s.output();
    EXPECT_TRUE(testing::sameModes(s.modesNow(), s.startModes())) << type;
  }
}

// DISPLAY names no server: the window cannot start and the terminal takes over, with not a line
// before it, neither SDL's nor the Wayland library's (which complains of a missing
// XDG_RUNTIME_DIR) nor the program's own.
TEST(Entry, AnUnreachableDisplayLeavesTheTerminalToItselfWithNoLineBefore) {
  // Under LeakSanitizer, D-Bus's own allocation (SDL's video opens D-Bus) is D-Bus's.
  const Variables v({{"XDG_RUNTIME_DIR", ""},
                     {"WAYLAND_DISPLAY", ""},
                     {"SDL_VIDEODRIVER", ""},
                     {"LSAN_OPTIONS", "suppressions=" TAVRO_SOURCE_DIR
                                      "/tests/support/system-leaks.supp:print_suppressions=0"}});
  PtySession::Options o;
  o.environment = {{"TERM", "xterm-256color"}, {"DISPLAY", ":9999"}, {"TAVRO_DISPLAY", ""}};
  PtySession s(TAVRO_BINARY_DIR "/tavro", {}, o);
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.outputContains("\x1b[?1049h")) << s.output();  // the alternate screen
  s.send("x");
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_EQ(s.output().substr(0, s.output().find('\x1b')), "");
}

}  // namespace
}  // namespace tavro
