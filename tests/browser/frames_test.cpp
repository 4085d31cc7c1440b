// The four frames that the start-up builds in WebAssembly are the native build's, byte for byte,
// although extended precision is another there (long double has 113 mantissa bits, not 64): the
// drawing-macro turn and the line clip land on the same pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <vector>

#include "flight/program.h"
#include "support/test_support.h"

namespace tavro {
namespace {

TEST(NativeFrames, WebAssemblyBuildsTheNativeFramesByteForByte) {
  FILE* f = std::fopen(TAVRO_NATIVE_FRAMES, "rb");
  ASSERT_NE(f, nullptr) << "no native frames at " << TAVRO_NATIVE_FRAMES;
  int nativeDigits = 0;
  ASSERT_EQ(std::fscanf(f, "%d\n", &nativeDigits), 1);
  std::vector<uint8_t> native(4 * kFrameStorageBytes);
  ASSERT_EQ(std::fread(native.data(), 1, native.size(), f), native.size());
  std::fclose(f);

  EXPECT_NE(std::numeric_limits<long double>::digits, nativeDigits)
      << "both builds have the same extended precision: this test proves nothing here";

  testing::HeadlessScreen h;
  FrameSet frames;
  buildFramesAndTitle(h.screen, buildMacroTexts(), frames);
  const FrameStorage* ours[] = {&frames.levelFrameA, &frames.levelFrameB, &frames.tiltedFrameA,
                                &frames.tiltedFrameB};
  const char* names[] = {"levelFrameA", "levelFrameB", "tiltedFrameA", "tiltedFrameB"};
  for (int i = 0; i < 4; ++i) {
    const std::vector<uint8_t> expected(native.begin() + i * kFrameStorageBytes,
                                        native.begin() + (i + 1) * kFrameStorageBytes);
    const std::vector<uint8_t> got(ours[i]->begin(), ours[i]->end());
    EXPECT_EQ(got, expected) << names[i];
  }
}

}  // namespace
}  // namespace tavro
