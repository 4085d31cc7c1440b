// tavro-replay, driven from outside as its scripts are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::readFile;
using testing::runTool;
using testing::TempDir;

// Runs the built tavro-replay through the shell with key scripts and options, and judges it by its
// exit status, the text on its two outputs and the pictures it writes. A flight ends with status 0
// and a line on standard error giving the passes made and why it ended, exit or limit; a refused
// script or option gives status 2 and a message. PGM dumps are checked as colour indices through
// dumpPixel, past the header counted here, and PNGs as 0xRRGGBB values.
constexpr size_t kHeader = 13;  // "P5\n320 200\n3\n"

// One byte a pixel, row by row: (30, 75) is at 13 + 75 * 320 + 30 = 24043. The index is not
// checked, so callers first assert that the dump has all its 64000 pixels.
char dumpPixel(const std::string& dump, int x, int y) {
  return dump[kHeader + static_cast<size_t>(y * 320 + x)];
}

TEST(TavroReplay, EveryKeyFormAndPicturesAtPasses) {
  TempDir dir;
  const std::string keys = dir.write("keys.txt",
                                     "# the helicopter goes right, then up\n"
                                     "\n"
                                     "1 byte:112\n"  // p
                                     "2 scan:72\n"   // the cursor key up: nothing
                                     "3 ~\n"
                                     "3 q\n"       // enters with ~, comes out a pass later
                                     "5 byte:3\n"  // Ctrl-C: nothing
                                     "6 X\n");
  const auto run =
      runTool("tavro-replay",
              "--keys '" + keys + "' --dump 2:'" + dir.file("p2.pgm") + "' --dump=5:'" +
                  dir.file("p5.pgm") + "' --dump-end '" + dir.file("end.pgm") + "'",
              dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // The X of pass 6 ends the flight in the pass that reads it, and that pass still counts.
  EXPECT_EQ(run.err, "passes=6 end=exit\n");

  const std::string p2 = readFile(dir.file("p2.pgm"));
  ASSERT_EQ(p2.size(), kHeader + 64000);
  EXPECT_EQ(dumpPixel(p2, 30, 75), 3);  // the strip the move left behind
  EXPECT_EQ(dumpPixel(p2, 71, 60), 3);  // the new rectangle reaches column 71
  EXPECT_EQ(dumpPixel(p2, 34, 59), 0);
  const std::string p5 = readFile(dir.file("p5.pgm"));
  ASSERT_EQ(p5.size(), kHeader + 64000);
  EXPECT_EQ(dumpPixel(p5, 34, 58), 3);  // moved up 2 by the q of pass 4
  EXPECT_EQ(dumpPixel(p5, 71, 57), 0);
  // The end picture is the last one of the flight, not the blank text screen.
  const std::string end = readFile(dir.file("end.pgm"));
  ASSERT_EQ(end.size(), kHeader + 64000);
  EXPECT_EQ(dumpPixel(end, 34, 58), 3);
}

TEST(TavroReplay, PassLimitStopsBeforeThePollTakesItsKey) {
  TempDir dir;
  // The p is due in the last pass allowed: the limit has to stop the flight after that pass's
  // picture can be taken and before its key is read.
  const std::string keys = dir.write("keys.txt", "3 p\n4 x\n");
  const auto run = runTool("tavro-replay",
                           "--keys '" + keys + "' --passes 3 --dump 3:'" + dir.file("at3.pgm") +
                               "' --dump-end '" + dir.file("end.pgm") + "' --png-end '" +
                               dir.file("end.png") + "'",
                           dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "passes=3 end=limit\n");
  const std::string at3 = readFile(dir.file("at3.pgm"));
  ASSERT_EQ(at3.size(), kHeader + 64000);
  // Nothing is drawn between the picture at pass 3 and the end, so both files must hold the same
  // bytes.
  EXPECT_EQ(at3, readFile(dir.file("end.pgm")));
  EXPECT_EQ(dumpPixel(at3, 30, 60), 3);
  EXPECT_EQ(dumpPixel(at3, 68, 60), 0);  // the p of pass 3 was never delivered
  EXPECT_EQ(readFile(dir.file("end.png")).substr(1, 3), "PNG");
}

// The link is a whole address with BASE, a query to append without; past 64 kB (what make serve
// answers) it is printed all the same, with a warning.
TEST(TavroReplay, LinkWithAndWithoutItsBase) {
  TempDir dir;
  const std::string keys = dir.write("keys.txt", "3 p\n2 ,\n");
  std::string many;
  // 7 bytes an item: the query alone stays 30 bytes under 64 kB, a base takes it over.
  for (int i = 0; i < 9311; ++i) many += std::to_string(1000 + i) + " p\n";
  const std::string manyKeys = dir.write("many.txt", many);
  struct Case {
    std::string args;
    std::string out;
    bool warned;
  };
  // The link keeps the script's order, 3 before 2, and writes the comma key as %2C because a plain
  // comma separates the items.
  const Case cases[] = {
      {"--link", "?keys=3:p,2:%2C&passes=9\n", false},
      {"--link=", "?keys=3:p,2:%2C&passes=9\n", false},
      {"--link=https://example.org/tavro/", "https://example.org/tavro/?keys=3:p,2:%2C&passes=9\n",
       false},
  };
  for (const Case& c : cases) {
    const auto run = runTool("tavro-replay", "--keys '" + keys + "' --passes 9 " + c.args, dir);
    EXPECT_EQ(run.status, 0) << c.args << run.err;
    EXPECT_EQ(run.out, c.out) << c.args;
    EXPECT_EQ(run.err, "") << c.args;
  }
  const auto small =
      runTool("tavro-replay", "--keys '" + manyKeys + "' --passes 20000 --link", dir);
  EXPECT_EQ(small.status, 0);
  // The - 1 takes off the line end, which is not part of the address.
  EXPECT_LE(small.out.size() - 1, 64u * 1024);
  EXPECT_EQ(small.err, "");
  const auto large = runTool(
      "tavro-replay",
      "--keys '" + manyKeys + "' --passes 20000 --link=http://127.0.0.1:8000/tavro/site/", dir);
  EXPECT_EQ(large.status, 0);
  EXPECT_GT(large.out.size() - 1, 64u * 1024);
  EXPECT_EQ(large.out.substr(0, 39), "http://127.0.0.1:8000/tavro/site/?keys=");
  EXPECT_EQ(large.err, "tavro-replay: warning: the address is " +
                           std::to_string(large.out.size() - 1) +
                           " bytes, more than 64 kB: many web servers refuse it\n");
}

TEST(TavroReplay, ScriptsAndOptionsThatCannotBeRead) {
  struct Case {
    std::string keys;  // empty: no key file
    std::string options;
    std::string says;
  };
  // Messages about a key script name the file and the line at fault, such as :2: for the
  // two-letter key on the second line. Pass numbers start at 1, and a byte goes up to 255.
  const std::vector<Case> cases = {
      {"1 p\n2 pp\n", "", ":2:"},
      {"0 p\n", "", ":1:"},
      {"1\n", "", ":1:"},
      {"1 p q\n", "", ":1:"},
      {"1 byte:256\n", "", ":1:"},
      {"1 scan:x\n", "", ":1:"},
      {"x p\n", "", ":1:"},
      {"", "--passes 0", "--passes"},
      {"", "--passes", "needs a value"},
      {"", "--dump 5", "PASS:FILE"},
      {"", "--dump :f.pgm", "PASS:FILE"},
      {"", "--fly", "unknown"},
      {"", "extra", "unknown"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string args = c.options;
    if (!c.keys.empty()) args += " --keys '" + dir.write("keys.txt", c.keys) + "'";
    const auto run = runTool("tavro-replay", args, dir);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << args << " -> " << run.err;
    if (!c.keys.empty()) {
      EXPECT_NE(run.err.find("keys.txt"), std::string::npos) << run.err;
    }
    EXPECT_EQ(run.out, "");
  }
  TempDir dir;
  const auto missing = runTool("tavro-replay", "--keys '" + dir.file("none.txt") + "'", dir);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("none.txt"), std::string::npos);
}

TEST(TavroReplay, TitlePictureInItsColours) {
  TempDir dir;
  const auto run = runTool("tavro-replay", "--passes 1 --png 1:'" + dir.file("t.png") + "'", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "passes=1 end=limit\n");
  const std::vector<uint32_t> rgb = testing::readPngRgb(dir.file("t.png"));
  // readPngRgb gives an empty vector for a PNG it cannot read, so the size has to be asserted
  // before the pixels are indexed.
  ASSERT_EQ(rgb.size(), 64000u);
  EXPECT_EQ(rgb[199 * 320 + 319], 0xAA0000u);  // index 0 in the red background
  // The T of the title: a bar across the top of the first cell, in white (index 3).
  EXPECT_EQ(rgb[0 * 320 + 2], 0xAAAAAAu);
}

}  // namespace
}  // namespace tavro

namespace tavro {
namespace {

TEST(TavroReplay, OptionsThatCanNeverHoldAreRefusedWithTheirRange) {
  struct Case {
    std::string options;
    std::string says;
  };
  // The upper bound is 2^64 - 1, so the value one higher must be refused rather than wrap to 0. A
  // picture due after the pass limit could never be taken; the message writes --png=4:x.png with a
  // space, whichever form was given.
  const std::vector<Case> cases = {
      {"--dump 5:x.pgm --passes 3", "--dump 5:x.pgm comes after --passes 3"},
      {"--passes 3 --png=4:x.png", "--png 4:x.png comes after --passes 3"},
      {"--passes 0", "from 1 to 18446744073709551615"},
      {"--passes 18446744073709551616", "from 1 to 18446744073709551615"},
      {"--dump 0:x.pgm", "from 1 to 18446744073709551615"},
      {"--speed 0 --gif x.gif", "from 1 to 1000000000"},
      {"--gif a.gif --gif b.gif", "--gif is given twice"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto run = runTool("tavro-replay", c.options, dir);
    EXPECT_EQ(run.status, 2) << c.options;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.options << " -> " << run.err;
  }
  TempDir dir;
  // Pass numbers in a key script have the same range as those on the command line.
  const auto keys = runTool("tavro-replay", "--keys '" + dir.write("k.txt", "0 p\n") + "'", dir);
  EXPECT_NE(keys.err.find("from 1 to 18446744073709551615"), std::string::npos) << keys.err;
}

TEST(TavroReplay, EveryEndPictureGivenIsWritten) {
  TempDir dir;
  // End pictures add up: a second --dump-end or --png-end names another file to write and replaces
  // nothing, unlike --gif, which is refused when given twice.
  const auto run =
      runTool("tavro-replay",
              "--passes 2 --dump-end '" + dir.file("a.pgm") + "' --dump-end '" + dir.file("b.pgm") +
                  "' --png-end '" + dir.file("a.png") + "' --png-end '" + dir.file("b.png") + "'",
              dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readFile(dir.file("a.pgm")).size(), kHeader + 64000);
  EXPECT_EQ(readFile(dir.file("a.pgm")), readFile(dir.file("b.pgm")));
  EXPECT_EQ(testing::readPngRgb(dir.file("a.png")).size(), 64000u);
  EXPECT_EQ(readFile(dir.file("a.png")), readFile(dir.file("b.png")));
}

}  // namespace
}  // namespace tavro
