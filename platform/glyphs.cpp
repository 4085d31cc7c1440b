// The PC's glyphs, taken once at start from the IBM CGA face of the system's fonts, like a
// character ROM: each code of code page 437 is rasterised with FreeType at 8 pixels, monochrome,
// and placed in its 8 x 8 cell by the face's ascender.
#include "platform/glyphs.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "pc/code_page_437.h"

namespace tavro {
namespace {

// No font file comes near this; a bigger "font" is refused rather than read into memory.
constexpr off_t kMaxFontBytes = 32 << 20;

// Why a font file could not be used, said as the end of a sentence about the file.
struct FontProblem {
  std::string reason;
};

// The path as it may appear inside a one-line message: control bytes are written as \xHH.
std::string shownPath(const std::string& path) {
  std::string out = "'";
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    } else {
      out += c;
    }
  }
  return out + "'";
}

// The whole file, read from a plain path without following anything but the file system: no
// expansion, and nothing that could block (a FIFO or a device) is waited on.
std::vector<FT_Byte> readFontFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) throw FontProblem{std::string("cannot be opened (") + std::strerror(errno) + ")"};
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw FontProblem{"is not a regular file"};
  if (st.st_size > kMaxFontBytes) throw FontProblem{"is far too large for a font"};
  std::vector<FT_Byte> bytes(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FontProblem{std::string("cannot be read (") + std::strerror(errno) + ")"};
    if (n == 0) throw FontProblem{"cannot be read (it ends before its size)"};
    done += static_cast<size_t>(n);
  }
  return bytes;
}

struct LibraryDone {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDone {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};

std::string codeName(int code, char32_t character) {
  char text[48];
  std::snprintf(text, sizeof text, "code 0x%02X (U+%04X)", code, static_cast<unsigned>(character));
  return text;
}

// Copies the rendered monochrome bitmap into the glyph, `top` rows and `left` columns into the
// cell. The caller has checked that it fits.
void copyBitmap(const FT_Bitmap& bitmap, int top, int left, Glyph& glyph) {
  const auto pitch = static_cast<long>(bitmap.pitch);
  const auto rows = static_cast<long>(bitmap.rows);
  for (long y = 0; y < rows; ++y) {
    // A negative pitch stores the bottom row first.
    const FT_Byte* row = bitmap.buffer + (pitch >= 0 ? y * pitch : (rows - 1 - y) * -pitch);
    uint8_t bits = 0;
    for (unsigned x = 0; x < bitmap.width; ++x) {
      if ((row[x / 8] >> (7 - x % 8)) & 1) bits |= static_cast<uint8_t>(0x80u >> (left + x));
    }
    glyph[static_cast<size_t>(top + y)] = bits;
  }
}

constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_AUTOHINT;

GlyphSet rasterise(const std::vector<FT_Byte>& file) {
  FT_Library rawLibrary = nullptr;
  if (FT_Init_FreeType(&rawLibrary) != 0) throw FontProblem{"cannot be read: FreeType fails"};
  const std::unique_ptr<FT_LibraryRec_, LibraryDone> library(rawLibrary);
  FT_Face rawFace = nullptr;
  if (FT_New_Memory_Face(rawLibrary, file.data(), static_cast<FT_Long>(file.size()), 0, &rawFace) !=
      0) {
    throw FontProblem{"is not a font that FreeType can read"};
  }
  const std::unique_ptr<FT_FaceRec_, FaceDone> face(rawFace);
  if (FT_Set_Pixel_Sizes(rawFace, 0, 8) != 0) throw FontProblem{"has no 8-pixel size"};
  const auto ascender = static_cast<int>((rawFace->size->metrics.ascender + 32) >> 6);

  GlyphSet set;
  for (int code = 0; code < 256; ++code) {
    const char32_t character = kCodePage437[static_cast<size_t>(code)];
    // Blank in every PC font: the null code, the space and the no-break space.
    if (character == 0x0000 || character == 0x0020 || character == 0x00A0) continue;
    const FT_UInt index = FT_Get_Char_Index(rawFace, character);
    if (index == 0) throw FontProblem{"has no glyph for " + codeName(code, character)};
    // The face is drawn on the pixel grid, so the auto-hinter has nothing to correct; skipping it
    // gives the same cells in a third of the time.
    if (FT_Load_Glyph(rawFace, index, kLoadFlags) != 0 ||
        rawFace->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
      throw FontProblem{"cannot render its glyph for " + codeName(code, character) +
                        " in black and white"};
    }
    const FT_GlyphSlot slot = rawFace->glyph;
    const int top = ascender - slot->bitmap_top;
    const int left = slot->bitmap_left;
    if (top < 0 || left < 0 || top + static_cast<int>(slot->bitmap.rows) > 8 ||
        left + static_cast<int>(slot->bitmap.width) > 8) {
      throw FontProblem{"has a glyph for " + codeName(code, character) +
                        " that does not fit an 8 x 8 cell at 8 pixels"};
    }
    copyBitmap(slot->bitmap, top, left, set.glyph[static_cast<size_t>(code)]);
  }
  // Glyphs that fit do not make a PC face: a taller face shrunk to 8 pixels (the 9 x 16 VGA
  // one) fits too, with a narrower cell, and would draw squashed text.
  const auto width = static_cast<int>((rawFace->size->metrics.max_advance + 32) >> 6);
  const auto height = static_cast<int>((rawFace->size->metrics.height + 32) >> 6);
  if (width != 8 || height != 8) {
    throw FontProblem{"has a " + std::to_string(width) + " x " + std::to_string(height) +
                      " cell at 8 pixels, not 8 x 8"};
  }
  return set;
}

GlyphSet loadFontFile(const std::string& path) {
  return rasterise(readFontFile(path));
}

// The file of the PC font's family as fontconfig finds it, if it knows the family. Uses a
// configuration of its own, so that nothing of fontconfig stays behind.
std::optional<std::string> fontconfigFile() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return std::nullopt;
  std::optional<std::string> file;
  FcPattern* pattern = FcPatternCreate();
  if (pattern != nullptr &&
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kPcFontFamily)) &&
      FcConfigSubstitute(config, pattern, FcMatchPattern)) {
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    if (match != nullptr) {
      // fontconfig always offers some font; only the family itself will do.
      bool sameFamily = false;
      FcChar8* family = nullptr;
      for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(kPcFontFamily)) == 0) {
          sameFamily = true;
        }
      }
      FcChar8* path = nullptr;
      if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
      }
      FcPatternDestroy(match);
    }
  }
  if (pattern != nullptr) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return file;
}

constexpr const char* kInstallAdvice =
    "install Debian's fonts-pc package (apt-get install fonts-pc) or set TAVRO_FONT to the font "
    "file";

}  // namespace

GlyphSet loadGlyphsFromFontFile(const std::string& path) {
  try {
    return loadFontFile(path);
  } catch (const FontProblem& p) {
    throw GlyphLoadError{"the font file " + shownPath(path) + " " + p.reason};
  }
}

GlyphSet loadPcGlyphs(const PcFontLookup& lookup) {
  if (lookup.setting) {
    const std::string& path = *lookup.setting;
    try {
      return loadFontFile(path);
    } catch (const FontProblem& p) {
      throw GlyphLoadError{std::string(kFontSetting) + " names the font file " + shownPath(path) +
                           ", which " + p.reason + ": set " + kFontSetting +
                           " to an 8 x 8 code page 437 font such as " + kPcFontDebianPath +
                           " (Debian's fonts-pc), or unset it"};
    }
  }

  // The family as fontconfig finds it, then the fallback path; the first usable one wins.
  std::vector<std::string> candidates;
  if (lookup.askFontconfig) {
    if (std::optional<std::string> found = fontconfigFile()) candidates.push_back(*found);
  }
  if (candidates.empty() || candidates.front() != lookup.fallbackPath) {
    candidates.push_back(lookup.fallbackPath);
  }
  std::optional<std::string> firstProblem;
  for (const std::string& path : candidates) {
    if (::access(path.c_str(), F_OK) != 0) continue;
    try {
      return loadFontFile(path);
    } catch (const FontProblem& p) {
      if (!firstProblem) firstProblem = "the font file " + shownPath(path) + " " + p.reason;
    }
  }
  if (firstProblem) {
    throw GlyphLoadError{std::string("cannot use the PC font '") + kPcFontFamily +
                         "': " + *firstProblem +
                         ": reinstall Debian's fonts-pc package (apt-get install --reinstall "
                         "fonts-pc) or set TAVRO_FONT to a usable font file"};
  }
  throw GlyphLoadError{std::string("cannot find the PC font '") + kPcFontFamily +
                       "' (Px_IBM_CGA.ttf): " + kInstallAdvice};
}

GlyphSet loadPcGlyphs() {
  PcFontLookup lookup;
  // An empty setting names no file: it counts as not set.
  const char* setting = std::getenv(kFontSetting);
  if (setting != nullptr && *setting != '\0') lookup.setting = setting;
  return loadPcGlyphs(lookup);
}

std::optional<GlyphSet> loadPcGlyphsOrSay(std::string_view program) {
  try {
    return loadPcGlyphs();
  } catch (const GlyphLoadError& e) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                 e.what.c_str());
    return std::nullopt;
  }
}

}  // namespace tavro
