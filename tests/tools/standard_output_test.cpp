// Standard output that cannot be written (a full disk, a closed pipe's other end) is a failure of
// every program, said in one line with exit status 2, however little it printed; a standard
// output closed before the start is no failure of a run that prints nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::runShell;
using testing::TempDir;

TEST(StandardOutput, AWriteThatFailsIsAFailure) {
  struct Case {
    const char* program;
    std::string command;
  };
  const Case cases[] = {
      {"tavro", "TOOLS/tavro --help"},
      {"tavro", "TOOLS/tavro --version"},
      {"tavro-screen", "TOOLS/tavro-screen --help"},
      {"tavro-screen", "TOOLS/tavro-screen --version"},
      {"tavro-replay", "TOOLS/tavro-replay --help"},
      {"tavro-replay", "TOOLS/tavro-replay --version"},
      {"tavro-replay", "printf '5 p\\n' | TOOLS/tavro-replay --keys - --passes 10 --link"},
      {"tavro-screen", "printf 'state\\n' | TOOLS/tavro-screen -"},
      {"tavro-screen",
       "printf 'setScreenMode 1\\ncaptureBlock 0 0 3 3 0 64 b\\nblock b\\n' | TOOLS/tavro-screen "
       "-"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const auto run = runShell(c.command + " >/dev/full", dir);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.err,
              std::string(c.program) + ": cannot write standard output: No space left on device\n");
  }
}

TEST(StandardOutput, ClosedBeforeTheStartItFailsOnlyARunThatPrints) {
  TempDir dir;
  const auto quiet = runShell("TOOLS/tavro-replay --passes 1 >&-", dir);
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "passes=1 end=limit\n");
  const auto printing = runShell("printf 'state\\n' | TOOLS/tavro-screen - >&-", dir);
  EXPECT_EQ(printing.status, 2) << printing.err;
  EXPECT_EQ(printing.err, "tavro-screen: cannot write standard output: Bad file descriptor\n");
}

}  // namespace
}  // namespace tavro
