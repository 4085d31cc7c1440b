// The PC's glyphs as the platform loads them from the system's IBM CGA font.
#include "platform/glyphs.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "pc/code_page_437.h"
#include "support/test_support.h"

namespace tavro {
namespace {

using testing::pcGlyphs;

// Sets TAVRO_FONT (or unsets it) for one test and puts back what was there.
class FontSetting {
 public:
  explicit FontSetting(const std::optional<std::string>& value) {
    if (const char* old = std::getenv(kFontSetting)) old_ = old;
    if (value) {
      ::setenv(kFontSetting, value->c_str(), 1);
    } else {
      ::unsetenv(kFontSetting);
    }
  }
  ~FontSetting() {
    if (old_) {
      ::setenv(kFontSetting, old_->c_str(), 1);
    } else {
      ::unsetenv(kFontSetting);
    }
  }
  FontSetting(const FontSetting&) = delete;
  FontSetting& operator=(const FontSetting&) = delete;

 private:
  std::optional<std::string> old_;
};

bool blank(const Glyph& g) {
  for (uint8_t row : g) {
    if (row != 0) return false;
  }
  return true;
}

int ink(const Glyph& g) {
  int n = 0;
  for (uint8_t row : g) n += std::popcount(row);
  return n;
}

const Glyph& glyphOf(int code) {
  return pcGlyphs().glyph[static_cast<size_t>(code)];
}

TEST(PcGlyphs, CapitalsStandOnTheBaselineAboveTheLastRow) {
  for (int code : {'A', 'H', 'T', '0'}) {
    SCOPED_TRACE(code);
    const Glyph& g = glyphOf(code);
    for (int row = 0; row < 7; ++row) EXPECT_NE(g[static_cast<size_t>(row)], 0) << "row " << row;
    EXPECT_EQ(g[7], 0);
  }
  // A descender reaches the last row; the underscore lies in it alone.
  EXPECT_NE(glyphOf('g')[7], 0);
  EXPECT_NE(glyphOf('_')[7], 0);
  for (int row = 0; row < 7; ++row) EXPECT_EQ(glyphOf('_')[static_cast<size_t>(row)], 0);
}

TEST(PcGlyphs, BlankCodesAreBlankAndEveryOtherCodeHasInk) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const bool shouldBeBlank = code == 0x00 || code == 0x20 || code == 0xFF;
    EXPECT_EQ(blank(glyphOf(code)), shouldBeBlank);
  }
}

TEST(PcGlyphs, BlockAndBoxDrawingFillTheWholeCellWidth) {
  for (uint8_t row : glyphOf(0xDB)) EXPECT_EQ(row, 0xFF);  // full block
  // The horizontal line: one or more full rows, nothing else.
  int fullRows = 0;
  for (uint8_t row : glyphOf(0xC4)) {
    EXPECT_TRUE(row == 0x00 || row == 0xFF) << int{row};
    fullRows += row == 0xFF;
  }
  EXPECT_GE(fullRows, 1);
  // The vertical line: the same pixels in all eight rows, so that lines join from cell to cell.
  const Glyph& vertical = glyphOf(0xB3);
  for (uint8_t row : vertical) EXPECT_EQ(row, vertical[0]);
  EXPECT_NE(vertical[0], 0);
  // The lower and upper half blocks split the cell into full rows.
  for (size_t row = 0; row < 8; ++row) {
    EXPECT_EQ(glyphOf(0xDC)[row] | glyphOf(0xDF)[row], 0xFF) << row;
    EXPECT_EQ(glyphOf(0xDC)[row] & glyphOf(0xDF)[row], 0x00) << row;
  }
}

TEST(PcGlyphs, UWithGraveHasItsAccentAboveTheU) {
  const Glyph& u = glyphOf('u');
  const Glyph& uGrave = glyphOf(0x97);
  EXPECT_NE(uGrave, u);
  // The small u has no ink in the top two rows; its accented form does.
  EXPECT_EQ(u[0] | u[1], 0);
  EXPECT_NE(uGrave[0] | uGrave[1], 0);
}

TEST(PcGlyphs, LowCodesAreTheirGraphicCharacters) {
  EXPECT_NE(glyphOf(0x01), glyphOf(0x02));  // the smiley and the inverse smiley
  EXPECT_GT(ink(glyphOf(0x01)), 10);
  EXPECT_GT(ink(glyphOf(0x02)), ink(glyphOf(0x01)));
  EXPECT_FALSE(blank(glyphOf(0x0D)));  // the note, not a carriage return
  EXPECT_FALSE(blank(glyphOf(0x7F)));  // the house
  EXPECT_EQ(kCodePage437[0x01], U'\u263A');
  EXPECT_EQ(kCodePage437[0x7F], U'\u2302');
  EXPECT_EQ(kCodePage437[0x97], U'\u00F9');
}

TEST(PcGlyphs, TableMapsPrintableAsciiToItself) {
  for (int code = 0x20; code < 0x7F; ++code) {
    EXPECT_EQ(kCodePage437[static_cast<size_t>(code)], static_cast<char32_t>(code));
  }
}

// The platform's lookup gives the very glyphs of the IBM CGA face's own file.
TEST(PcGlyphs, SettingNamingTheFontFileGivesTheSameGlyphs) {
  if (::access(kPcFontDebianPath, R_OK) != 0) GTEST_SKIP() << "no " << kPcFontDebianPath;
  const FontSetting setting(std::string{kPcFontDebianPath});
  const GlyphSet fromSetting = loadPcGlyphs();
  EXPECT_EQ(fromSetting.glyph, pcGlyphs().glyph);
  EXPECT_EQ(loadGlyphsFromFontFile(kPcFontDebianPath).glyph, pcGlyphs().glyph);
}

// The loader skips FreeType's auto-hinter, which has nothing to do on a face drawn on the pixel
// grid; FreeType's plain monochrome rendering, placed by the ascender, gives the same cells.
TEST(PcGlyphs, SameAsFreeTypesPlainMonochromeRendering) {
  if (::access(kPcFontDebianPath, R_OK) != 0) GTEST_SKIP() << "no " << kPcFontDebianPath;
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, kPcFontDebianPath, 0, &face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 8), 0);
  const long ascender = face->size->metrics.ascender / 64;
  for (int code = 1; code < 255; ++code) {
    if (code == 0x20) continue;
    SCOPED_TRACE(code);
    const FT_UInt index = FT_Get_Char_Index(face, kCodePage437[static_cast<size_t>(code)]);
    ASSERT_NE(index, 0u);
    ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
    const FT_GlyphSlot slot = face->glyph;
    Glyph expected{};
    for (unsigned y = 0; y < slot->bitmap.rows; ++y) {
      for (unsigned x = 0; x < slot->bitmap.width; ++x) {
        if ((slot->bitmap.buffer[y * static_cast<unsigned>(slot->bitmap.pitch) + x / 8] >>
             (7 - x % 8)) &
            1) {
          expected.at(static_cast<size_t>(ascender - slot->bitmap_top + y)) |=
              static_cast<uint8_t>(0x80u >> (slot->bitmap_left + static_cast<int>(x)));
        }
      }
    }
    EXPECT_EQ(glyphOf(code), expected);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

TEST(PcGlyphs, EmptySettingIsNoSetting) {
  const FontSetting setting(std::string{});
  EXPECT_EQ(loadPcGlyphs().glyph, pcGlyphs().glyph);
}

// A temporary folder holding files that are no fonts.
class BadFontFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("tavro-glyphs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string file(const std::string& name, const std::string& contents) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
  }
  std::string missing() const { return (folder_ / "no-such-font.ttf").string(); }

  // The PC font with its em halved (unitsPerEm of the 'head' table), so that at 8 pixels its
  // glyphs are twice too big for the cell. Empty when the font is not there.
  std::string oversizedFont() {
    std::ifstream in(kPcFontDebianPath, std::ios::binary);
    std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto u16 = [&](size_t at) {
      return static_cast<unsigned>(static_cast<uint8_t>(font.at(at)) << 8 |
                                   static_cast<uint8_t>(font.at(at + 1)));
    };
    const auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    if (font.size() < 12) return {};
    for (size_t table = 0; table < u16(4); ++table) {
      const size_t record = 12 + 16 * table;
      if (font.compare(record, 4, "head") != 0) continue;
      const size_t unitsPerEm = u32(record + 8) + 18;
      const unsigned halved = u16(unitsPerEm) / 2;
      font.at(unitsPerEm) = static_cast<char>(halved >> 8);
      font.at(unitsPerEm + 1) = static_cast<char>(halved & 0xFF);
      return file("oversized.ttf", font);
    }
    return {};
  }
  std::string folder() const { return folder_.string(); }
  std::string fifo() const {
    const std::string path = (folder_ / "font.fifo").string();
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }

  // Loads through TAVRO_FONT and returns the message, failing when nothing is thrown.
  static std::string messageFor(const std::string& setting) {
    const FontSetting guard(setting);
    try {
      loadPcGlyphs();
    } catch (const GlyphLoadError& e) {
      return e.what;
    }
    ADD_FAILURE() << "no GlyphLoadError for " << setting;
    return {};
  }

 private:
  std::filesystem::path folder_;
};

TEST_F(BadFontFiles, EachFailsWithOneLineNamingTheFile) {
  const std::string oversized = oversizedFont();
  struct Case {
    std::string path;
    std::string says;
  };
  std::vector<Case> cases = {
      {missing(), "cannot be opened"},
      {file("notes.ttf", "These are not the glyphs you are looking for.\n"), "not a font"},
      {file("empty.ttf", ""), "not a font"},
      {folder(), "not a regular file"},
      {fifo(), "not a regular file"},  // refused, not waited on
  };
  if (!oversized.empty()) cases.push_back({oversized, "does not fit an 8 x 8 cell"});
  // Faces of the same package whose glyphs all fit but whose cell is not 8 x 8 at 8 pixels: the
  // 9 x 16 and 8 x 16 VGA faces would draw squashed text.
  for (const auto& [face, cell] : {std::pair{"Px_IBM_VGA9.ttf", "a 5 x 8 cell"},
                                   std::pair{"Px_IBM_VGA8.ttf", "a 4 x 8 cell"}}) {
    const std::string path = std::string("/usr/share/fonts/pc/") + face;
    if (::access(path.c_str(), R_OK) == 0) cases.push_back({path, cell});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string message = messageFor(c.path);
    EXPECT_NE(message.find("TAVRO_FONT"), std::string::npos) << message;
    EXPECT_NE(message.find("'" + c.path + "'"), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

TEST_F(BadFontFiles, ControlBytesOfTheNameStayOffTheMessageLine) {
  const std::string message = messageFor(folder() + "/two\nlines.ttf");
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  EXPECT_NE(message.find("two\\x0Alines.ttf"), std::string::npos) << message;
}

TEST_F(BadFontFiles, DirectLoadNamesTheFileToo) {
  const std::string path = missing();
  try {
    loadGlyphsFromFontFile(path);
    ADD_FAILURE() << "no GlyphLoadError";
  } catch (const GlyphLoadError& e) {
    EXPECT_NE(e.what.find("'" + path + "'"), std::string::npos) << e.what;
  }
}

// Without TAVRO_FONT and without fontconfig's answer, only the fallback path is left.
TEST(PcFontLookup, FallbackPathAloneFindsTheFont) {
  if (::access(kPcFontDebianPath, R_OK) != 0) GTEST_SKIP() << "no " << kPcFontDebianPath;
  EXPECT_EQ(loadPcGlyphs(PcFontLookup{std::nullopt, false, kPcFontDebianPath}).glyph,
            pcGlyphs().glyph);
}

TEST(PcFontLookup, MissingFontSaysHowToInstallIt) {
  try {
    loadPcGlyphs(PcFontLookup{std::nullopt, false, "/nonexistent/pc/Px_IBM_CGA.ttf"});
    FAIL() << "no GlyphLoadError";
  } catch (const GlyphLoadError& e) {
    EXPECT_EQ(e.what,
              "cannot find the PC font 'Px IBM CGA' (Px_IBM_CGA.ttf): install Debian's fonts-pc "
              "package (apt-get install fonts-pc) or set TAVRO_FONT to the font file");
  }
}

TEST_F(BadFontFiles, UnusablePcFontIsNamed) {
  const std::string oversized = oversizedFont();
  if (oversized.empty()) GTEST_SKIP() << "no " << kPcFontDebianPath;
  try {
    loadPcGlyphs(PcFontLookup{std::nullopt, false, oversized});
    FAIL() << "no GlyphLoadError";
  } catch (const GlyphLoadError& e) {
    EXPECT_NE(e.what.find("'" + oversized + "'"), std::string::npos) << e.what;
    EXPECT_NE(e.what.find("does not fit an 8 x 8 cell"), std::string::npos) << e.what;
    EXPECT_NE(e.what.find("fonts-pc"), std::string::npos) << e.what;
    EXPECT_EQ(e.what.find('\n'), std::string::npos) << e.what;
  }
}

// The setting is taken before everything else: a usable font on the system does not help.
TEST(PcFontLookup, SettingTakesPrecedence) {
  const std::string missing = "/nonexistent/font.ttf";
  EXPECT_THROW(loadPcGlyphs(PcFontLookup{missing, true, kPcFontDebianPath}), GlyphLoadError);
}

}  // namespace
}  // namespace tavro
