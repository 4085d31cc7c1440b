// tavro-glyph-source FILE: loads the PC's glyphs as the program does (TAVRO_FONT, fontconfig,
// Debian's path) and writes them as a C++ source file defining bakedPcGlyphs(), so that a build
// without the font loader (the browser's) shows the same glyphs, bit for bit.
#include <cstdio>
#include <string>

#include "platform/glyphs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: tavro-glyph-source FILE\n", stderr);
    return 2;
  }
  tavro::GlyphSet glyphs;
  try {
    glyphs = tavro::loadPcGlyphs();
  } catch (const tavro::GlyphLoadError& e) {
    std::fprintf(stderr, "tavro-glyph-source: %s\n", e.what.c_str());
    return 1;
  }
  std::string out =
      "// Written by tavro-glyph-source from the PC font on the build machine; not to be edited.\n"
      "#include \"platform/baked_glyphs.h\"\n\n"
      "namespace tavro {\n\n"
      "const GlyphSet& bakedPcGlyphs() {\n"
      "  static const GlyphSet glyphs{{{\n";
  for (int code = 0; code < 256; ++code) {
    char line[96];
    const tavro::Glyph& g = glyphs.glyph[static_cast<std::size_t>(code)];
    std::snprintf(
        line, sizeof line,
        "      {0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X},  // %02X\n", g[0],
        g[1], g[2], g[3], g[4], g[5], g[6], g[7], code);
    out += line;
  }
  out +=
      "  }}};\n"
      "  return glyphs;\n"
      "}\n\n"
      "}  // namespace tavro\n";
  const std::string path = argv[1];
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size() ||
      std::fclose(f) != 0) {
    std::fprintf(stderr, "tavro-glyph-source: %s: cannot write\n", path.c_str());
    return 2;
  }
  return 0;
}
