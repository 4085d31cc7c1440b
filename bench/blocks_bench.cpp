// Placement of a 40 x 31 block with copyInverted at each alignment: from any storage (the
// fastest row loop), from a storage of the screen layer (its prepared rows), each row loop alone,
// and a plain pixel-by-pixel placement as the yardstick.
#include <benchmark/benchmark.h>

#include "screen/block_rows.h"
#include "screen/blocks.h"
#include "support/test_support.h"

namespace {

using namespace tavro;

// A 40 x 31 block with a figure in it, captured from the screen.
std::vector<uint8_t> figureBlock(Screen& screen) {
  for (int y = 85; y <= 115; ++y) {
    for (int x = 139; x <= 178; ++x)
      setPixel(screen.surface(), x, y, static_cast<uint8_t>((x * 7 + y * 3) % 4));
  }
  std::vector<uint8_t> block(604);
  screen.captureBlock(139, 85, 178, 115, 0, block);
  return block;
}

// Placement from a storage of type Storage: std::vector (any storage: the fastest row loop) or
// BlockStorage (a storage of the screen layer: its prepared rows).
template <typename Storage>
void placeFigure(benchmark::State& state) {
  testing::HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(1));
  figureBlock(h.screen);
  Storage block(604);
  h.screen.captureBlock(139, 85, 178, 115, 0, block);
  const auto x = static_cast<float>(100 + state.range(0));
  for (auto _ : state) {
    h.screen.placeBlock(x, 60, block, static_cast<int>(BlockAction::copyInverted));
    benchmark::DoNotOptimize(h.screen.surface().pixels.data());
  }
  state.SetLabel("x mod 4 = " + std::to_string(state.range(0)));
}
void BM_placeBlock(benchmark::State& state) {
  placeFigure<std::vector<uint8_t>>(state);
}
BENCHMARK(BM_placeBlock)->DenseRange(0, 3);
void BM_placePreparedBlock(benchmark::State& state) {
  placeFigure<BlockStorage>(state);
}
BENCHMARK(BM_placePreparedBlock)->DenseRange(0, 3);

// The row loops alone, without the placement's checks: the plain loop that every target has,
// and the SSE2 loop where there is one.
void BM_placeBlockRows(benchmark::State& state) {
  const auto loop = static_cast<RowLoop>(state.range(0));
  if (loop == RowLoop::sse2 && !kHasSse2Rows) {
    state.SkipWithError("no SSE2 on this target");
    return;
  }
  testing::HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(1));
  const std::vector<uint8_t> block = figureBlock(h.screen);
  const BlockRows rows{h.screen.surface().pixels.data() + 60 * kBytesPerRow + 25,
                       block.data() + kBlockHeaderBytes,
                       block.data() + block.size(),
                       blockWidth(block),
                       blockHeight(block),
                       2};
  for (auto _ : state) {
    placeBlockRows(loop, BlockAction::copyInverted, rows);
    benchmark::DoNotOptimize(h.screen.surface().pixels.data());
  }
  state.SetLabel(loop == RowLoop::plain ? "plain" : "sse2");
}
BENCHMARK(BM_placeBlockRows)
    ->Arg(static_cast<int>(RowLoop::plain))
    ->Arg(static_cast<int>(RowLoop::sse2));

// The yardstick: every pixel read from the block and written on its own.
void placePixelByPixel(DisplaySurface& s, int x, int y, const std::vector<uint8_t>& block) {
  const unsigned w = blockWidth(block), h = blockHeight(block);
  const size_t rowBytes = blockRowBytes(w);
  for (unsigned r = 0; r < h; ++r) {
    for (unsigned k = 0; k < w; ++k) {
      const uint8_t byte = block[kBlockHeaderBytes + r * rowBytes + k / 4];
      const auto b = static_cast<uint8_t>((byte >> (6 - 2 * (k % 4))) & 3);
      setPixel(s, x + static_cast<int>(k), y + static_cast<int>(r), static_cast<uint8_t>(3 - b));
    }
  }
}

void BM_placePixelByPixel(benchmark::State& state) {
  testing::HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(1));
  const std::vector<uint8_t> block = figureBlock(h.screen);
  const int x = 100 + static_cast<int>(state.range(0));
  for (auto _ : state) {
    placePixelByPixel(h.screen.surface(), x, 60, block);
    benchmark::DoNotOptimize(h.screen.surface().pixels.data());
  }
  state.SetLabel("x mod 4 = " + std::to_string(state.range(0)));
}
BENCHMARK(BM_placePixelByPixel)->DenseRange(0, 3);

}  // namespace
