// --help and --version of the program and of both tools, as a person types them.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::readFile;
using testing::runTool;
using testing::TempDir;

// The version as CMakeLists.txt gives it to project(), the one place it is written.
std::string projectVersion() {
  const std::string cmake = readFile(TAVRO_SOURCE_DIR "/CMakeLists.txt");
  std::smatch m;
  if (!std::regex_search(cmake, m, std::regex(R"(project\(tavro VERSION ([0-9][^ )]*))"))) {
    return "";
  }
  return m[1];
}

struct Program {
  const char* name;
  const char* page;  // the manual page the help points to
};

constexpr Program kPrograms[] = {{"tavro", "tavro(6)"},
                                 {"tavro-screen", "tavro-screen(1)"},
                                 {"tavro-replay", "tavro-replay(1)"}};

TEST(HelpAndVersion, EachProgramPrintsItsVersionAndItsHelp) {
  const std::string version = projectVersion();
  ASSERT_FALSE(version.empty());
  TempDir dir;
  for (const Program& p : kPrograms) {
    const auto v = runTool(p.name, "--version", dir);
    EXPECT_EQ(v.status, 0) << p.name << ": " << v.err;
    EXPECT_EQ(v.out, std::string(p.name) + " " + version + "\n");
    EXPECT_EQ(v.err, "") << p.name;

    const auto h = runTool(p.name, "--help", dir);
    EXPECT_EQ(h.status, 0) << p.name << ": " << h.err;
    EXPECT_EQ(h.err, "") << p.name;
    EXPECT_TRUE(h.out.starts_with(std::string("usage: ") + p.name + " ")) << h.out;
    for (const char* option : {"--help", "--version"}) {
      EXPECT_NE(h.out.find(option), std::string::npos) << p.name << " " << option;
    }
    EXPECT_TRUE(h.out.ends_with(std::string("See ") + p.page + ".\n")) << h.out;
    // It fits a terminal of 80 columns.
    size_t start = 0;
    for (size_t end = h.out.find('\n'); end != std::string::npos;
         start = end + 1, end = h.out.find('\n', start)) {
      EXPECT_LT(end - start, 80u) << p.name << ": " << h.out.substr(start, end - start);
    }
  }
}

// The tools answer --help or --version wherever it stands, and then run nothing: no picture is
// written and no end line printed.
TEST(HelpAndVersion, ToolsAnswerBeforeTheyRunAnything) {
  TempDir dir;
  const std::string picture = dir.file("end.png");
  const auto replay = runTool("tavro-replay", "--passes 3 --png-end '" + picture + "' --help", dir);
  EXPECT_EQ(replay.status, 0) << replay.err;
  EXPECT_TRUE(replay.out.starts_with("usage: tavro-replay ")) << replay.out;
  EXPECT_EQ(replay.err, "");
  EXPECT_EQ(readFile(picture), "");

  const auto screen = runTool("tavro-screen", "- --version", dir, "png '" + picture + "'\n");
  EXPECT_EQ(screen.status, 0) << screen.err;
  EXPECT_TRUE(screen.out.starts_with("tavro-screen ")) << screen.out;
  EXPECT_EQ(readFile(picture), "");
}

}  // namespace
}  // namespace tavro
