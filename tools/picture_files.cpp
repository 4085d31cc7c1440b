/*
 * Renders a surface to a frame of colour indices and writes it as a PGM or PNG file. Both writers
 * build the complete file in memory before writeWholeFile gets it. The frame comes from a
 * FrameMaker local to the function that reads it, so it is used up before that function returns.
 */
#include "tools/picture_files.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

#include "platform/frame.h"
#include "platform/output_file.h"

namespace tavro {
namespace {

const Frame& fourColourFrame(const VideoState& surface, FrameMaker& frames) {
  // The files hold 320 x 200 pixels of four colours in every mode.
  VideoState fourColour = surface;
  // The mode is changed in the copy, so the caller's surface keeps its own.
  if (!isFourColourMode(fourColour)) fourColour.adapterMode = adapter::kGraphics320;
  return frames.take(fourColour);
}

}  // namespace

std::vector<uint8_t> pixelIndices(const VideoState& surface) {
  FrameMaker frames;
  const Frame& frame = fourColourFrame(surface, frames);
  return {frame.indices, frame.indices + kScreenWidth * kScreenHeight};
}

std::optional<std::string> writePictureDump(const VideoState& surface, const std::string& path) {
  char header[32];
  // The header is 13 bytes: "P5", "320 200" and "3" with their line feeds. n leaves out the
  // terminating zero, which must not reach the file.
  const int n = std::snprintf(header, sizeof header, "P5\n%d %d\n3\n", kScreenWidth, kScreenHeight);
  std::vector<uint8_t> bytes(header, header + n);
  const std::vector<uint8_t> indices = pixelIndices(surface);
  bytes.insert(bytes.end(), indices.begin(), indices.end());
  return writeWholeFile(path, bytes);
}

std::optional<std::string> writePicturePng(const VideoState& surface, const std::string& path) {
  FrameMaker frames;
  const Frame& frame = fourColourFrame(surface, frames);
  const std::size_t pixels = static_cast<std::size_t>(kScreenWidth * kScreenHeight);
  std::vector<uint8_t> rgb(pixels * 3);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::array<uint8_t, 3> c = rgbBytes(frame.rgb[frame.indices[i]]);
    // Pixel 2 fills bytes 6 to 8.
    std::copy(c.begin(), c.end(), rgb.begin() + static_cast<std::ptrdiff_t>(3 * i));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kScreenWidth;
  image.height = kScreenHeight;
  image.format = PNG_FORMAT_RGB;
  // Encoded in memory first: libpng's own file writer removes the path when a write fails.
  png_alloc_size_t size = 0;
  // With no buffer given, this call only works out the size.
  if (!png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return "the picture cannot be encoded";
  }
  std::vector<uint8_t> png(size);
  // size goes in as the room in png and comes out as the bytes written.
  const int ok = png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr);
  png_image_free(&image);
  if (!ok) return "the picture cannot be encoded";
  png.resize(size);
  return writeWholeFile(path, png);
}

}  // namespace tavro
