// frames-dump FILE: builds the four helicopter frames as the program's start-up does, on the
// headless platform, and writes them to FILE: one line with the mantissa bits of this build's
// long double, then the four frames' 604 bytes each. The native build writes the reference that
// the WebAssembly build's frames are checked against.
#include <cstdio>
#include <limits>

#include "flight/program.h"
#include "support/test_support.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: frames-dump FILE\n", stderr);
    return 2;
  }
  tavro::testing::HeadlessScreen h;
  tavro::FrameSet frames;
  tavro::buildFramesAndTitle(h.screen, tavro::buildMacroTexts(), frames);
  FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr) return 2;
  std::fprintf(f, "%d\n", std::numeric_limits<long double>::digits);
  for (const tavro::FrameStorage* frame :
       {&frames.levelFrameA, &frames.levelFrameB, &frames.tiltedFrameA, &frames.tiltedFrameB}) {
    std::fwrite(frame->data(), 1, frame->size(), f);
  }
  return std::fclose(f) == 0 ? 0 : 2;
}
