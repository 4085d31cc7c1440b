// The window's surface presenter drawing the picture into a window of SDL's dummy video driver (no
// display needed): the whole picture each frame at the window's common sizes, and a new drawing
// area every frame, which lays the scaling out again before it draws.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/window/window_presenter.h"

namespace {

using namespace tavro;

// A 320 x 200 picture with something in every part of it, in the four CGA colours.
std::vector<uint8_t> testIndices() {
  std::vector<uint8_t> indices(320 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) indices[static_cast<std::size_t>(y * 320 + x)] = (x / 3 + y) % 4;
  }
  return indices;
}

Frame wholeFrame(const std::vector<uint8_t>& indices) {
  Frame f;
  f.width = 320;
  f.height = 200;
  f.indices = indices.data();
  f.rgb = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
  f.whole = true;
  f.changedRows = {{0, 200}};
  f.changed = {0, 0, 320, 200};
  return f;
}

// A window of `width` x `height` on the dummy driver and its surface presenter.
struct DummyWindow {
  DummyWindow(int width, int height) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    window = SDL_CreateWindow("bench", 0, 0, width, height, 0);
    if (window != nullptr) presenter = makeSurfacePresenter(window, PictureScale::fit);
  }
  ~DummyWindow() {
    presenter.reset();
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SDL_Window* window = nullptr;
  std::unique_ptr<WindowPresenter> presenter;
};

void BM_windowWholePicture(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  DummyWindow w(width, height);
  if (!w.presenter) {
    state.SkipWithError("no surface presenter on the dummy driver");
    return;
  }
  const std::vector<uint8_t> indices = testIndices();
  const Frame picture = wholeFrame(indices);
  for (auto _ : state) benchmark::DoNotOptimize(w.presenter->show(picture, width, height));
}
BENCHMARK(BM_windowWholePicture)
    ->ArgNames({"width", "height"})
    ->Args({1280, 960})
    ->Args({1920, 1080});

void BM_windowNewDrawingArea(benchmark::State& state) {
  DummyWindow w(1920, 1080);
  if (!w.presenter) {
    state.SkipWithError("no surface presenter on the dummy driver");
    return;
  }
  const std::vector<uint8_t> indices = testIndices();
  const Frame picture = wholeFrame(indices);
  int width = 1440;
  for (auto _ : state) {
    width = width == 1440 ? 1441 : 1440;  // a different area: the scaling is laid out again
    benchmark::DoNotOptimize(w.presenter->show(picture, width, 1080));
  }
}
BENCHMARK(BM_windowNewDrawingArea);

}  // namespace
