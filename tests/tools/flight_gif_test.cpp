// A flight recorded by recordFlightGif (the page's Save GIF) is the very file that tavro-replay
// --gif writes for the same keys, stop and speed.
#include "tools/flight_gif.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"
#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::readFile;
using testing::runTool;
using testing::TempDir;

// Records five keys in-process with recordFlightGif and again by running tavro-replay, then
// compares the two GIFs byte for byte for each pair of passes and speed.
TEST(FlightGif, IsTavroReplaysGifOfTheSameKeys) {
  // The key at pass 900 lies beyond a stop at 600, so only the case of 2000 passes reaches it.
  const std::vector<ReplayKey> keys = {
      {120, {'p', 0}}, {180, {'q', 0}}, {181, {'q', 0}}, {400, {'a', 0}}, {900, {'x', 0}}};
  struct Case {
    uint64_t passes;
    uint32_t speed;
  };
  for (const Case c : {Case{600, 2000}, Case{600, 500}, Case{2000, 2000}}) {
    SCOPED_TRACE(std::to_string(c.passes) + " passes at " + std::to_string(c.speed));
    TempDir dir;
    const std::string mine = dir.file("mine.gif");
    EXPECT_EQ(recordFlightGif(testing::pcGlyphs(), keys, c.passes, c.speed, mine), std::nullopt);
    // These lines must state the same passes and keys as the vector above, or the two recordings
    // differ for that reason alone.
    const std::string script = dir.write("keys", "120 p\n180 q\n181 q\n400 a\n900 x\n");
    const auto run =
        runTool("tavro-replay",
                "--keys '" + script + "' --passes " + std::to_string(c.passes) + " --speed " +
                    std::to_string(c.speed) + " --gif '" + dir.file("theirs.gif") + "'",
                dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string theirs = readFile(dir.file("theirs.gif"));
    // Two empty files would also compare equal, so the size is checked first.
    EXPECT_GT(theirs.size(), 1000u);
    // A plain bool keeps a mismatch from printing both GIFs into the log.
    EXPECT_TRUE(readFile(mine) == theirs);
  }
}

}  // namespace
}  // namespace tavro
