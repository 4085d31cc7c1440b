// The title screen's text (a clear, then the six lines, each with its line end), with the clear
// alone as the yardstick; and the start-up cost of taking the glyphs from the system's font.
#include <benchmark/benchmark.h>

#include "flight/program.h"
#include "platform/glyphs.h"
#include "support/test_support.h"

namespace {

using namespace tavro;

void BM_clearScreen(benchmark::State& state) {
  testing::HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(1));
  for (auto _ : state) {
    h.screen.clearScreen();
    benchmark::DoNotOptimize(h.screen.surface().pixels.data());
  }
}
BENCHMARK(BM_clearScreen);

void BM_titleLinesAfterClear(benchmark::State& state) {
  testing::HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(1));
  h.screen.setColors(ColourArgs::leading(4, 0));
  for (auto _ : state) {
    h.screen.clearScreen();
    for (std::string_view line : kTitleLines) {
      h.screen.printText(line);
      h.screen.endLine();
    }
    benchmark::DoNotOptimize(h.screen.surface().pixels.data());
  }
}
BENCHMARK(BM_titleLinesAfterClear);

// The whole lookup as at start: TAVRO_FONT when set, else fontconfig, then the rasterising.
void BM_loadPcGlyphs(benchmark::State& state) {
  for (auto _ : state) {
    GlyphSet glyphs = loadPcGlyphs();
    benchmark::DoNotOptimize(glyphs.glyph.data());
  }
}
BENCHMARK(BM_loadPcGlyphs)->Unit(benchmark::kMillisecond);

// Reading and rasterising the font file alone, without asking fontconfig.
void BM_loadGlyphsFromFontFile(benchmark::State& state) {
  for (auto _ : state) {
    GlyphSet glyphs = loadGlyphsFromFontFile(kPcFontDebianPath);
    benchmark::DoNotOptimize(glyphs.glyph.data());
  }
}
BENCHMARK(BM_loadGlyphsFromFontFile)->Unit(benchmark::kMillisecond);

}  // namespace
