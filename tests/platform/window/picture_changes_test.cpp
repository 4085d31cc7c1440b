// Which rows the window sends again, and which displays it tries: the parts of showing a picture
// that need no display.
#include "platform/window/picture_changes.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/window/video_start.h"

namespace tavro {

// Checks two steps that run without a display: PictureChanges compares each picture with the one
// it took before and returns the differing rows as half-open spans, and videoTries turns three
// settings into an ordered list of drivers. PrintTo lets GoogleTest show spans readably in
// failures; it stays outside the unnamed namespace because argument-dependent lookup from RowSpan
// would not find it there.
void PrintTo(const RowSpan& s, std::ostream* os) {
  *os << "[" << s.first << ", " << s.end << ")";
}

namespace {

constexpr std::size_t kRow = 4;
constexpr int kRows = 6;
const std::array<uint32_t, 4> kColours = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

TEST(PictureChanges, OnlyTheRowsThatDifferFromTheLastPictureTaken) {
  struct Case {
    const char* what;
    std::vector<int> rowsWritten;  // a byte changed in each
    std::array<uint32_t, 4> colours;
    std::vector<RowSpan> expected;
  };
  const Case cases[] = {
      {"nothing changed", {}, kColours, {}},
      {"one row", {3}, kColours, {{3, 4}}},
      {"neighbours run together", {1, 2, 4}, kColours, {{1, 3}, {4, 5}}},
      {"the first and the last", {0, 5}, kColours, {{0, 1}, {5, 6}}},
      {"other colours: every row", {}, {0x000000, 0x00AA00, 0xAA0000, 0xAA5500}, {{0, 6}}},
  };
  for (const Case& c : cases) {
    // A new object for each case, so that its first take has no earlier picture to compare with.
    PictureChanges changes;
    std::vector<uint8_t> picture(kRow * kRows, 0x1B);
    ASSERT_EQ(changes.take(picture, kRow, kColours), (std::vector<RowSpan>{{0, kRows}}))
        << "the first picture is all new";
    // Flipping one bit always changes the byte: row 3 gets it at 3 * 4 + 2 = 14, and the whole row
    // must come back as [3, 4).
    for (const int row : c.rowsWritten) picture[static_cast<std::size_t>(row) * kRow + 2] ^= 0x40;
    EXPECT_EQ(changes.take(picture, kRow, c.colours), c.expected) << c.what;
    // The take before must have stored both the bytes and the colours, or the same rows would be
    // reported again.
    EXPECT_EQ(changes.take(picture, kRow, c.colours), std::vector<RowSpan>{})
        << c.what << ": taken again, nothing is new";
  }
}

TEST(PictureChanges, ForgottenMeansEveryRowAgainOnce) {
  PictureChanges changes;
  const std::vector<uint8_t> picture(kRow * kRows, 0);
  changes.take(picture, kRow, kColours);
  // The bytes and colours stay the same from here on, so only the forgetting can bring all six
  // rows back.
  changes.forget();
  EXPECT_EQ(changes.take(picture, kRow, kColours), (std::vector<RowSpan>{{0, kRows}}));
  EXPECT_EQ(changes.take(picture, kRow, kColours), std::vector<RowSpan>{});
}

TEST(VideoTries, TheDisplaysTheVariablesNameElseSdlsOwnSearch) {
  struct Case {
    const char* display;
    const char* wayland;
    const char* asked;
    std::vector<std::string> drivers;
    std::vector<std::string> whats;
  };
  const Case cases[] = {
      {":1", nullptr, nullptr, {"x11"}, {"the X display DISPLAY=:1"}},
      {nullptr,
       "wayland-0",
       nullptr,
       {"wayland"},
       {"the Wayland display WAYLAND_DISPLAY=wayland-0"}},
      {":1",
       "wayland-0",
       "",
       {"x11", "wayland"},
       {"the X display DISPLAY=:1", "the Wayland display WAYLAND_DISPLAY=wayland-0"}},
      {"", "", nullptr, {""}, {"SDL's own search (neither DISPLAY nor WAYLAND_DISPLAY is set)"}},
      {":1", "wayland-0", "kmsdrm", {""}, {"SDL_VIDEODRIVER=kmsdrm"}},
  };
  for (const Case& c : cases) {
    // With both displays named, X comes before Wayland; a driver asked for by name replaces both
    // with a single try.
    const std::vector<VideoTry> tries = videoTries(c.display, c.wayland, c.asked);
    std::vector<std::string> drivers;
    std::vector<std::string> whats;
    for (const VideoTry& t : tries) {
      drivers.push_back(t.driver);
      whats.push_back(t.what);
    }
    EXPECT_EQ(drivers, c.drivers);
    EXPECT_EQ(whats, c.whats);
  }
}

}  // namespace
}  // namespace tavro
