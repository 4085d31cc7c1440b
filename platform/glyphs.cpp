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

namespace tavro {

// clang-format off
const std::array<char32_t, 256> kCodePage437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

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

}  // namespace tavro
