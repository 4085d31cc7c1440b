// tavro-site-icons FOLDER: the page's icons (icon-192.png, icon-512.png), made from the title
// picture as the program shows it at its first poll: the 320 x 200 picture across the square,
// scaled nearest, centred on black. The web app's manifest names them.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "flight/program.h"
#include "platform/frame.h"
#include "platform/glyphs.h"
#include "platform/headless/headless_platform.h"

namespace {

using namespace tavro;

bool writeIcon(const Frame& title, int size, const std::string& file) {
  const int height = size * title.height / title.width;
  const int top = (size - height) / 2;
  std::vector<uint8_t> rgb(static_cast<std::size_t>(size * size * 3), 0);
  for (int y = top; y < top + height; ++y) {
    for (int x = 0; x < size; ++x) {
      const uint32_t colour =
          title.rgb[title.at(x * title.width / size, (y - top) * title.height / height)];
      const std::array<uint8_t, 3> bytes = rgbBytes(colour);
      std::copy(bytes.begin(), bytes.end(),
                rgb.begin() + static_cast<std::ptrdiff_t>((y * size + x) * 3));
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), size * 3, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: tavro-site-icons FOLDER\n", stderr);
    return 2;
  }
  const std::optional<GlyphSet> glyphs = loadPcGlyphsOrSay("tavro-site-icons");
  if (!glyphs) return 1;
  HeadlessPlatform::Options run;
  run.passLimit = 1;
  HeadlessPlatform platform(*glyphs, std::move(run));
  try {
    runProgram(platform);
  } catch (const HeadlessEnd&) {
    // inside its first poll, the title shown
  }
  const VideoState* title = platform.lastPictureOfRun();
  if (title == nullptr || !isGraphicsMode(*title)) {
    std::fputs("tavro-site-icons: the program showed no title picture\n", stderr);
    return 1;
  }
  FrameMaker frames;
  const Frame& frame = frames.take(*title);
  for (const int size : {192, 512}) {
    const std::string file = std::string(argv[1]) + "/icon-" + std::to_string(size) + ".png";
    if (!writeIcon(frame, size, file)) {
      std::fprintf(stderr, "tavro-site-icons: cannot write '%s'\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
