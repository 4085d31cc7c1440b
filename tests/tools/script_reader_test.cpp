// Scripts read line by line against their limits: a script of exactly the most lines allowed is
// read whole, one line more is refused at that line, from memory and from a file alike.
#include "tools/script_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::TempDir;

struct Read {
  std::vector<std::string> lines;
  std::optional<ScriptError> problem;
};

Read readAll(ScriptReader& reader) {
  Read out;
  while (const std::optional<std::string_view> line = reader.next()) out.lines.emplace_back(*line);
  out.problem = reader.problem();
  return out;
}

TEST(ScriptReader, AScriptOfExactlyTheMostLinesIsReadAndOneMoreIsRefused) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;  // read before the end or the refusal
    int refusedAt;                   // 0: read to its end
  };
  const Case cases[] = {
      {"three lines", "a\nb\nc\n", {"a", "b", "c"}, 0},
      {"three, the last without a line end", "a\nb\nc", {"a", "b", "c"}, 0},
      {"four lines", "a\nb\nc\nd\n", {"a", "b", "c"}, 4},
      {"four, the last without a line end", "a\nb\nc\nd", {"a", "b", "c"}, 4},
      {"three blank lines and one more", "\n\n\n\n", {"", "", ""}, 4},
  };
  const ScriptLimits limits{.longestLine = 64, .mostLines = 3, .readBytes = 2};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptReader inMemory(c.text, limits);
    const int fd = ::open(dir.write("script", c.text).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ScriptReader fromFile(fd, limits);
    for (ScriptReader* reader : {&inMemory, &fromFile}) {
      const Read read = readAll(*reader);
      EXPECT_EQ(read.lines, c.lines);
      if (c.refusedAt == 0) {
        EXPECT_FALSE(read.problem.has_value()) << read.problem->message;
      } else {
        ASSERT_TRUE(read.problem.has_value());
        EXPECT_EQ(read.problem->line, c.refusedAt);
        EXPECT_EQ(read.problem->message, "the script has more than 3 lines");
      }
    }
    ::close(fd);
  }
}

}  // namespace
}  // namespace tavro
