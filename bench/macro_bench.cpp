// drawMacro of the four helicopter macros, as the start-up sequence draws them.
#include <benchmark/benchmark.h>

#include "flight/program.h"
#include "support/test_support.h"

namespace {

using namespace tavro;

const std::string& macroText(int64_t index) {
  static const MacroTexts texts = buildMacroTexts();
  switch (index) {
    case 0:
      return texts.levelMacroA;
    case 1:
      return texts.levelMacroB;
    case 2:
      return texts.tiltedMacroA;
    default:
      return texts.tiltedMacroB;
  }
}
constexpr const char* kNames[] = {"levelMacroA", "levelMacroB", "tiltedMacroA", "tiltedMacroB"};

// clearScreen, then drawMacro: one frame of the start-up sequence without its capture.
void BM_clearAndDrawMacro(benchmark::State& state) {
  testing::HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(1));
  const std::string& macro = macroText(state.range(0));
  for (auto _ : state) {
    h.screen.clearScreen();
    h.screen.drawMacro(macro);
    benchmark::DoNotOptimize(h.screen.surface().pixels.data());
  }
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_clearAndDrawMacro)->DenseRange(0, 3);

// drawMacro alone: the pen put back at the centre instead of a clear (the drawing overwrites
// itself with the same pixels).
void BM_drawMacro(benchmark::State& state) {
  testing::HeadlessScreen h;
  h.screen.setScreenMode(ModeArgs::leading(1));
  const std::string& macro = macroText(state.range(0));
  for (auto _ : state) {
    h.screen.surface().lastPoint = {160, 100};
    h.screen.drawMacro(macro);
    benchmark::DoNotOptimize(h.screen.surface().pixels.data());
  }
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_drawMacro)->DenseRange(0, 3);

}  // namespace
