// Unpaced passes of the flight loop on the headless platform, beside the two bare placements
// that a hovering pass makes: the difference is the loop's own overhead (poll, key table, wrap
// tests, fault checks).
#include <benchmark/benchmark.h>

#include "flight/program.h"
#include "platform/paced_platform.h"
#include "screen/blocks.h"
#include "support/test_support.h"

namespace {

using namespace tavro;

struct Started {
  Started() { buildFramesAndTitle(h.screen, buildMacroTexts(), frames); }
  testing::HeadlessScreen h;
  FrameSet frames;
};

void BM_flightPassHovering(benchmark::State& state) {
  Started s;
  FlightState flight;
  const Frames frames = s.frames.frames();
  for (auto _ : state) {
    flightPass(s.h.screen, flight, frames);
    benchmark::DoNotOptimize(flight);
  }
  state.counters["passes/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_flightPassHovering);

void BM_twoBarePlacements(benchmark::State& state) {
  Started s;
  constexpr int kCopyInverted = static_cast<int>(BlockAction::copyInverted);
  for (auto _ : state) {
    s.h.screen.placeBlock(30, 60, s.frames.levelFrameA, kCopyInverted);
    s.h.screen.placeBlock(30, 60, s.frames.levelFrameB, kCopyInverted);
    benchmark::DoNotOptimize(s.h.screen.surface().pixels.data());
  }
}
BENCHMARK(BM_twoBarePlacements);

// The same passes on the paced platform of the live backends, unpaced (TAVRO_SPEED=max), with a
// backend that shows nothing and reads no input: the paced platform's own share of a pass, set
// beside the headless one's above.
class ShowingNothing final : public PacedPlatform {
 public:
  ShowingNothing() : PacedPlatform(testing::pcGlyphs(), PaceSetting{std::nullopt}) {}

 private:
  void takeDisplay() override {}
  void giveDisplayBack() override {}
  void showPicture(const VideoState&) override {}
  void showText(std::string_view) override {}
  void readInput() override {}
};

void BM_flightPassUnpacedDisplay(benchmark::State& state) {
  ShowingNothing platform;
  Screen screen(platform);
  FrameSet frameSet;
  buildFramesAndTitle(screen, buildMacroTexts(), frameSet);
  FlightState flight;
  const Frames frames = frameSet.frames();
  for (auto _ : state) {
    flightPass(screen, flight, frames);
    benchmark::DoNotOptimize(flight);
  }
  state.counters["passes/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_flightPassUnpacedDisplay);

}  // namespace
