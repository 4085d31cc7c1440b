// tavro-replay --gif: the run as the paced display shows it, a frame every 20 ms of emulated
// time, read back with giflib as a viewer would.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "support/gif_reader.h"
#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::Gif;
using testing::readFile;
using testing::readGif;
using testing::runShell;
using testing::runTool;
using testing::TempDir;

struct Flight {
  testing::ToolRun run;
  Gif gif;
  std::vector<uint32_t> end;  // the --png-end picture
};

Flight fly(const TempDir& dir, const std::string& keys, const std::string& options) {
  const std::string k = dir.write("keys.txt", keys);
  Flight f;
  f.run = runTool("tavro-replay",
                  "--keys '" + k + "' " + options + " --gif '" + dir.file("f.gif") +
                      "' --png-end '" + dir.file("end.png") + "'",
                  dir);
  f.gif = readGif(dir.file("f.gif"));
  f.end = testing::readPngRgb(dir.file("end.png"));
  return f;
}

int totalCs(const Gif& gif) {
  int sum = 0;
  for (const auto& f : gif.frames) sum += f.delayCs;
  return sum;
}

TEST(TavroReplayGif, AFlightLoopsEndsOnTheEndPictureAndMergesRepeats) {
  TempDir dir;
  // Right and up, tilted, then a wrap at the top.
  std::string keys;
  for (int i = 0; i < 40; ++i) keys += std::to_string(100 + 30 * i) + (i % 2 ? " p\n" : " q\n");
  const Flight f = fly(dir, keys, "--passes 4000");
  ASSERT_EQ(f.run.status, 0) << f.run.err;
  ASSERT_TRUE(f.gif.read);
  EXPECT_EQ(f.gif.width, 320);
  EXPECT_EQ(f.gif.height, 200);
  EXPECT_TRUE(f.gif.loopsForever);
  ASSERT_GT(f.gif.frames.size(), 20u);
  EXPECT_EQ(f.gif.frames.back().rgb, f.end);
  std::set<uint32_t> colours;
  for (size_t i = 0; i < f.gif.frames.size(); ++i) {
    EXPECT_EQ(f.gif.frames[i].delayCs % 2, 0) << i;
    EXPECT_GT(f.gif.frames[i].delayCs, 0) << i;
    if (i > 0) {
      EXPECT_NE(f.gif.frames[i].rgb, f.gif.frames[i - 1].rgb) << "not merged: " << i;
    }
    colours.insert(f.gif.frames[i].rgb.begin(), f.gif.frames[i].rgb.end());
  }
  // Every colour is one of the colour table's sixteen.
  const std::set<uint32_t> table = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (uint32_t c : colours) EXPECT_TRUE(table.count(c)) << std::hex << c;
  // 4000 passes at 2000 a second, and the start-up's writes: a little over 2 s.
  EXPECT_GE(totalCs(f.gif), 200);
  EXPECT_LE(totalCs(f.gif), 240);
}

TEST(TavroReplayGif, TheRotorFlickersWhereFramesFallBetweenTheTwoWritesOfAPass) {
  // At 1999 passes a second a frame falls a little earlier in the pass each time: some frames
  // show the picture between the pass's two writes, some the one after both.
  TempDir dir;
  const Flight f = fly(dir, "", "--passes 6000 --speed 1999");
  ASSERT_EQ(f.run.status, 0) << f.run.err;
  ASSERT_TRUE(f.gif.read);
  std::set<std::vector<uint32_t>> hover;
  for (size_t i = f.gif.frames.size() / 4; i < f.gif.frames.size(); ++i) {
    hover.insert(f.gif.frames[i].rgb);
  }
  EXPECT_EQ(hover.size(), 2u);
  // The two differ only inside the helicopter's rectangle.
  const auto& a = *hover.begin();
  const auto& b = *hover.rbegin();
  for (size_t i = 0; i < a.size(); ++i) {
    const int x = static_cast<int>(i % 320), y = static_cast<int>(i / 320);
    if (a[i] != b[i]) {
      EXPECT_TRUE(x >= 30 && x < 70 && y >= 55 && y < 95) << x << "," << y;
    }
  }
}

TEST(TavroReplayGif, SpeedSetsTheEmulatedTime) {
  TempDir dir;
  const Flight normal = fly(dir, "", "--passes 4000");
  const Flight slow = fly(dir, "", "--passes 4000 --speed 1000");
  ASSERT_TRUE(normal.gif.read && slow.gif.read);
  EXPECT_NEAR(totalCs(slow.gif), 2 * totalCs(normal.gif), 4);
}

TEST(TavroReplayGif, ThroughAPipeTheSameBytesAsToAFile) {
  // A file has each frame's length written over as the frame lasts; a pipe gets each frame
  // once its length is known. Both make the same GIF.
  TempDir dir;
  const std::string keys = dir.write("keys.txt", "300 q\n301 q\n302 p\n900 a\n");
  const std::string replay = "TOOLS/tavro-replay --keys '" + keys + "' --passes 3000 --gif ";
  ASSERT_EQ(runShell(replay + "'" + dir.file("file.gif") + "'", dir).status, 0);
  ASSERT_EQ(runShell(replay + "/proc/self/fd/1 | cat >'" + dir.file("pipe.gif") + "'", dir).status,
            0);
  const std::string file = readFile(dir.file("file.gif"));
  EXPECT_GT(file.size(), 1000u);
  EXPECT_EQ(file, readFile(dir.file("pipe.gif")));
}

TEST(TavroReplayGif, AFailedWriteLeavesTheTargetAndSaysWhy) {
  TempDir dir;
  const std::string full = dir.file("full.gif");
  ASSERT_EQ(::symlink("/dev/full", full.c_str()), 0);
  const auto run = runTool("tavro-replay", "--passes 100 --gif '" + full + "'", dir);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  struct stat st {};
  EXPECT_TRUE(::lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << "the link is gone";
}

}  // namespace
}  // namespace tavro
