// The window as people see it, under an X server of the test's own with no window manager: the
// pixels read back against the program's own picture, scaled nearest; full screen asked for with
// nobody to grant it; the window destroyed or its client killed from outside; nothing drawn while
// the window is unmapped or covered; and the one line said when no display answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>

#include "platform/window/window_layout.h"
#include "platform/window/window_platform.h"
#include "platform/window/xvfb_session.h"

namespace tavro::testing {
namespace {

const std::string kProgram = TAVRO_BINARY_DIR "/tavro";
const std::string kProbe = TAVRO_BINARY_DIR "/window_probe";

// The picture the program shows once it flies: the end of its first pass (320 x 200).
const std::vector<uint32_t>& flightPicture() {
  static const std::vector<uint32_t> picture = [] {
    TempDir dir;
    runTool("tavro-replay", "--passes 1 --png-end '" + dir.file("end.png") + "'", dir);
    return readPngRgb(dir.file("end.png"));
  }();
  return picture;
}

// Whether the window shows `picture` exactly: at 4:3, as large as fits, centred, black around,
// each window pixel the picture pixel under its centre. With `tiesEitherWay`, a window pixel
// whose centre falls exactly on the edge between two picture pixels may show either (the GPU's
// sampling, for the renderer, rounds such ties its own way).
::testing::AssertionResult showsExactly(const Readback& r, const std::vector<uint32_t>& picture,
                                        bool tiesEitherWay = false) {
  if (r.width == 0 || picture.size() != 320u * 200u) {
    return ::testing::AssertionFailure() << "no readback or no picture";
  }
  int shownWidth = r.width;
  int shownHeight = r.width * 3 / 4;
  if (r.width * 3 > r.height * 4) {
    shownHeight = r.height;
    shownWidth = r.height * 4 / 3;
  }
  const int left = (r.width - shownWidth) / 2;
  const int top = (r.height - shownHeight) / 2;
  long wrong = 0;
  std::ostringstream first;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      uint32_t expected = 0;  // the bars
      bool alsoRight = false;
      const int px = x - left;
      const int py = y - top;
      if (px >= 0 && px < shownWidth && py >= 0 && py < shownHeight) {
        const long sx = (2L * px + 1) * 320 / (2L * shownWidth);
        const long sy = (2L * py + 1) * 200 / (2L * shownHeight);
        expected = picture[static_cast<std::size_t>(sy * 320 + sx)];
        if (tiesEitherWay) {
          const bool tieX = sx > 0 && (2L * px + 1) * 320 % (2L * shownWidth) == 0;
          const bool tieY = sy > 0 && (2L * py + 1) * 200 % (2L * shownHeight) == 0;
          for (const long ox : {0L, tieX ? 1L : 0L}) {
            for (const long oy : {0L, tieY ? 1L : 0L}) {
              alsoRight =
                  alsoRight ||
                  r.at(x, y) == picture[static_cast<std::size_t>((sy - oy) * 320 + sx - ox)];
            }
          }
        }
      }
      if (r.at(x, y) != expected && !alsoRight && wrong++ == 0) {
        first << std::hex << "(" << std::dec << x << ", " << y << ") is " << std::hex << r.at(x, y)
              << ", not " << expected;
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << r.width << "x" << r.height << ": " << wrong << " pixels wrong, first " << first.str();
}

// Long enough for a loaded machine (two cores, sanitizers) to get there; only a fault waits
// this long.
constexpr auto kPatience = 20s;

// The rotor shows one of its two frames at each refresh: read back until the window shows the
// picture of the pass's end, for up to kPatience. A probe that reports is read meanwhile: with
// its pipe full it would stop, its picture frozen.
::testing::AssertionResult showsInTime(const XvfbSession& x, const std::string& window,
                                       bool tiesEitherWay = false, Child* probe = nullptr) {
  ::testing::AssertionResult last = ::testing::AssertionFailure() << "never read back";
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < end) {
    if (probe != nullptr) probe->reports();
    last = showsExactly(x.readBack(window), flightPicture(), tiesEitherWay);
    if (last) return last;
    std::this_thread::sleep_for(50ms);
  }
  return last;
}

std::pair<int, int> windowSize(const XvfbSession& x, const std::string& window) {
  std::istringstream in(x.run("xdotool getwindowgeometry " + window));
  std::string word;
  int w = 0, h = 0;
  while (in >> word) {
    if (word == "Geometry:") {
      char by = 0;
      in >> w >> by >> h;
    }
  }
  return {w, h};
}

// The probe's last whole report: passes, refreshes, pictures shown, how, keys taken.
struct Counts {
  long passes = -1;
  long refreshes = -1;
  long shown = -1;
  std::string kind;
  long keys = -1;
};
Counts lastCounts(Child& probe) {
  const std::string& all = probe.reports();
  const std::size_t end = all.rfind('\n');
  const std::size_t start = end == std::string::npos ? end : all.rfind("passes ", end);
  Counts c;
  if (start == std::string::npos) return c;
  std::istringstream in(all.substr(start, end - start));
  std::string word;
  in >> word >> c.passes >> word >> c.refreshes >> word >> c.shown >> c.kind;
  while (in >> word && word != "keys") {
  }
  in >> c.keys;
  return c;
}

// The probe's counts once `reached` holds for them, for up to kPatience; else the last ones.
Counts countsOnce(Child& probe, const std::function<bool(const Counts&)>& reached) {
  const auto end = std::chrono::steady_clock::now() + kPatience;
  Counts c = lastCounts(probe);
  while (!reached(c) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(20ms);
    c = lastCounts(probe);
  }
  return c;
}

using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

Environment on(const XvfbSession& x) {
  return {{"DISPLAY", x.display()},          {"WAYLAND_DISPLAY", std::nullopt},
          {"TAVRO_DISPLAY", "window"},       {"TAVRO_SPEED", std::nullopt},
          {"SDL_VIDEODRIVER", std::nullopt}, kSystemLeaks};
}

class WindowUnderXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x_.started()) GTEST_FAIL() << "Xvfb does not start (scripts/install-deps)";
    ASSERT_EQ(flightPicture().size(), 320u * 200u);
  }
  std::unique_ptr<Child> start(const std::vector<std::string>& argv, bool reports = false) {
    return std::make_unique<Child>(argv, on(x_), x_.dir().file("out.txt"), x_.dir().file("err.txt"),
                                   reports);
  }
  std::string err() const { return readFile(x_.dir().file("err.txt")); }

  XvfbSession x_;
};

TEST_F(WindowUnderXvfb, ShowsThePictureExactlyAtEverySizeBothWays) {
  const std::vector<std::string> ways[] = {{kProgram}, {kProbe, "fly", "renderer"}};
  const std::pair<int, int> sizes[] = {{1000, 700}, {777, 555}, {333, 999}, {1920, 1080}};
  for (const auto& argv : ways) {
    SCOPED_TRACE(argv.back());
    const bool gpu = argv.back() == "renderer";
    auto program = start(argv);
    const std::string window = x_.windowOf(program->pid());
    ASSERT_FALSE(window.empty()) << err();
    EXPECT_EQ(windowSize(x_, window), std::make_pair(1280, 960)) << "the first size; " << err();
    EXPECT_TRUE(showsInTime(x_, window));
    x_.run("xdotool windowmove --sync " + window + " 0 0");  // all of it on the screen
    for (const auto& [w, h] : sizes) {
      x_.run("xdotool windowsize --sync " + window + " " + std::to_string(w) + " " +
             std::to_string(h));
      EXPECT_EQ(windowSize(x_, window), std::make_pair(w, h));
      EXPECT_TRUE(showsInTime(x_, window, gpu)) << w << "x" << h;
    }
  }
}

// Nobody grants full screen here: the window keeps its size, and the picture keeps fitting it.
TEST_F(WindowUnderXvfb, FullScreenWithNoWindowManagerKeepsThePictureFittedToTheWindow) {
  auto program = start({kProgram});
  const std::string window = x_.windowOf(program->pid());
  ASSERT_FALSE(window.empty()) << err();
  ASSERT_TRUE(showsInTime(x_, window));
  for (const char* press : {"first", "second"}) {
    x_.run("xdotool key --window " + window + " alt+Return");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(windowSize(x_, window), std::make_pair(1280, 960)) << press;
    EXPECT_TRUE(showsInTime(x_, window)) << "after the " << press << " Alt+Enter";
  }
  EXPECT_FALSE(program->wait(0ms).has_value());
}

TEST_F(WindowUnderXvfb, EndsQuietlyWhenTheWindowIsDestroyedOrItsClientKilledFromOutside) {
  struct Case {
    const char* command;
    int status;
    const char* err;
  };
  const Case cases[] = {
      {"windowclose", 0, ""},  // as the close button ends it
      {"windowkill", 1, "tavro: the connection to the window's X server was lost\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    auto program = start({kProgram});
    const std::string window = x_.windowOf(program->pid());
    ASSERT_FALSE(window.empty()) << err();
    ASSERT_TRUE(showsInTime(x_, window));
    x_.run(std::string("xdotool ") + c.command + " " + window);
    EXPECT_EQ(program->wait(kPatience), c.status);
    EXPECT_EQ(err(), c.err);
  }
}

// While nobody can see the window nothing is drawn, and the program flies on; seen again, the
// window shows the picture as it stands.
TEST_F(WindowUnderXvfb, DrawsNothingWhileUnmappedOrCoveredAndFliesOn) {
  struct Case {
    const char* name;
    // Gives the undo; `probe` is read while it waits.
    std::function<std::function<void()>(const std::string& window, Child& probe)> hide;
  };
  const Case cases[] = {
      {"unmapped",
       [&](const std::string& window, Child&) {
         x_.run("xdotool windowunmap --sync " + window);
         return std::function<void()>(
             [this, window] { x_.run("xdotool windowmap --sync " + window); });
       }},
      {"covered by a window of the same size",
       [&](const std::string&, Child& probe) {
         auto cover = std::make_shared<std::unique_ptr<Child>>(start({kProgram}));
         // Showing its picture, the cover is mapped over the window.
         EXPECT_TRUE(showsInTime(x_, x_.windowOf((*cover)->pid()), false, &probe)) << "the cover";
         return std::function<void()>([cover] { cover->reset(); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto probe = start({kProbe, "fly"}, true);
    const std::string window = x_.windowOf(probe->pid());
    ASSERT_FALSE(window.empty()) << err();
    ASSERT_TRUE(showsInTime(x_, window, false, probe.get()));
    const std::function<void()> undo = c.hide(window, *probe);
    // The server has sent the news; the program takes its window's events at every pass, so a
    // few reports later it knows.
    const long hiddenAt = lastCounts(*probe).passes;
    const Counts before =
        countsOnce(*probe, [&](const Counts& n) { return n.passes >= hiddenAt + 60; });
    ASSERT_GE(before.passes, hiddenAt + 60) << "the flight stopped";
    const Counts hidden = countsOnce(*probe, [&](const Counts& n) {
      return n.passes - before.passes > 1500 && n.refreshes - before.refreshes > 50;
    });
    EXPECT_EQ(hidden.shown, before.shown) << "pictures drawn while nobody could see them";
    EXPECT_GT(hidden.passes - before.passes, 1500) << "the flight stopped";
    EXPECT_GT(hidden.refreshes - before.refreshes, 50);
    undo();
    EXPECT_TRUE(showsInTime(x_, window, false, probe.get()));
    EXPECT_GT(countsOnce(*probe, [&](const Counts& n) { return n.shown > hidden.shown; }).shown,
              hidden.shown);
  }
}

// A window's pixels against another's: the same size, and every pixel the same.
::testing::AssertionResult samePixels(const Readback& a, const Readback& b) {
  if (a.width == 0 || b.width == 0) return ::testing::AssertionFailure() << "no readback";
  if (a.width != b.width || a.height != b.height) {
    return ::testing::AssertionFailure()
           << a.width << "x" << a.height << " against " << b.width << "x" << b.height;
  }
  long wrong = 0;
  std::ostringstream first;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.at(x, y) != b.at(x, y) && wrong++ == 0) {
        first << "(" << x << ", " << y << ") " << std::hex << a.at(x, y) << " against "
              << b.at(x, y);
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ, first " << first.str();
}

// The picture put from shared memory by our own hand, the one SDL's window surface puts
// (TAVRO_WINDOW_PUT=sdl): pixel for pixel the same after a flight (the helicopter turned and
// moved, every picture but the first drawn from the change alone), at another size, back at the
// first (drawn whole: the same as the changes made it), and full screen, which a window manager
// grants here; plain and with the monitor's look, whose beam reaches a pixel beyond each change.
TEST_F(WindowUnderXvfb, SharedMemoryShowsWhatSdlsSurfaceShowsThroughAFlight) {
  constexpr long kStop = 3000;
  Child wm({"openbox"}, on(x_), x_.dir().file("wm.out"), x_.dir().file("wm.err"));
  // A window mapped while the manager takes over the screen may never be mapped (SDL then waits
  // for it for ever): the manager first says that it is there.
  ASSERT_TRUE(waitFor([&] {
    return x_.run("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
  })) << "openbox does not start";
  const struct {
    std::optional<std::string> put;
    const char* kind;
  } ways[] = {{std::nullopt, "x11-shm"}, {"sdl", "surface"}};
  for (const char* look : {"plain", "crt"}) {
    SCOPED_TRACE(look);
    std::vector<std::vector<Readback>> seen;
    for (const auto& way : ways) {
      SCOPED_TRACE(way.kind);
      Environment environment = on(x_);
      environment.push_back({kWindowPutSettingName, way.put});
      environment.push_back({kLookSettingName, look});
      Child probe({kProbe, "flight", std::to_string(kStop)}, environment, x_.dir().file("out.txt"),
                  x_.dir().file("err.txt"), true);
      const std::string window = x_.windowOf(probe.pid());
      ASSERT_FALSE(window.empty()) << err();
      x_.run("xdotool windowmove --sync " + window + " 0 0");
      // Read back once refreshes after the last change have shown it.
      const auto settled = [&] {
        const long from =
            countsOnce(probe, [&](const Counts& n) { return n.passes == kStop; }).refreshes;
        const Counts c = countsOnce(
            probe, [&](const Counts& n) { return n.passes == kStop && n.refreshes >= from + 3; });
        EXPECT_EQ(c.passes, kStop) << "the flight did not stop where asked; " << err();
        EXPECT_EQ(c.kind, way.kind);
        return x_.readBack(window);
      };
      std::vector<Readback> r;
      r.push_back(settled());
      const auto size = [&](int w, int h) {
        x_.run("xdotool windowsize --sync " + window + " " + std::to_string(w) + " " +
               std::to_string(h));
        EXPECT_EQ(windowSize(x_, window), std::make_pair(w, h));
        return settled();
      };
      r.push_back(size(777, 555));
      r.push_back(size(1280, 960));
      x_.run("xdotool key --window " + window + " alt+Return");
      EXPECT_TRUE(waitFor([&] { return windowSize(x_, window) == std::make_pair(1920, 1080); }))
          << "not full screen";
      r.push_back(settled());
      EXPECT_FALSE(showsExactly(r[0], flightPicture())) << "the helicopter never flew";
      EXPECT_TRUE(samePixels(r[0], r[2])) << "the changes left a picture other than the whole one";
      seen.push_back(std::move(r));
    }
    ASSERT_EQ(seen.size(), 2u);
    const char* steps[] = {"after the flight", "at 777 x 555", "back at 1280 x 960", "full screen"};
    for (std::size_t i = 0; i < seen[0].size(); ++i) {
      EXPECT_TRUE(samePixels(seen[0][i], seen[1][i])) << steps[i];
    }
  }
}

// Where the server has no shared memory to give (-extension MIT-SHM), SDL's window surface
// shows the picture, exactly.
TEST(WindowWithoutSharedMemory, SdlsSurfaceShowsThePicture) {
  XvfbSession x({"-extension", "MIT-SHM"});
  ASSERT_TRUE(x.started()) << "Xvfb does not start";
  ASSERT_EQ(x.run("xdpyinfo -queryExtensions").find("MIT-SHM"), std::string::npos)
      << "the server still has shared memory";
  Child probe({kProbe, "fly"}, on(x), x.dir().file("out.txt"), x.dir().file("err.txt"), true);
  const std::string window = x.windowOf(probe.pid());
  ASSERT_FALSE(window.empty()) << readFile(x.dir().file("err.txt"));
  EXPECT_TRUE(showsInTime(x, window, false, &probe));
  EXPECT_EQ(countsOnce(probe, [](const Counts& n) { return n.shown > 0; }).kind, "surface");
}

// Whether the window shows `picture` in whole pixels, `across` x `down` window pixels a picture
// pixel, centred, black around: every picture pixel's block all of its colour.
::testing::AssertionResult showsInWholePixels(const Readback& r,
                                              const std::vector<uint32_t>& picture, int across,
                                              int down) {
  if (r.width == 0) return ::testing::AssertionFailure() << "no readback";
  const int left = (r.width - 320 * across) / 2;
  const int top = (r.height - 200 * down) / 2;
  long wrong = 0;
  std::ostringstream first;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      const int px = x - left;
      const int py = y - top;
      const bool inside = px >= 0 && px < 320 * across && py >= 0 && py < 200 * down;
      const uint32_t expected =
          inside ? picture[static_cast<std::size_t>(py / down * 320 + px / across)] : 0;
      if (r.at(x, y) != expected && wrong++ == 0) {
        first << "(" << x << ", " << y << ") is " << std::hex << r.at(x, y) << ", not " << expected;
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << r.width << "x" << r.height << " at " << across << " x " << down << ": " << wrong
         << " pixels wrong, first " << first.str();
}

// TAVRO_SCALE=integer: at every size, through the window's surface and through the renderer,
// each picture pixel is the same block of whole window pixels.
TEST_F(WindowUnderXvfb, IntegerScaleGivesEveryPixelTheSameBlock) {
  const std::vector<std::string> ways[] = {{kProgram}, {kProbe, "fly", "renderer"}};
  const struct {
    int width, height, across, down;
  } sizes[] = {
      {1280, 960, 4, 4}, {1280, 1000, 4, 5}, {1920, 1080, 5, 5},
      {777, 555, 2, 2},  {1000, 1050, 3, 4},
  };
  for (const auto& argv : ways) {
    SCOPED_TRACE(argv.back());
    Environment environment = on(x_);
    environment.push_back({"TAVRO_SCALE", "integer"});
    Child program(argv, environment, x_.dir().file("out.txt"), x_.dir().file("err.txt"));
    const std::string window = x_.windowOf(program.pid());
    ASSERT_FALSE(window.empty()) << err();
    x_.run("xdotool windowmove --sync " + window + " 0 0");
    for (const auto& size : sizes) {
      x_.run("xdotool windowsize --sync " + window + " " + std::to_string(size.width) + " " +
             std::to_string(size.height));
      ::testing::AssertionResult shown = ::testing::AssertionFailure() << "never read back";
      const auto end = std::chrono::steady_clock::now() + kPatience;
      while (!shown && std::chrono::steady_clock::now() < end) {
        shown = showsInWholePixels(x_.readBack(window), flightPicture(), size.across, size.down);
        if (!shown) std::this_thread::sleep_for(50ms);
      }
      EXPECT_TRUE(shown) << size.width << "x" << size.height;
    }
  }
}

// Whether the window shows `picture` with the monitor's look, laid out as the window lays out the
// plain picture at its size: every picture pixel's block within 10 % of full brightness of its
// colour, channel by channel, and where its band is 3 rows or more, its gap (the last third of
// the band, whole rows) darker than its lit lines.
::testing::AssertionResult showsCrtLook(const Readback& r, const std::vector<uint32_t>& picture,
                                        const PictureRect& rect) {
  if (r.width == 0) return ::testing::AssertionFailure() << "no readback";
  const std::vector<int> columns = nearestSpans(320, rect.width);
  const std::vector<int> rows = nearestSpans(200, rect.height);
  long wrongMeans = 0, noGaps = 0, bands = 0;
  std::ostringstream first;
  for (int sy = 0; sy < 200; ++sy) {
    const int top = rect.y + rows[sy], bottom = rect.y + rows[sy + 1];
    const int gapRows = bottom - top >= 3 ? (bottom - top) / 3 : 0;
    bands += gapRows > 0 ? 1 : 0;
    for (int sx = 0; sx < 320; ++sx) {
      const int left = rect.x + columns[sx], right = rect.x + columns[sx + 1];
      const uint32_t plain = picture[static_cast<std::size_t>(sy * 320 + sx)];
      double sum[3] = {}, lit = 0, gap = 0;
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
          const uint32_t c = r.at(x, y);
          const double light = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
          (y < bottom - gapRows ? lit : gap) += light;
          for (int k = 0; k < 3; ++k) sum[k] += (c >> (16 - 8 * k)) & 0xFF;
        }
      }
      const double n = double(right - left) * (bottom - top);
      for (int k = 0; k < 3; ++k) {
        const double v = (plain >> (16 - 8 * k)) & 0xFF;
        if (std::abs(sum[k] / n - v) > 0.1 * 255 && wrongMeans++ == 0) {
          first << "block (" << sx << ", " << sy << ") channel " << k << " has mean " << sum[k] / n
                << ", its colour " << v << "; ";
        }
      }
      if (gapRows > 0 && plain != 0) {
        const double litMean = lit / (double(right - left) * (bottom - top - gapRows));
        const double gapMean = gap / (double(right - left) * gapRows);
        if (!(gapMean < 0.8 * litMean) && noGaps++ == 0) {
          first << "block (" << sx << ", " << sy << ") has no darker gap: " << gapMean
                << " against " << litMean << "; ";
        }
      }
    }
  }
  if (wrongMeans == 0 && noGaps == 0 && bands == 200) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << wrongMeans << " blocks off their colour, " << noGaps << " without a gap, " << bands
         << " of 200 bands with one; " << first.str();
}

// TAVRO_LOOK: plain is the picture exactly; crt gives every block its lines, its gap and its
// colour's brightness, at the 4:3 fit and in whole pixels.
TEST_F(WindowUnderXvfb, TheCrtLookHasScanLinesAndKeepsEachColoursBrightness) {
  const struct {
    const char* look;
    const char* scale;
    int width, height;
  } cases[] = {
      {"plain", "fit", 1280, 960},
      {"crt", "fit", 1280, 960},
      {"crt", "fit", 1000, 700},
      {"crt", "integer", 1280, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.look) + " " + c.scale + " " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    Environment environment = on(x_);
    environment.push_back({"TAVRO_LOOK", c.look});
    environment.push_back({"TAVRO_SCALE", c.scale});
    Child program({kProgram}, environment, x_.dir().file("out.txt"), x_.dir().file("err.txt"));
    const std::string window = x_.windowOf(program.pid());
    ASSERT_FALSE(window.empty()) << err();
    x_.run("xdotool windowmove --sync " + window + " 0 0");
    x_.run("xdotool windowsize --sync " + window + " " + std::to_string(c.width) + " " +
           std::to_string(c.height));
    if (std::string(c.look) == "plain") {
      EXPECT_TRUE(showsInTime(x_, window));
      continue;
    }
    const PictureRect rect = std::string(c.scale) == "integer"
                                 ? integerPicture(c.width, c.height, 320, 200)
                                 : letterboxPicture(c.width, c.height);
    ::testing::AssertionResult shown = ::testing::AssertionFailure() << "never read back";
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!shown && std::chrono::steady_clock::now() < end) {
      shown = showsCrtLook(x_.readBack(window), flightPicture(), rect);
      if (!shown) std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(shown);
  }
}

// X's own repeat, as `xset q` tells it: the delay in milliseconds and the repeats a second.
std::pair<int, int> xRepeat(const XvfbSession& x) {
  std::istringstream in(x.run("xset q"));
  std::string word;
  int delay = 0, rate = 0;
  while (in >> word) {
    if (word == "delay:") in >> delay;
    if (word == "rate:") in >> rate;
  }
  return {delay, rate};
}

// A key held for 2 s with X's repeat on: the program takes the press and the PC keyboard's
// repeats (after 0.5 s, then every 91.7 ms: 18), or with TAVRO_REPEAT=host X's own; the
// keyboard lost after 1 s stops the repeat there (7).
TEST_F(WindowUnderXvfb, AHeldKeyRepeatsAtThePcsRateUnlessTheHostsIsAsked) {
  x_.run("xset r on");
  const auto [delay, rate] = xRepeat(x_);
  ASSERT_GT(rate, 0) << "xset q tells no repeat rate (x11-xserver-utils)";
  // The presses a hold of `ms` types: the press, then the first repeat after the delay and one
  // at every beat after it.
  const auto pcPresses = [](double ms) {
    return ms < 500 ? 1L : 2L + static_cast<long>((ms - 500) / 91.7);
  };
  const auto hostPresses = [&](double ms) {
    return ms < delay ? 1L : 2L + static_cast<long>((ms - delay) * rate / 1000);
  };
  const struct {
    const char* what;
    std::optional<std::string> repeat;
    bool focusLost;
    bool host;
    long give;
  } cases[] = {
      {"the PC's", std::nullopt, false, false, 1},
      {"the PC's, pc asked", "pc", false, false, 1},
      {"the PC's, the keyboard lost after 1 s", std::nullopt, true, false, 1},
      {"the host's", "host", false, true, 2},
  };
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Environment environment = on(x_);
    environment.push_back({"TAVRO_REPEAT", c.repeat});
    Child probe({kProbe, "fly"}, environment, x_.dir().file("out.txt"), x_.dir().file("err.txt"),
                true);
    const std::string window = x_.windowOf(probe.pid());
    ASSERT_FALSE(window.empty()) << err();
    ASSERT_TRUE(showsInTime(x_, window, false, &probe));
    // Another window to give the keyboard to, opened before this one takes it.
    std::unique_ptr<Child> other;
    if (c.focusLost) {
      other = start({kProgram});
      ASSERT_FALSE(x_.windowOf(other->pid()).empty()) << err();
    }
    x_.run("xdotool windowfocus --sync " + window);
    ASSERT_EQ(countsOnce(probe, [](const Counts& n) { return n.keys >= 0; }).keys, 0);
    // The hold lies between the end of the command that pressed the key and the start of the
    // one that let it go (or took the keyboard away), and at most between their other ends: on
    // a loaded machine starting xdotool takes a while.
    const Clock::time_point downStart = Clock::now();
    x_.run("xdotool keydown p");
    const Clock::time_point downEnd = Clock::now();
    std::this_thread::sleep_for(c.focusLost ? 1s : 2s);
    const Clock::time_point upStart = Clock::now();
    if (c.focusLost) {
      x_.run("xdotool windowfocus --sync " + x_.windowOf(other->pid()));
    }
    const Clock::time_point upEnd = Clock::now();
    if (c.focusLost) std::this_thread::sleep_for(1s);
    x_.run("xdotool keyup p");
    const Clock::time_point releaseEnd = Clock::now();
    const double shortest = ms(upStart - downEnd);
    const double longest = ms((c.focusLost ? upEnd : releaseEnd) - downStart);
    const auto presses = c.host ? hostPresses : std::function<long(double)>(pcPresses);
    const long upAt = lastCounts(probe).passes;
    const Counts after = countsOnce(probe, [&](const Counts& n) { return n.passes > upAt + 400; });
    EXPECT_GT(after.passes, upAt + 400) << "the flight stopped";
    EXPECT_GE(after.keys, presses(shortest) - c.give)
        << "held " << shortest << " to " << longest << " ms";
    EXPECT_LE(after.keys, presses(longest) + c.give)
        << "held " << shortest << " to " << longest << " ms";
  }
}

// When no display answers, one line says which were tried, and SDL's own lines stay away.
TEST(WindowStart, OneLineNamesTheDisplaysTried) {
  struct Case {
    const char* name;
    Environment environment;
    const char* line;
  };
  const std::optional<std::string> unset;
  const Case cases[] = {
      {"window forced, DISPLAY names no server",
       {{"TAVRO_DISPLAY", "window"}, {"DISPLAY", ":9999"}, {"WAYLAND_DISPLAY", unset}},
       "tavro: no window: the X display DISPLAY=:9999 does not answer\n"},
      {"chosen with no terminal, DISPLAY names no server",
       {{"TAVRO_DISPLAY", unset}, {"DISPLAY", ":9999"}, {"WAYLAND_DISPLAY", unset}},
       "tavro: no window: the X display DISPLAY=:9999 does not answer\n"},
      {"both named, neither answers",
       {{"TAVRO_DISPLAY", "window"}, {"DISPLAY", ":9999"}, {"WAYLAND_DISPLAY", "tavro-none"}},
       "tavro: no window: the X display DISPLAY=:9999 does not answer; the Wayland display "
       "WAYLAND_DISPLAY=tavro-none does not answer\n"},
      {"window forced, neither variable set",
       {{"TAVRO_DISPLAY", "window"}, {"DISPLAY", unset}, {"WAYLAND_DISPLAY", unset}},
       "tavro: no window: SDL's own search (neither DISPLAY nor WAYLAND_DISPLAY is set): SDL found "
       "only its offscreen driver, which shows nothing\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Environment environment = c.environment;
    // Where the Wayland library complains the loudest.
    environment.push_back({"XDG_RUNTIME_DIR", unset});
    environment.push_back({"SDL_VIDEODRIVER", unset});
    environment.push_back(kSystemLeaks);
    Child program({kProgram}, environment, dir.file("out.txt"), dir.file("err.txt"));
    EXPECT_EQ(program.wait(10000ms), 1);
    EXPECT_EQ(readFile(dir.file("err.txt")), c.line);
    EXPECT_EQ(readFile(dir.file("out.txt")), "");
  }
}

// A key pressed while the program waits for the next refresh is taken then, not at that
// refresh: pressed right after a refresh was shown, the report that first counts it counts no
// refresh more. Were it read only after the next refresh, that refresh would always come first.
TEST_F(WindowUnderXvfb, AKeyIsTakenBeforeTheNextRefresh) {
  Child probe({kProbe, "fly"}, on(x_), x_.dir().file("out.txt"), x_.dir().file("err.txt"), true);
  const std::string window = x_.windowOf(probe.pid());
  ASSERT_FALSE(window.empty()) << err();
  ASSERT_TRUE(showsInTime(x_, window, false, &probe));
  x_.run("xdotool windowfocus --sync " + window);
  // The first whole report from byte `from` on whose counts `reached` holds, read as they come.
  const auto firstReport = [&](std::size_t from,
                               const std::function<bool(const Counts&)>& reached) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
      const std::string& all = probe.reports();
      for (std::size_t at = all.find("passes ", from); at != std::string::npos;
           at = all.find("passes ", at + 1)) {
        const std::size_t lineEnd = all.find('\n', at);
        if (lineEnd == std::string::npos) break;
        Counts c;
        std::istringstream in(all.substr(at, lineEnd - at));
        std::string word;
        in >> word >> c.passes >> word >> c.refreshes >> word >> c.shown >> c.kind >> word >>
            c.keys;
        if (reached(c)) return c;
      }
      std::this_thread::sleep_for(200us);
    }
    return Counts{};
  };
  // One xdotool for all the keys: starting one takes longer than a refresh.
  FILE* typist = popen(("DISPLAY=" + x_.display() + " xdotool - 2>/dev/null").c_str(), "w");
  ASSERT_NE(typist, nullptr);
  constexpr int kKeys = 10;
  int beforeTheRefresh = 0;
  for (int i = 0; i < kKeys; ++i) {
    const Counts before = lastCounts(probe);
    const std::size_t from = probe.reports().size();
    const Counts woken =
        firstReport(from, [&](const Counts& n) { return n.refreshes > before.refreshes; });
    std::fputs("key p\n", typist);
    std::fflush(typist);
    const Counts taken = firstReport(from, [&](const Counts& n) { return n.keys > woken.keys; });
    ASSERT_GT(taken.keys, woken.keys) << i;
    if (taken.refreshes == woken.refreshes) ++beforeTheRefresh;
  }
  pclose(typist);
  // A busy machine may hold the test itself back for a refresh now and then.
  EXPECT_GE(beforeTheRefresh, kKeys - 2);
}

}  // namespace
}  // namespace tavro::testing
