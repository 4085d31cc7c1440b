// Where the PC's 8 x 8 glyphs come from on this host: its PC font, read with fontconfig and
// FreeType.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/glyph.h"

namespace tavro {

// The glyphs could not be had: `what` says, on one line, what is missing and how to install it.
struct GlyphLoadError {
  std::string what;
};

// The PC font that the glyphs come from: the IBM CGA face of Debian's fonts-pc package.
inline constexpr const char* kPcFontFamily = "Px IBM CGA";
inline constexpr const char* kPcFontDebianPath = "/usr/share/fonts/pc/Px_IBM_CGA.ttf";
// Names a font file to use instead; taken as a plain path.
inline constexpr const char* kFontSetting = "TAVRO_FONT";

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
// The one way the programs load their glyphs: as loadPcGlyphs(), and when that fails the line
// "PROGRAM: what is missing" on standard error and nothing returned.
std::optional<GlyphSet> loadPcGlyphsOrSay(std::string_view program);

// Loads the 256 glyphs from the font file at `path`, opened as it is. Throws GlyphLoadError
// naming the file when it cannot be read or is not a usable 8 x 8 font: every glyph must land
// within its 8 x 8 cell when rasterised at 8 pixels and placed by the face's ascender.
GlyphSet loadGlyphsFromFontFile(const std::string& path);

}  // namespace tavro
