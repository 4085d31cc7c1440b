// The flight shown in the README is what the command the README gives makes, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::readFile;
using testing::runTool;
using testing::TempDir;

// Keeps three committed things in step: the replay command quoted in the README, the GIF the
// README shows, and the bytes tavro-replay makes from the committed key script.
TEST(ReadmeFlight, TheCommittedGifIsWhatTheReadmeCommandMakes) {
  const std::string source = TAVRO_SOURCE_DIR;
  const std::string readme = readFile(source + "/README.md");
  const std::string command =
      "build/tavro-replay --keys docs/flight.keys --passes 5000 --gif docs/flight.gif";
  ASSERT_NE(readme.find("`" + command + "`"), std::string::npos)
      << "the README gives another command";
  ASSERT_NE(readme.find("](docs/flight.gif)"), std::string::npos) << "the README does not show it";

  TempDir dir;
  // The options are written out a second time here, with paths under the source folder and a
  // temporary target, so a change to `command` has to be made in this call too.
  const auto run = runTool("tavro-replay",
                           "--keys '" + source + "/docs/flight.keys' --passes 5000 --gif '" +
                               dir.file("flight.gif") + "'",
                           dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string made = readFile(dir.file("flight.gif"));
  EXPECT_GT(made.size(), 1000u);
  EXPECT_TRUE(made == readFile(source + "/docs/flight.gif"))
      << "docs/flight.gif is out of date: run " << command;
}

}  // namespace
}  // namespace tavro
