#include "tools/picture_files.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace tavro {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::vector<uint8_t> pixelIndices(const VideoState& surface) {
  std::vector<uint8_t> out(static_cast<size_t>(kScreenWidth * kScreenHeight));
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      out[static_cast<size_t>(y * kScreenWidth + x)] = pixelAt(surface, x, y);
    }
  }
  return out;
}

bool writePictureDump(const VideoState& surface, const std::string& path) {
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) return false;
  const std::vector<uint8_t> indices = pixelIndices(surface);
  std::fprintf(f.get(), "P5\n%d %d\n3\n", kScreenWidth, kScreenHeight);
  const bool wrote = std::fwrite(indices.data(), 1, indices.size(), f.get()) == indices.size();
  return std::fclose(f.release()) == 0 && wrote;
}

bool writePicturePng(const VideoState& surface, const std::string& path) {
  const std::array<uint8_t, 4> colours = shownColours(surface);
  const std::vector<uint8_t> indices = pixelIndices(surface);
  std::vector<uint8_t> rgb(indices.size() * 3);
  for (size_t i = 0; i < indices.size(); ++i) {
    const uint32_t c = kColourRgb[colours[indices[i]]];
    rgb[3 * i] = static_cast<uint8_t>(c >> 16);
    rgb[3 * i + 1] = static_cast<uint8_t>(c >> 8);
    rgb[3 * i + 2] = static_cast<uint8_t>(c);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

}  // namespace tavro
