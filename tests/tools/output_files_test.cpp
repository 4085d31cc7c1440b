// Picture files written by both tools: a failure says why and never destroys what was there; a
// device, a FIFO or standard output is written in place, a regular file replaced whole wherever
// it lies; a file the user may not write is refused as a plain open refuses it, and a run ended
// by a signal leaves no temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/processes.h"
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
      {"replay gif", "TOOLS/tavro-replay --passes 100 --gif FILE", "GIF89a"},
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
std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name != "stdout.txt" && name != "stderr.txt" && name != "stdin.txt" && name != "keep") {
      out.push_back(name);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}
std::vector<std::string> leftovers(const TempDir& dir) {
  return leftovers(dir.file(""));
}

// A folder of the test's own on a file system of the system's (/dev/shm), removed afterwards.
class SystemTempDir {
 public:
  explicit SystemTempDir(const char* under) {
    std::string pattern = std::string(under) + "/tavro-test-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~SystemTempDir() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  bool made() const { return !path_.empty(); }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

struct stat statOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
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

TEST(PictureFiles, ARegularFileUnderDevIsReplacedWholeToo) {
  SystemTempDir shm("/dev/shm");
  if (!shm.made()) GTEST_SKIP() << "no /dev/shm to write in";
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    const std::string keep = shm.file("keep");
    std::ofstream(keep) << "the old picture\n";
    const auto failed = runShell("{ trap '' XFSZ; ulimit -f 0; " + with(w.command, keep) +
                                     " 2>&1; echo \"status $?\"; } | cat >&2",
                                 dir);
    EXPECT_NE(failed.err.find("status 2"), std::string::npos) << failed.err;
    EXPECT_EQ(readFile(keep), "the old picture\n");
    EXPECT_EQ(leftovers(shm.file("")), std::vector<std::string>{});  // but "keep"
    // Written, it is a new file in the old one's place.
    const ino_t before = statOf(keep).st_ino;
    const std::string other = shm.file("other");  // holds the old inode's number taken
    ASSERT_EQ(::link(keep.c_str(), other.c_str()), 0);
    EXPECT_EQ(runShell(with(w.command, keep), dir).status, 0);
    EXPECT_EQ(readFile(keep).substr(0, w.magic.size()), w.magic);
    EXPECT_NE(statOf(keep).st_ino, before);
    EXPECT_EQ(readFile(other), "the old picture\n");
    std::filesystem::remove(other);
    std::filesystem::remove(keep);
  }
}

// The tool run as another user than root, as setpriv makes it.
constexpr uid_t kOtherUser = 65534;
std::string asOtherUser(std::string command) {
  const std::string as = "setpriv --reuid=" + std::to_string(kOtherUser) +
                         " --regid=" + std::to_string(kOtherUser) + " --clear-groups TOOLS/";
  for (size_t at = 0; (at = command.find("TOOLS/", at)) != std::string::npos; at += as.size()) {
    command.replace(at, 6, as);
  }
  return command;
}

// A file "old" of the test's folder, with its owner and mode.
std::string oldFile(const TempDir& dir, const std::string& name, uid_t owner, mode_t mode) {
  const std::string path = dir.write(name, "old");
  EXPECT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
  EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
  return path;
}

TEST(PictureFiles, AFileTheUserMayNotWriteIsRefusedAsAPlainOpenRefusesIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the tools as a second user";
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    ASSERT_EQ(::chmod(dir.file("").c_str(), 0755), 0);
    // The user's own folder, with a write-protected file of the user's and a file of root's.
    const std::string own = dir.file("own");
    ASSERT_EQ(::mkdir(own.c_str(), 0755), 0);
    ASSERT_EQ(::chown(own.c_str(), kOtherUser, kOtherUser), 0);
    const std::string protectedFile = oldFile(dir, "own/protected", kOtherUser, 0444);
    const std::string rootsFile = oldFile(dir, "own/roots", 0, 0644);
    for (const std::string& file : {protectedFile, rootsFile}) {
      SCOPED_TRACE(file);
      const struct stat before = statOf(file);
      const auto run = runShell(asOtherUser(with(w.command, file)), dir);
      EXPECT_EQ(run.status, 2) << run.err;
      EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
      EXPECT_EQ(readFile(file), "old");
      const struct stat after = statOf(file);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_mode, before.st_mode);
    }
    EXPECT_EQ(leftovers(own), (std::vector<std::string>{"protected", "roots"}));
  }
}

TEST(PictureFiles, AWritableFileInAFolderTheUserMayNotWriteIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the tools as a second user";
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    ASSERT_EQ(::chmod(dir.file("").c_str(), 0755), 0);
    const std::string theirs = oldFile(dir, "theirs", kOtherUser, 0640);
    const struct stat before = statOf(theirs);
    const auto run = runShell(asOtherUser(with(w.command, theirs)), dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(theirs).substr(0, w.magic.size()), w.magic);
    const struct stat after = statOf(theirs);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, kOtherUser);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // A new file there is refused, as the folder refuses it.
    const auto fresh = runShell(asOtherUser(with(w.command, dir.file("fresh"))), dir);
    EXPECT_EQ(fresh.status, 2) << fresh.err;
    EXPECT_NE(fresh.err.find("Permission denied"), std::string::npos) << fresh.err;
    EXPECT_EQ(leftovers(dir), std::vector<std::string>{"theirs"});
  }
}

TEST(PictureFiles, ReplacedByAnotherUserAFileKeepsItsOwnerAndMode) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to own a file apart from its writer";
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    const std::string theirs = oldFile(dir, "theirs", kOtherUser, 0604);
    EXPECT_EQ(runShell(with(w.command, theirs), dir).status, 0);
    EXPECT_EQ(readFile(theirs).substr(0, w.magic.size()), w.magic);
    const struct stat after = statOf(theirs);
    EXPECT_EQ(after.st_uid, kOtherUser);
    EXPECT_EQ(after.st_gid, kOtherUser);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
  }
}

// tavro-replay recording a GIF for as long as it runs, until the signal ends it: in the
// temporary folder and on /dev/shm alike.
TEST(PictureFiles, AReplayEndedByASignalLeavesNoTemporaryFile) {
  const std::string temporary = std::filesystem::temp_directory_path().string();
  for (const std::string& under : {temporary, std::string("/dev/shm")}) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(under + ", " + strsignal(signal));
      SystemTempDir dir(under.c_str());
      if (!dir.made()) continue;  // no /dev/shm here
      const std::string gif = dir.file("run.gif");
      std::ofstream(gif) << "the old recording";
      testing::Child replay({std::string(TAVRO_BINARY_DIR) + "/tavro-replay", "--gif", gif}, {},
                            "/dev/null", "/dev/null");
      // The recording has begun once its temporary file is there.
      testing::waitFor(
          [&] { return leftovers(dir.file("")) != std::vector<std::string>{"run.gif"}; },
          testing::kFaultLimit, std::chrono::milliseconds(5));
      const std::vector<std::string> running = leftovers(dir.file(""));
      ::kill(replay.pid(), signal);
      const std::optional<int> status = replay.waitStatus(testing::kFaultLimit);
      ASSERT_TRUE(status);
      ASSERT_EQ(running.size(), 2u) << "no temporary file came";
      EXPECT_TRUE(running[0].starts_with(".tavro-")) << running[0];
      EXPECT_TRUE(testing::endedBySignal(*status, signal)) << *status;
      EXPECT_EQ(leftovers(dir.file("")), std::vector<std::string>{"run.gif"});
      EXPECT_EQ(readFile(gif), "the old recording");
    }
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
