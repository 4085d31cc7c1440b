// The IBM PC's 8 x 8 character glyphs of code page 437.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tavro {

// Eight bytes a glyph, one per pixel row from the top; the most significant bit is the leftmost
// pixel.
using Glyph = std::array<uint8_t, 8>;
struct GlyphSet {
  std::array<Glyph, 256> glyph{};
};

// The glyphs could not be had: `what` says, on one line, what is missing and how to install it.
struct GlyphLoadError {
  std::string what;
};

// The PC font that the glyphs come from: the IBM CGA face of Debian's fonts-pc package.
inline constexpr const char* kPcFontFamily = "Px IBM CGA";
inline constexpr const char* kPcFontDebianPath = "/usr/share/fonts/pc/Px_IBM_CGA.ttf";
// Names a font file to use instead; taken as a plain path.
inline constexpr const char* kFontSetting = "TAVRO_FONT";

// The Unicode character that each code of code page 437 shows (0x01-0x1F and 0x7F as their
// graphic characters); 0 for code 0x00, which is blank.
extern const std::array<char32_t, 256> kCodePage437;

// Where the PC's font is looked for.
struct PcFontLookup {
  std::optional<std::string> setting;  // the value of TAVRO_FONT, when it is set and not empty
  bool askFontconfig = true;           // look the family up with fontconfig
  std::string fallbackPath = kPcFontDebianPath;
};

// Loads the 256 glyphs from the PC's 8 x 8 font: the file that the setting names, when there is
// one; else the family "Px IBM CGA" as fontconfig finds it, else the fallback path.
// Throws GlyphLoadError when the font is missing or unusable.
GlyphSet loadPcGlyphs(const PcFontLookup& lookup);
// The same with the system's lookup: TAVRO_FONT, fontconfig, Debian's path.
GlyphSet loadPcGlyphs();

// Loads the 256 glyphs from the font file at `path`, opened as it is. Throws GlyphLoadError
// naming the file when it cannot be read or is not a usable 8 x 8 font: every glyph must land
// within its 8 x 8 cell when rasterised at 8 pixels and placed by the face's ascender.
GlyphSet loadGlyphsFromFontFile(const std::string& path);

}  // namespace tavro
