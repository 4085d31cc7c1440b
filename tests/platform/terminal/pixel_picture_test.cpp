// The picture in pixels: where it stands, how it is scaled, and the kitty and sixel streams that
// carry it, decoded again (libpng, libsixel) and compared with the picture pixel by pixel.
#include "platform/terminal/pixel_picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/nearest_scaling.h"
#include "platform/terminal/kitty_picture.h"
#include "platform/terminal/pixel_layout.h"
#include "sixel_screen.h"

namespace tavro {
namespace {

using testing::nearlySame;
using testing::SixelScreen;

// The one limit is used for both width and height; the layout table shows that 0 sets no limit,
// since the kitty cases fill the space they have. Fields not set here keep their defaults, and the
// frame edit test counts on kittyFrameEdits being on by default.
TerminalGraphics graphicsOf(GraphicsProtocol p, int cw, int ch, int most = 0) {
  TerminalGraphics g;
  g.protocol = p;
  g.cellWidth = cw;
  g.cellHeight = ch;
  g.mostWidth = most;
  g.mostHeight = most;
  return g;
}

// The expected layout reads column, row, columns, rows, width, height: the first four in cells
// counted from zero, the last two in pixels.
struct LayoutCase {
  const char* what;
  int columns, rows;
  TerminalGraphics graphics;
  PixelLayout expected;
};

// The two protocols round differently. A kitty picture is made a whole number of cells wide, to
// the nearest: 544 pixels are 60.4 cells and become 60, while 24 pixels in the one-row case are
// 2.7 cells and become 3. A sixel picture keeps its pixel size and may end inside a cell, so its
// cell count is rounded up. Spare cells are halved downwards: 39 rows less 30 leave 9, so the
// picture starts at row 4.
TEST(PixelLayout, LargestAtFourToThreeAboveTheLastRowCentred) {
  const auto kitty = GraphicsProtocol::kitty;
  const auto sixel = GraphicsProtocol::sixel;
  const LayoutCase cases[] = {
      // 24 rows of 18 are 432 pixels, 576 across: 64 cells of 9.
      {"kitty 80x25", 80, 25, graphicsOf(kitty, 9, 18), {8, 0, 64, 24, 576, 432}},
      {"kitty, wide", 200, 25, graphicsOf(kitty, 9, 18), {68, 0, 64, 24, 576, 432}},
      // 80 cells of 9 are 720 across, 540 down: 30 rows of the 39 above the last.
      {"kitty, tall", 80, 40, graphicsOf(kitty, 9, 18), {0, 4, 80, 30, 720, 540}},
      // 24 rows are 408 pixels; 544 across are 60.4 cells of 9: 60 cells.
      {"kitty, odd cells", 80, 25, graphicsOf(kitty, 9, 17), {10, 0, 60, 24, 540, 408}},
      {"sixel 80x25", 80, 25, graphicsOf(sixel, 8, 17, 1000), {6, 0, 68, 24, 544, 408}},
      // 450 pixels down cover 26.5 rows: 27.
      {"sixel, limited", 200, 60, graphicsOf(sixel, 8, 17, 600), {62, 16, 75, 27, 600, 450}},
      {"sixel, narrow", 40, 60, graphicsOf(sixel, 8, 17, 1000), {0, 22, 40, 15, 320, 240}},
      {"one row: nothing", 80, 1, graphicsOf(sixel, 8, 17, 1000), {}},
      {"kitty, one row left", 80, 2, graphicsOf(kitty, 9, 18), {38, 0, 3, 1, 27, 18}},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(layoutPixels(c.columns, c.rows, c.graphics), c.expected) << c.what;
  }
}

TEST(PixelLayout, NearestSourcesCoverEveryPixelInOrder) {
  for (const int shown : {320, 321, 544, 640, 1000}) {
    const std::vector<int> s = nearestSources(320, shown);
    ASSERT_EQ(s.size(), static_cast<std::size_t>(shown));
    EXPECT_EQ(s.front(), 0) << shown;
    EXPECT_EQ(s.back(), 319) << shown;
    // With the first source 0 and the last 319, steps of 0 or 1 prove that no source column is
    // skipped or taken out of order. This holds because these widths are not below 320; shrinking
    // does skip, as 4 to 2 shows below.
    for (std::size_t i = 1; i < s.size(); ++i) {
      EXPECT_TRUE(s[i] == s[i - 1] || s[i] == s[i - 1] + 1) << shown << " at " << i;
    }
  }
  // A shown pixel takes the source under its centre, (i + 0.5) * sources / shown, rounded down:
  // for 2 to 4 the centres are 0.25, 0.75, 1.25 and 1.75.
  EXPECT_EQ(nearestSources(2, 4), (std::vector<int>{0, 0, 1, 1}));
  EXPECT_EQ(nearestSources(2, 3), (std::vector<int>{0, 1, 1}));  // the centre of 1 is at 1.0
  EXPECT_EQ(nearestSources(4, 2), (std::vector<int>{1, 3}));
}

// A four-colour picture with something in every part of it.
VideoState testPicture() {
  VideoState s;
  s.adapterMode = adapter::kGraphics320;
  s.backgroundColor = 4;
  for (int y = 0; y < kScreenHeight; ++y) {
    // The x * y term makes neighbouring rows differ in more than a shift, so a misplaced row or
    // column shows up. At x = 7, y = 10 the sum is 2 + 2 + 70 = 74, which gives colour 2.
    for (int x = 0; x < kScreenWidth; ++x)
      setPixel(s, x, y, static_cast<uint8_t>((x / 3 + y / 5 + x * y) % 4));
  }
  return s;
}

// Goes from the pixel's index through the picture's current colours to RGB, so the expected value
// follows changes of background and palette as well as of pixels.
uint32_t rgbOf(const VideoState& s, int x, int y) {
  return kColourRgb[pictureColours(s)[pictureIndex(s, x, y)]];
}

// Every pixel of the screen: the picture scaled nearest where the layout puts it, black around.
::testing::AssertionResult showsPicture(const SixelScreen& screen, const VideoState& s,
                                        const PixelLayout& l, int cw, int ch) {
  // The source width comes from the state because it depends on the adapter mode, 320 or 640; the
  // number of rows is the same in both.
  const std::vector<int> sx = nearestSources(pictureWidth(s), l.width);
  const std::vector<int> sy = nearestSources(kScreenHeight, l.height);
  int wrong = 0;
  std::string first;
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      const int px = x - l.column * cw;
      const int py = y - l.row * ch;
      // The bounds are the picture's pixels and not its cells. A picture of 450 pixels in 27 rows
      // of 17 leaves 9 pixel lines of the last row, and those must be black.
      const bool inside = px >= 0 && py >= 0 && px < l.width && py < l.height;
      const uint32_t want =
          inside ? rgbOf(s, sx[static_cast<std::size_t>(px)], sy[static_cast<std::size_t>(py)]) : 0;
      // Sixel states colours in percent, so an eight-bit value may come back slightly off; an
      // exact comparison would fail on correct output.
      if (!nearlySame(screen.at(x, y), want)) {
        if (wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels wrong, the first at " << first;
}

TEST(SixelPicture, TheStreamDecodesToThePictureThenEachChangeOnWholeCells) {
  const int cw = 8, ch = 17;
  PixelPicture picture(graphicsOf(GraphicsProtocol::sixel, cw, ch, 1000), 80, 25);
  FrameMaker frames;
  const PixelLayout l = picture.layout();
  SixelScreen screen(80, 25, cw, ch);
  VideoState s = testPicture();
  // The stream is kept from its start and the screen is fed the whole of it after each update. The
  // image counts below, 1 and then 2, are therefore totals for the stream.
  std::string out = picture.update(frames.take(s));
  ASSERT_TRUE(screen.feed(out));
  ASSERT_EQ(screen.images(), 1);
  EXPECT_TRUE(showsPicture(screen, s, l, cw, ch));
  const std::size_t wholeBytes = out.size();

  EXPECT_EQ(picture.update(frames.take(s)), "");  // nothing changed, nothing sent

  // A small change: only the cells around it are sent again.
  for (int y = 60; y < 91; ++y) {
    // 3 - v differs from v for each of the four colours, so the whole 38 by 31 block really
    // changes.
    for (int x = 30; x < 68; ++x) setPixel(s, x, y, static_cast<uint8_t>(3 - pixelAt(s, x, y)));
  }
  out += picture.update(frames.take(s));
  ASSERT_TRUE(screen.feed(out));
  ASSERT_EQ(screen.images(), 2);
  EXPECT_TRUE(showsPicture(screen, s, l, cw, ch));
  EXPECT_LT(out.size() - wholeBytes, wholeBytes / 4);

  // New colours: the whole picture again.
  s.backgroundColor = 1;
  // No pixel byte changes here, only the colours they stand for, so comparing pixel bytes alone
  // would miss this update.
  s.paletteSelect = 0;
  const std::string again = picture.update(frames.take(s));
  out += again;
  ASSERT_TRUE(screen.feed(out));
  EXPECT_TRUE(showsPicture(screen, s, l, cw, ch));
  EXPECT_GT(again.size(), wholeBytes / 2);
}

TEST(SixelPicture, ChangesEverywhereKeepThePictureExact) {
  // Cells whose height is no multiple of sixel's six-pixel bands, a picture cut by the limit.
  const int cw = 7, ch = 15;
  PixelPicture picture(graphicsOf(GraphicsProtocol::sixel, cw, ch, 500), 100, 40);
  FrameMaker frames;
  SixelScreen screen(100, 40, cw, ch);
  VideoState s = testPicture();
  std::string out = picture.update(frames.take(s));
  for (int step = 0; step < 12; ++step) {
    // The blocks grow with the step, up to 23 pixels wide and 9 high, and land at scattered
    // offsets against the cell edges. For these twelve steps they stay on the screen; the furthest
    // right ends at 283 + 23 = 306. Step 0 writes colour 0 over a pixel that already has it, so it
    // covers an update without a change.
    const int x0 = (step * 53) % 300, y0 = (step * 37) % 190;
    for (int y = y0; y < y0 + 1 + step % 9; ++y) {
      for (int x = x0; x < x0 + 1 + step * 2; ++x)
        setPixel(s, x, y, static_cast<uint8_t>(step % 4));
    }
    out += picture.update(frames.take(s));
    ASSERT_TRUE(screen.feed(out));
    // Stops at the first failure, because later steps draw on top of the same state and stream and
    // would only repeat the error.
    ASSERT_TRUE(showsPicture(screen, s, picture.layout(), cw, ch)) << "after change " << step;
  }
}

// The pixels of a PNG, as 0xRRGGBB.
std::vector<uint32_t> decodePng(const std::string& png, int& width, int& height) {
  // On failure the result is empty and width and height keep their old values, so callers check
  // the size before they index the pixels.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  // The format is set after the header is read and before the size is computed: libpng then
  // expands palette pixels to three bytes, and PNG_IMAGE_SIZE depends on the format.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  std::vector<uint32_t> out;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    out.push_back((uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]);
  }
  return out;
}

// The keys and the data (base64 decoded) of kitty's commands in `out`, chunks joined.
struct KittyCommand {
  std::string keys;
  std::string data;
};
std::vector<KittyCommand> kittyCommands(const std::string& out) {
  std::vector<KittyCommand> commands;
  std::string encoded;
  bool open = false;
  for (std::size_t at = out.find("\x1b_G"); at != std::string::npos;
       at = out.find("\x1b_G", at + 1)) {
    const std::size_t end = out.find("\x1b\\", at);
    const std::string body = out.substr(at + 3, end - at - 3);
    const std::size_t semi = body.find(';');
    const std::string keys = body.substr(0, semi);
    // A chunk that continues a command adds only its data; the command keeps the keys of its first
    // chunk. If the last chunk still says m=1, the command stays in the list with empty data.
    if (!open) commands.push_back({keys, ""});
    encoded += semi == std::string::npos ? "" : body.substr(semi + 1);
    open = keys.find("m=1") != std::string::npos;
    if (!open) {
      std::string bytes;
      uint32_t bits = 0;
      int count = 0;
      for (const char c : encoded) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = std::strchr(digits, c);
        if (c == '=' || p == nullptr) break;
        bits = bits << 6 | static_cast<uint32_t>(p - digits);
        // Six bits come in per character and a byte goes out once eight are there. For "TW", 19
        // and 22 make 1238 with 12 bits; shifted right by 4 that is 77, "M", and 4 bits wait for
        // the next character. Older bits above the byte are dropped by the cast.
        if ((count += 6) >= 8) bytes += static_cast<char>(bits >> (count -= 8));
      }
      commands.back().data = bytes;
      encoded.clear();
    }
  }
  return commands;
}

TEST(KittyPicture, PlacedOnceByCellsThenFrameEditsOfTheChangedRectangle) {
  TerminalGraphics g = graphicsOf(GraphicsProtocol::kitty, 9, 18);
  g.synchronizedOutput = true;
  PixelPicture picture(g, 80, 25);
  FrameMaker frames;
  VideoState s = testPicture();
  const std::string first = picture.update(frames.take(s));
  // The cursor is addressed from 1, so layout column 8, row 0 becomes 1;9. Searching backwards
  // from position 0 tests that the text starts with this.
  EXPECT_EQ(first.rfind("\x1b[?2026h\x1b[1;9H", 0), 0u) << first.substr(0, 40);
  EXPECT_EQ(first.substr(first.size() - 8), "\x1b[?2026l");
  std::vector<KittyCommand> c = kittyCommands(first);
  ASSERT_EQ(c.size(), 1u);
  // c and r are the cells from the layout. The PNG itself stays at 320 by 200, and the terminal
  // does the scaling.
  EXPECT_EQ(c[0].keys, "a=T,f=100,q=2,C=1,i=7,c=64,r=24,m=0");
  int w = 0, h = 0;
  std::vector<uint32_t> rgb = decodePng(c[0].data, w, h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) ASSERT_EQ(rgb[static_cast<std::size_t>(y * w + x)], rgbOf(s, x, y));
  }
  EXPECT_LT(c[0].data.size(), 40000u);  // two bits a pixel, compressed

  // These pixels wander between x = 31 and 35, touching 31 only at y = 65; the next line changes
  // column 40 on all nine rows. The smallest rectangle around both is x 31 to 40 and y 61 to 69,
  // the 10 by 9 expected below.
  for (int y = 61; y < 70; ++y) setPixel(s, 31 + y % 5, y, 3);
  for (int y = 61; y < 70; ++y) setPixel(s, 40, y, static_cast<uint8_t>(3 - pixelAt(s, 40, y)));
  c = kittyCommands(picture.update(frames.take(s)));
  ASSERT_EQ(c.size(), 1u);
  // r=1 edits the frame already shown, and X=1 overwrites its pixels instead of blending; x and y
  // are in picture pixels, not screen pixels.
  EXPECT_EQ(c[0].keys, "a=f,f=100,q=2,r=1,X=1,i=7,x=31,y=61,m=0");
  rgb = decodePng(c[0].data, w, h);
  ASSERT_EQ(w, 10);
  ASSERT_EQ(h, 9);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(rgb[static_cast<std::size_t>(y * w + x)], rgbOf(s, 31 + x, 61 + y));
    }
  }
  EXPECT_EQ(picture.update(frames.take(s)), "");
  EXPECT_EQ(picture.remove(), "\x1b_Ga=d,d=I,q=2,i=7\x1b\\");
}

TEST(KittyPicture, DataInChunksOfAtMost4096Bytes) {
  // The length is a multiple of 3, so the base64 has no padding and fills the chunks exactly. That
  // is the edge where an empty fifth chunk could appear.
  const std::string data(3 * 4096, 'z');  // 4 * 4096 in base64
  const std::string out = kittyPlace(data, 10, 5);
  const std::vector<KittyCommand> c = kittyCommands(out);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].data, data);
  std::size_t chunks = 0;
  for (std::size_t at = out.find("\x1b_G"); at != std::string::npos;
       at = out.find("\x1b_G", at + 1)) {
    const std::size_t semi = out.find(';', at);
    const std::size_t end = out.find("\x1b\\", at);
    EXPECT_LE(end - semi - 1, 4096u);
    const bool last = out.find("\x1b_G", at + 1) == std::string::npos;
    // Looks at the three characters before the semicolon, so m must also be the last key of each
    // chunk.
    EXPECT_EQ(out.compare(semi - 3, 3, last ? "m=0" : "m=1"), 0) << chunks;
    ++chunks;
  }
  EXPECT_EQ(chunks, 4u);
}

TEST(KittyPicture, WithoutFrameEditsTheWholePictureReplacesTheOld) {
  TerminalGraphics g = graphicsOf(GraphicsProtocol::kitty, 10, 20);
  g.kittyFrameEdits = false;
  PixelPicture picture(g, 80, 25);
  FrameMaker frames;
  VideoState s = testPicture();
  // The result is dropped, but the call is needed: it puts up the picture that the next update has
  // to replace.
  picture.update(frames.take(s));
  setPixel(s, 100, 100, static_cast<uint8_t>(3 - pixelAt(s, 100, 100)));
  const std::vector<KittyCommand> c = kittyCommands(picture.update(frames.take(s)));
  // The order matters: the old image is deleted by its number first, then the new one is placed
  // under it.
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].keys, "a=d,d=I,q=2,i=7");
  EXPECT_EQ(c[1].keys.substr(0, 4), "a=T,");
  int w = 0, h = 0;
  const std::vector<uint32_t> rgb = decodePng(c[1].data, w, h);
  ASSERT_EQ(w * h, 320 * 200);
  EXPECT_EQ(rgb[100 * 320 + 100], rgbOf(s, 100, 100));
}

TEST(KittyPicture, TheTwoColourModeIsOneBitAPixel) {
  VideoState s;
  s.adapterMode = adapter::kGraphics640;
  // Multiplying by 7 and keeping the low byte runs through all 256 byte values before repeating,
  // so neighbouring bytes differ.
  for (int i = 0; i < kPixelBytes; ++i)
    s.pixels[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i * 7);
  PixelPicture picture(graphicsOf(GraphicsProtocol::kitty, 9, 18), 80, 25);
  FrameMaker frames;
  const std::vector<KittyCommand> c = kittyCommands(picture.update(frames.take(s)));
  ASSERT_EQ(c.size(), 1u);
  int w = 0, h = 0;
  const std::vector<uint32_t> rgb = decodePng(c[0].data, w, h);
  // The PNG keeps the full 640 columns; the comparison below covers the top row, 80 bytes of eight
  // pixels.
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 200);
  for (int x = 0; x < 640; ++x) EXPECT_EQ(rgb[static_cast<std::size_t>(x)], rgbOf(s, x, 0));
}

}  // namespace
}  // namespace tavro
