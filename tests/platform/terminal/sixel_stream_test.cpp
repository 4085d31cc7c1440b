// The program's sixel stream as a VT340 would draw it: run in a pseudo-terminal that answers the
// queries as xterm does, its output decoded by libsixel image after image onto a screen of
// 8 x 17 pixel cells, which must come to show the title picture with the hovering helicopter,
// scaled nearest, every pixel within a colour level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sixel_screen.h"
#include "support/terminal_runs.h"
#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::nearlySame;
using testing::PtySession;
using testing::SixelScreen;

TEST(SixelStream, DecodesToTheTitlePictureScaledNearest) {
  testing::TempDir dir;
  ASSERT_EQ(testing::runTool("tavro-replay",
                             "--passes 200 --png-end '" + dir.file("title.png") + "'", dir)
                .status,
            0);
  const std::vector<uint32_t> title = testing::readPngRgb(dir.file("title.png"));
  ASSERT_EQ(title.size(), 320u * 200u);

  PtySession::Options o = testing::terminalOptions();
  o.environment.push_back({"TAVRO_TERMINAL_GRAPHICS", ""});
  PtySession s(TAVRO_BINARY_DIR "/tavro", {}, o);
  ASSERT_TRUE(s.outputContains("\x1b[c")) << s.output();
  s.send("\x1bP>|XTerm(379)\x1b\\\x1b[6;17;8t\x1b[?2;0;2000;2000S\x1b[?63;1;2;4;6;9;15;22c");

  // 24 rows of 17 pixels above the last: 544 x 408, from column 6 (pixel 48) of row 0.
  const int left = 48, top = 0, width = 544, height = 408;
  const std::vector<int> sx = [] {
    std::vector<int> v;
    for (int x = 0; x < 544; ++x) v.push_back((2 * x + 1) * 320 / (2 * 544));
    return v;
  }();
  SixelScreen screen(80, 25, 8, 17);
  long wrong = -1;
  const auto check = [&] {
    wrong = 0;
    for (int y = 0; y < screen.height(); ++y) {
      const int py = y - top;
      const int sy = (2 * py + 1) * 200 / (2 * height);
      for (int x = 0; x < screen.width(); ++x) {
        const int px = x - left;
        const bool inside = px >= 0 && px < width && py >= 0 && py < height;
        const uint32_t want =
            inside ? title[static_cast<std::size_t>(sy * 320 + sx[static_cast<std::size_t>(px)])]
                   : 0;
        if (!nearlySame(screen.at(x, y), want)) ++wrong;
      }
    }
  };
  bool decoded = true;
  const bool shown = s.readUntil([&] {
    decoded = decoded && screen.feed(s.output(), [&] {
      if (wrong != 0) check();
    });
    return !decoded || wrong == 0;
  });
  EXPECT_TRUE(decoded) << "an image libsixel cannot decode";
  EXPECT_TRUE(shown) << screen.images() << " images, the last leaving " << wrong << " pixels wrong";
  EXPECT_EQ(screen.largestWidth, width);
  EXPECT_EQ(screen.largestHeight, height);
  EXPECT_GT(screen.images(), 1);  // the whole picture, then changes
  s.send("x");
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_TRUE(testing::sameModes(s.modesNow(), s.startModes()));
}

}  // namespace
}  // namespace tavro
