#include "tools/picture_files.h"

#include <png.h>

#include <cstdio>

#include "platform/output_file.h"

namespace tavro {

std::vector<uint8_t> pixelIndices(const VideoState& surface) {
  std::vector<uint8_t> out(static_cast<size_t>(kScreenWidth * kScreenHeight));
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      out[static_cast<size_t>(y * kScreenWidth + x)] = pixelAt(surface, x, y);
    }
  }
  return out;
}

std::optional<std::string> writePictureDump(const VideoState& surface, const std::string& path) {
  char header[32];
  const int n = std::snprintf(header, sizeof header, "P5\n%d %d\n3\n", kScreenWidth, kScreenHeight);
  std::vector<uint8_t> bytes(header, header + n);
  const std::vector<uint8_t> indices = pixelIndices(surface);
  bytes.insert(bytes.end(), indices.begin(), indices.end());
  return writeWholeFile(path, bytes);
}

std::optional<std::string> writePicturePng(const VideoState& surface, const std::string& path) {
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
  // Encoded in memory first: libpng's own file writer removes the path when a write fails.
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return "the picture cannot be encoded";
  }
  std::vector<uint8_t> png(size);
  const int ok = png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  if (!ok) return "the picture cannot be encoded";
  png.resize(size);
  return writeWholeFile(path, png);
}

}  // namespace tavro
