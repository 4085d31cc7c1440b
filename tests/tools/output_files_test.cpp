// Picture files written by both tools: a failure says why and never destroys what was there; a
// device, a FIFO or standard output is written in place, a regular file replaced whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::readFile;
using testing::runShell;
using testing::TempDir;

// One way of writing a picture file FILE, as a shell command.
struct Writer {
  const char* name;
  std::string command;  // FILE stands for the path
  std::string magic;    // how the file starts
};

std::vector<Writer> writers() {
  return {
      {"screen png", "printf 'png FILE\\n' | TOOLS/tavro-screen -", "\x89PNG"},
      {"screen dump", "printf 'dump FILE\\n' | TOOLS/tavro-screen -", "P5\n"},
      {"replay png", "TOOLS/tavro-replay --passes 1 --png 1:FILE", "\x89PNG"},
      {"replay dump", "TOOLS/tavro-replay --passes 1 --dump 1:FILE", "P5\n"},
      {"replay png-end", "TOOLS/tavro-replay --passes 1 --png-end FILE", "\x89PNG"},
      {"replay dump-end", "TOOLS/tavro-replay --passes 1 --dump-end FILE", "P5\n"},
  };
}

std::string with(std::string command, const std::string& file) {
  command.replace(command.find("FILE"), 4, "'" + file + "'");
  return command;
}

bool isSymlink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Files of the folder other than the test's own.
std::vector<std::string> leftovers(const TempDir& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir.file(""))) {
    const std::string name = e.path().filename().string();
    if (name != "stdout.txt" && name != "stderr.txt" && name != "stdin.txt" && name != "keep") {
      out.push_back(name);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(PictureFiles, AFailedWriteToADeviceLeavesItAndSaysWhy) {
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    const std::string full = dir.file("full");
    ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0);
    const auto run = runShell(with(w.command, full), dir);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(full), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    EXPECT_TRUE(isSymlink(full)) << "the link to the device is gone";
  }
}

TEST(PictureFiles, AFailedWriteOfARegularFileKeepsTheOldOne) {
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    const std::string keep = dir.write("keep", "the old picture\n");
    // No file may grow at all: the write of every picture fails.
    // The message and the status travel through a pipe, which the limit does not touch.
    const auto run = runShell("{ trap '' XFSZ; ulimit -f 0; " + with(w.command, keep) +
                                  " 2>&1; echo \"status $?\"; } | cat >&2",
                              dir);
    EXPECT_NE(run.err.find("status 2"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(keep), "the old picture\n");
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{});
  }
}

TEST(PictureFiles, RegularFilesLinksFifosAndStandardOutput) {
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    // A regular file is replaced; a link to one stays a link and its file is replaced.
    const std::string plain = dir.write("plain", "old");
    const std::string linked = dir.write("linked", "old");
    const std::string link = dir.file("link");
    ASSERT_EQ(::symlink(linked.c_str(), link.c_str()), 0);
    EXPECT_EQ(runShell(with(w.command, plain), dir).status, 0);
    EXPECT_EQ(runShell(with(w.command, link), dir).status, 0);
    EXPECT_EQ(readFile(plain).substr(0, w.magic.size()), w.magic);
    EXPECT_TRUE(isSymlink(link));
    EXPECT_EQ(readFile(linked), readFile(plain));
    // A FIFO is written in place, and stays a FIFO.
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string copy = dir.file("copy");
    EXPECT_EQ(
        runShell("cat '" + fifo + "' >'" + copy + "' & " + with(w.command, fifo) + "; wait", dir)
            .status,
        0);
    EXPECT_EQ(readFile(copy), readFile(plain));
    struct stat st {};
    EXPECT_TRUE(::stat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    // Standard output through /proc/self/fd: the file the shell opened gets the picture.
    const auto out = runShell(with(w.command, "/proc/self/fd/1"), dir);
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, readFile(plain));
    std::filesystem::remove(copy);
    EXPECT_EQ(leftovers(dir), (std::vector<std::string>{"fifo", "link", "linked", "plain"}));
  }
}

}  // namespace
}  // namespace tavro
