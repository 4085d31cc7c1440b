// Taking the frame that every display draws from, as the helicopter hovers under the title: the
// rows its placement changes compared and unpacked again; nothing changed; and a whole frame (the
// first, or new colours).
#include <benchmark/benchmark.h>

#include "flight/program.h"
#include "platform/frame.h"
#include "screen/blocks.h"
#include "support/test_support.h"

namespace {

using namespace tavro;

void BM_frameHelicopterMoving(benchmark::State& state) {
  testing::HeadlessScreen h;
  FrameSet frames;
  buildFramesAndTitle(h.screen, buildMacroTexts(), frames);
  FrameMaker pictures;
  pictures.take(h.screen.surface());
  constexpr int kCopyInverted = static_cast<int>(BlockAction::copyInverted);
  float y = 60;
  for (auto _ : state) {
    y = y == 60 ? 62 : 60;  // up and down by 2 pixels, as q and a move it
    h.screen.placeBlock(30, y, frames.levelFrameA, kCopyInverted);
    h.screen.placeBlock(30, y, frames.levelFrameB, kCopyInverted);
    benchmark::DoNotOptimize(pictures.take(h.screen.surface()).changed);
  }
}
BENCHMARK(BM_frameHelicopterMoving);

void BM_frameUnchanged(benchmark::State& state) {
  testing::HeadlessScreen h;
  FrameSet frames;
  buildFramesAndTitle(h.screen, buildMacroTexts(), frames);
  FrameMaker pictures;
  pictures.take(h.screen.surface());
  for (auto _ : state) benchmark::DoNotOptimize(pictures.take(h.screen.surface()).unchanged());
}
BENCHMARK(BM_frameUnchanged);

void BM_frameWhole(benchmark::State& state) {
  testing::HeadlessScreen h;
  FrameSet frames;
  buildFramesAndTitle(h.screen, buildMacroTexts(), frames);
  FrameMaker pictures;
  for (auto _ : state) {
    pictures.forget();
    benchmark::DoNotOptimize(pictures.take(h.screen.surface()).indices);
  }
}
BENCHMARK(BM_frameWhole);

}  // namespace
