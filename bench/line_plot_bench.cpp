// plotLine for a table of lines (short, long, horizontal runs, steep, clipped), against the
// one-pixel-at-a-time tracing as the yardstick.
#include <benchmark/benchmark.h>

#include <array>

#include "screen/line_plot.h"
#include "support/test_support.h"
#include "tests/support/reference_line.h"

namespace {

using namespace tavro;

struct BenchLine {
  const char* name;
  int16_t x1, y1, x2, y2;
};

constexpr std::array<BenchLine, 9> kLines = {{
    {"short stroke", 160, 100, 163, 102},
    {"long diagonal", 0, 0, 319, 199},
    {"horizontal run 320", 0, 100, 319, 100},
    {"horizontal run 15", 153, 101, 167, 101},
    {"steep", 100, 0, 110, 199},
    {"vertical", 40, 0, 40, 199},
    {"clipped one end", 300, 100, 340, 110},
    {"clipped both ends", -32768, -1000, 32767, 1200},
    {"rejected", -20, 50, -5, 60},
}};

void BM_plotLine(benchmark::State& state) {
  testing::HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(1));
  const BenchLine& l = kLines[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    h.screen.plotLine(l.x1, l.y1, l.x2, l.y2, 3);
    benchmark::DoNotOptimize(h.screen.surface().pixels.data());
  }
  state.SetLabel(l.name);
}
BENCHMARK(BM_plotLine)->DenseRange(0, static_cast<int>(kLines.size()) - 1);

// The yardstick: the same lines, clipped, then traced one pixel at a time with setPixel.
void BM_plotLinePixelByPixel(benchmark::State& state) {
  testing::HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(1));
  DisplaySurface& s = h.screen.surface();
  const BenchLine& l = kLines[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    if (const std::optional<LineEnds> c = clipLine(s.graphicsWindow, l.x1, l.y1, l.x2, l.y2)) {
      testing::referenceLine(s, c->x1, c->y1, c->x2, c->y2, 3, 0xFFFF);
    }
    benchmark::DoNotOptimize(s.pixels.data());
  }
  state.SetLabel(l.name);
}
BENCHMARK(BM_plotLinePixelByPixel)->DenseRange(0, static_cast<int>(kLines.size()) - 1);

}  // namespace
