// tavro-screen, driven from outside as its scripts are.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::readFile;
using testing::runTool;
using testing::TempDir;

// Feeds scripts to the built tavro-screen, from a file or through standard input with -, and
// compares what it prints and draws. A screen operation that fails while the script runs prints an
// error line on standard output, the script goes on and the status stays 0; a malformed line, a
// wrong number of arguments or a file that cannot be opened gives status 2. The state line here is
// the one before any operation, with the last point in the middle of 640 by 200 pixels.
constexpr const char* kStartState =
    "mode=0 adapter=3 lastPoint=320,100 drawColor=0 textColor=0 textCursor=1,1 background=0 "
    "palette=1 bright=1 burstOff=0 angle=0 angleBits=00000000 scale=4 window=0,639,0,199\n";

TEST(TavroScreen, StateLinesThroughModesAndColours) {
  TempDir dir;
  const std::string script =
      "# comment\n"
      "\n"
      "   state\n"
      "setScreenMode 1\n"
      "state\n"
      "setColors 4 0\n"
      "state\n"
      "setScreenMode _ 0\n"
      "state\n";
  const auto run = runTool("tavro-screen", "'" + dir.write("s.txt", script) + "'", dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The _ leaves out the mode, which stays 1, while the 0 after it clears burstOff and takes the
  // adapter from 5 to 4. That second setScreenMode also undoes setColors 4 0: background, palette
  // and bright are back at 0, 1 and 1.
  EXPECT_EQ(run.out,
            std::string(kStartState) +
                "mode=1 adapter=5 lastPoint=160,100 drawColor=3 textColor=3 textCursor=1,1 "
                "background=0 palette=1 bright=1 burstOff=1 angle=0 angleBits=00000000 scale=4 "
                "window=0,319,0,199\n"
                "mode=1 adapter=5 lastPoint=160,100 drawColor=3 textColor=3 textCursor=1,1 "
                "background=4 palette=0 bright=0 burstOff=1 angle=0 angleBits=00000000 scale=4 "
                "window=0,319,0,199\n"
                "mode=1 adapter=4 lastPoint=160,100 drawColor=3 textColor=3 textCursor=1,1 "
                "background=0 palette=1 bright=1 burstOff=0 angle=0 angleBits=00000000 scale=4 "
                "window=0,319,0,199\n");
}

TEST(TavroScreen, ErrorsArePrintedAndTheScriptGoesOn) {
  TempDir dir;
  // L covers 38 by 31 pixels: at 2 bits a pixel a row takes 10 bytes, so with the 4-byte header it
  // needs 314, and 312 is too few. Two operations report an error and still leave a trace in the
  // state line: setScreenMode 1 0 1 has changed the mode, and placeBlock has moved the last point
  // to 10,10.
  const std::string script =
      "setScreenMode 4\n"
      "setColors 32\n"
      "setScreenMode 1 0 1\n"
      "captureBlock 141 85 178 115 0 312 L\n"
      "block L\n"
      "captureBlock 141 85 178 115 0 0 E\n"
      "placeBlock 10 10 E 4\n"
      "state\n";
  const auto run = runTool("tavro-screen", "-", dir, script);
  EXPECT_EQ(run.status, 0) << run.err;
  // The failed capture wrote nothing: the header still says 0 x 0, so 4 bytes are used.
  EXPECT_EQ(run.out,
            "error 5\nerror 5\nerror 5\nerror 5\nL: 00 00 00 00\n"
            "error 5\nerror 5\n"
            "mode=1 adapter=4 lastPoint=10,10 drawColor=3 textColor=3 textCursor=1,1 "
            "background=0 palette=1 bright=1 burstOff=0 angle=0 angleBits=00000000 scale=4 "
            "window=0,319,0,199\n");
}

TEST(TavroScreen, BlockPrintsTheUsedBytesOfItsHeader) {
  TempDir dir;
  // A block is its width and height, 2 bytes each with the low byte first, then rows of 2-bit
  // pixels. Q spans columns 0 to 4 and rows 1.5 to 2.5, which both round to 2, so it is 5 by 1 and
  // its 10 bits take 2 bytes. Placing it with 4 turns its colour 0 into 3, hence the ff in the
  // last capture.
  const std::string script =
      "setScreenMode 1\n"
      "captureBlock 0 0 0 0 0 8 P\n"
      "block P\n"
      "captureBlock 0 1.5 4.0 2.5 0 604 Q\n"
      "block Q\n"
      "placeBlock 0 0 Q 4\n"
      "captureBlock 0 0 3 0 0 8 P\n"
      "block P\n";
  const auto run = runTool("tavro-screen", "-", dir, script);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "P: 01 00 01 00 00\n"
            "Q: 05 00 01 00 00 00\n"
            "P: 04 00 01 00 ff\n");
}

TEST(TavroScreen, MalformedLinesFailBeforeAnythingRuns) {
  struct Case {
    std::string line;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"fly 1", "unknown operation"},
      {"setScreenMode one", "integer"},
      {"setScreenMode 70000", "integer"},
      {"setScreenMode 1 2 3 4 5", "too many"},
      {"drawMacro \"abc", "not closed"},
      {"drawMacro abc", "double quotes"},
      {"printText \"a\\qb\"", "escape"},
      {"plotLine 1 2 3", "missing"},
      {"captureBlock 1 2 3 4 0 604", "missing NAME"},
      {"captureBlock a 2 3 4 0 604 N", "decimal"},
      {"placeBlock 1 2 NOSUCH 4", "no block storage"},
      {"block NOSUCH", "no block storage"},
      {"dump", "missing FILE"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The bad line is the third, after a good one and a blank one, so :3: also shows that blank
    // lines are counted.
    const std::string path = dir.write("s.txt", "state\n\n" + c.line + "\nstate\n");
    const auto run = runTool("tavro-screen", "'" + path + "'", dir);
    EXPECT_EQ(run.status, 2) << c.line;
    EXPECT_NE(run.err.find(path + ":3:"), std::string::npos) << c.line << " -> " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.line << " -> " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

TEST(TavroScreen, UsageAndUnreadableFiles) {
  TempDir dir;
  EXPECT_EQ(runTool("tavro-screen", "", dir).status, 2);
  EXPECT_EQ(runTool("tavro-screen", "a b", dir).status, 2);
  const auto missing = runTool("tavro-screen", "'" + dir.file("none.txt") + "'", dir);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("none.txt"), std::string::npos);
  // The folder does not exist; an output file that cannot be opened fails the whole run, unlike a
  // screen operation that fails.
  const auto unwritable =
      runTool("tavro-screen", "-", dir, "dump '" + dir.file("no/such/d.pgm") + "'\n");
  EXPECT_EQ(unwritable.status, 2);
}

TEST(TavroScreen, DumpAndPngOfThePicture) {
  TempDir dir;
  const std::string script =
      "setScreenMode 1\n"
      "setColors 4 0\n"
      "captureBlock 0 0 1 0 0 8 B\n"
      "placeBlock 2 3 B 4\n"
      "dump " +
      dir.file("p.pgm") +
      "\n"
      "png \"" +
      dir.file("p.png") + "\"\n";
  const auto run = runTool("tavro-screen", "-", dir, script);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string pgm = readFile(dir.file("p.pgm"));
  const std::string header = "P5\n320 200\n3\n";
  ASSERT_EQ(pgm.size(), header.size() + 64000);
  EXPECT_EQ(pgm.substr(0, header.size()), header);
  // The captured pair of 0 pixels comes out as 3 in columns 2 and 3, and column 4 stays 0. The
  // dump holds colour indices, so setColors shows only in the PNG below.
  EXPECT_EQ(pgm[header.size() + 3 * 320 + 2], 3);
  EXPECT_EQ(pgm[header.size() + 3 * 320 + 3], 3);
  EXPECT_EQ(pgm[header.size() + 3 * 320 + 4], 0);

  const std::vector<uint32_t> rgb = testing::readPngRgb(dir.file("p.png"));
  ASSERT_EQ(rgb.size(), 64000u);
  const auto colour = [&](int x, int y) { return rgb[static_cast<size_t>(y * 320 + x)]; };
  EXPECT_EQ(colour(0, 0), 0xAA0000);  // index 0 in red, the background
  EXPECT_EQ(colour(2, 3), 0xAAAAAA);  // index 3 in white: colour signal off, not bright
}

}  // namespace
}  // namespace tavro
