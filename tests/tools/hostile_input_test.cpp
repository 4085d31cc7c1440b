// Both tools against input that is not a script: folders, unreadable files, endless streams and
// bytes meant for the terminal. Each gets one line naming the file and the reason, and exit 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::runShell;
using testing::TempDir;

// Lines of a message, but for the usage line that follows a usage error.
size_t lines(const std::string& text) {
  // The newline before "usage: " is part of what is searched for, so text that starts with "usage:
  // " is counted in full.
  const size_t usage = text.find("\nusage: ");
  // Cutting one past the match keeps the newline that ends the message: "bad\nusage: x\n" becomes
  // "bad\n" and counts as 1. A message without its final newline would count as 0.
  const std::string message = usage == std::string::npos ? text : text.substr(0, usage + 1);
  return static_cast<size_t>(std::count(message.begin(), message.end(), '\n'));
}

bool hasRawControlBytes(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, a byte from 0x80 up would be negative and pass for a control byte. The
    // cast makes it 128 or more, which is let through, while tab and carriage return count as raw.
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\n') || b == 0x7F;
  });
}

struct Case {
  const char* name;
  std::string command;  // DIR stands for the test's folder
  std::string says;     // in the one line on standard error
};

void expectRefused(const Case& c) {
  SCOPED_TRACE(c.name);
  TempDir dir;
  std::string command = c.command;
  // Each search starts again from the front, so the folder's own path must not contain "DIR".
  // TOOLS is left in the command for runShell.
  for (size_t at; (at = command.find("DIR")) != std::string::npos;) {
    command.replace(at, 3, dir.file(""));
  }
  const auto run = runShell(command, dir);
  EXPECT_EQ(run.status, 2) << run.err;
  // Silence fails here as a second line does, since the count must be exactly 1.
  EXPECT_EQ(lines(run.err), 1u) << run.err;
  EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  // The usage line counts towards this limit, unlike in the check above.
  EXPECT_LT(run.err.size(), 400u) << run.err.substr(0, 400);
  EXPECT_FALSE(hasRawControlBytes(run.err)) << run.err.substr(0, 400);
}

TEST(HostileInput, FoldersAndUnreadableFilesAreNamedWithTheReason) {
  // /proc/self/mem can be opened but not read at its start, so those rows reach a failing read,
  // where "missing" fails at the open.
  const Case cases[] = {
      {"screen folder", "TOOLS/tavro-screen DIR", "Is a directory"},
      {"replay folder", "TOOLS/tavro-replay --keys DIR", "Is a directory"},
      {"screen memory", "TOOLS/tavro-screen /proc/self/mem", "/proc/self/mem: cannot read"},
      {"replay memory", "TOOLS/tavro-replay --keys /proc/self/mem", "/proc/self/mem: cannot read"},
      {"missing", "TOOLS/tavro-screen DIR/none", "No such file or directory"},
  };
  for (const Case& c : cases) expectRefused(c);
}

TEST(HostileInput, EndlessAndHugeInputMeetsALimit) {
  // The endless rows finish only if the tool stops reading at its limit. A pipeline's status is
  // its last command's, so the 2 is the tool's own. The last row asks for 20 storages, b0 to b19,
  // which pass 16 MB together though none does alone.
  const Case cases[] = {
      {"zeros as keys", "TOOLS/tavro-replay --keys /dev/zero", "longer than 1 MB"},
      {"zeros as a screen script", "TOOLS/tavro-screen /dev/zero", "longer than 1 MB"},
      {"endless state lines", "yes state | TOOLS/tavro-screen -", "more than 32 MB"},
      {"endless key presses", "yes '1 p' | TOOLS/tavro-replay --keys - --passes 2",
       "more than 1048576 key presses"},
      {"endless blank lines", "yes '' | TOOLS/tavro-replay --keys -", "more than 16777216 lines"},
      {"block storages",
       "i=0; while [ $i -lt 20 ]; do echo \"captureBlock 0 0 1 1 0 1048576 b$i\"; "
       "i=$((i+1)); done | TOOLS/tavro-screen -",
       "more than 16 MB of block storage"},
  };
  for (const Case& c : cases) expectRefused(c);
}

TEST(HostileInput, MessagesShowBytesEscapedAndLongTokensCut) {
  // The shell's printf turns \033 into the real byte, and the message must show it as the four
  // characters \x1b. One case checks one piece of text, so the long token runs twice, for its
  // start and for its cut end. In the last row the doubled backslash puts \x1b into the script as
  // four characters, not as the byte.
  const Case cases[] = {
      {"terminal title", "printf 'foo\\033]0;pwned\\007\\n' | TOOLS/tavro-screen -",
       "'foo\\x1b]0;pwned\\x07'"},
      {"NUL", "printf 'fo\\000o\\n' | TOOLS/tavro-screen -", "unknown operation 'fo\\x00o'"},
      {"long token", "head -c 900000 /dev/zero | tr '\\000' a | TOOLS/tavro-screen -",
       "'aaaaaaaaaaaaaaaa"},
      {"long token cut", "head -c 900000 /dev/zero | tr '\\000' a | TOOLS/tavro-screen -",
       "aaa...'"},
      {"storage name", "printf 'block \\033[2J\\n' | TOOLS/tavro-screen -", "'\\x1b[2J'"},
      {"replay argument", "TOOLS/tavro-replay \"$(printf '\\033]0;x\\007')\"", "'\\x1b]0;x\\x07'"},
      {"key file name", "TOOLS/tavro-replay --keys \"DIR$(printf '\\033[2J')\"", "\\x1b[2J"},
      {"picture file name", "printf 'png \"DIR/no/\\\\x1b[2J\"\\n' | TOOLS/tavro-screen -",
       "no/\\x1b[2J"},
  };
  for (const Case& c : cases) expectRefused(c);
}

}  // namespace
}  // namespace tavro
