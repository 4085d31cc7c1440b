// The terminal's reduced picture (its frame taken, then its cells) worked out as the helicopter
// moves under the title: the rows its placement changes, with the title's text shown as characters
// (1) and without (0), in the half blocks of square pixels (symbols 0) or at 4:3 in sextants (3).
#include <benchmark/benchmark.h>

#include "flight/program.h"
#include "platform/terminal/terminal_picture.h"
#include "screen/blocks.h"
#include "support/test_support.h"

namespace {

using namespace tavro;

void BM_reducedPictureHelicopterMoving(benchmark::State& state) {
  testing::HeadlessScreen h;
  FrameSet frames;
  buildFramesAndTitle(h.screen, buildMacroTexts(), frames);
  PictureRenderer renderer =
      state.range(2) != 0
          ? PictureRenderer(GlyphLookup(testing::pcGlyphs(), [](char32_t) { return true; }))
          : PictureRenderer();
  const int columns = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  const PictureLayout layout =
      state.range(3) == 0 ? layoutPicture(columns, rows, true)
                          : layoutCells(columns, rows, static_cast<CellSymbols>(state.range(3)));
  std::vector<PictureCell> cells;
  FrameMaker pictures;
  renderer.render(pictures.take(h.screen.surface()), layout, cells);
  constexpr int kCopyInverted = static_cast<int>(BlockAction::copyInverted);
  float y = 60;
  for (auto _ : state) {
    y = y == 60 ? 62 : 60;  // up and down by 2 pixels, as q and a move it
    h.screen.placeBlock(30, y, frames.levelFrameA, kCopyInverted);
    h.screen.placeBlock(30, y, frames.levelFrameB, kCopyInverted);
    benchmark::DoNotOptimize(renderer.render(pictures.take(h.screen.surface()), layout, cells));
  }
}
BENCHMARK(BM_reducedPictureHelicopterMoving)
    ->ArgNames({"columns", "rows", "text", "symbols"})
    ->Args({80, 25, 0, 0})
    ->Args({80, 25, 1, 0})
    ->Args({160, 50, 0, 0})
    ->Args({160, 50, 1, 0})
    ->Args({80, 25, 0, 3})
    ->Args({120, 40, 0, 3});

// A change in every text row: the whole title recognised again.
void BM_reducedPictureAllRowsChanged(benchmark::State& state) {
  testing::HeadlessScreen h;
  FrameSet frames;
  buildFramesAndTitle(h.screen, buildMacroTexts(), frames);
  PictureRenderer renderer =
      state.range(0) != 0
          ? PictureRenderer(GlyphLookup(testing::pcGlyphs(), [](char32_t) { return true; }))
          : PictureRenderer();
  const PictureLayout layout = layoutPicture(80, 25, true);
  std::vector<PictureCell> cells;
  FrameMaker pictures;
  DisplaySurface& s = h.screen.surface();
  uint8_t flip = 0;
  for (auto _ : state) {
    flip ^= 1;
    for (int y = 7; y < 200; y += 8) setPixel(s, 319, y, flip);
    benchmark::DoNotOptimize(renderer.render(pictures.take(s), layout, cells));
  }
}
BENCHMARK(BM_reducedPictureAllRowsChanged)->ArgNames({"text"})->Arg(0)->Arg(1);

}  // namespace
