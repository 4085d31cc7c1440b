// A terminal's screen as far as sixel goes, for the tests: the cursor moves (CUP) and the sixel
// images the program sends, each decoded by libsixel and painted at the cursor's cell, in
// colours as 0xRRGGBB.
#pragma once

#include <sixel.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace tavro::testing {

class SixelScreen {
 public:
  SixelScreen(int columns, int rows, int cellWidth, int cellHeight)
      : cellWidth_(cellWidth),
        cellHeight_(cellHeight),
        width_(columns * cellWidth),
        height_(rows * cellHeight),
        pixels_(static_cast<std::size_t>(width_ * height_), 0) {}

  // Reads the output from where the last call stopped; `afterImage` is called after each image
  // is painted. False when an image did not decode.
  bool feed(const std::string& out, const std::function<void()>& afterImage = {}) {
    for (std::size_t i = read_; i < out.size();) {
      if (out.compare(i, 2, "\x1b[") == 0) {
        std::size_t end = i + 2;
        while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) ++end;
        if (end >= out.size()) break;
        if (out[end] == 'H') moveTo(out.substr(i + 2, end - i - 2));
        i = end + 1;
      } else if (out.compare(i, 2, "\x1bP") == 0) {
        const std::size_t end = out.find("\x1b\\", i);
        if (end == std::string::npos) break;
        const std::string dcs = out.substr(i, end + 2 - i);
        i = end + 2;
        read_ = i;
        if (dcs.find('q') == std::string::npos) continue;
        if (!paint(dcs)) return false;
        ++images_;
        if (afterImage) afterImage();
        continue;
      } else {
        ++i;
      }
      read_ = i;
    }
    return true;
  }

  int images() const { return images_; }
  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }
  // The first cell (0-based) and the size in pixels of the largest image painted.
  int largestLeft = 0, largestTop = 0, largestWidth = 0, largestHeight = 0;

 private:
  void moveTo(const std::string& parameters) {
    const std::size_t semicolon = parameters.find(';');
    row_ = std::atoi(parameters.c_str()) - 1;
    column_ =
        semicolon == std::string::npos ? 0 : std::atoi(parameters.c_str() + semicolon + 1) - 1;
    if (row_ < 0) row_ = 0;
    if (column_ < 0) column_ = 0;
  }

  bool paint(const std::string& dcs) {
    unsigned char* indices = nullptr;
    unsigned char* palette = nullptr;
    int w = 0, h = 0, colours = 0;
    std::string copy = dcs;
    if (SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(copy.data()),
                                      static_cast<int>(copy.size()), &indices, &w, &h, &palette,
                                      &colours, nullptr))) {
      return false;
    }
    const int left = column_ * cellWidth_;
    const int top = row_ * cellHeight_;
    for (int y = 0; y < h && top + y < height_; ++y) {
      for (int x = 0; x < w && left + x < width_; ++x) {
        const unsigned char* c = palette + 3 * indices[y * w + x];
        pixels_[static_cast<std::size_t>((top + y) * width_ + left + x)] =
            (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
      }
    }
    if (w * h > largestWidth * largestHeight) {
      largestLeft = column_;
      largestTop = row_;
      largestWidth = w;
      largestHeight = h;
    }
    std::free(indices);
    std::free(palette);
    return true;
  }

  int cellWidth_, cellHeight_, width_, height_;
  std::vector<uint32_t> pixels_;
  std::size_t read_ = 0;
  int column_ = 0, row_ = 0;
  int images_ = 0;
};

// Each channel of `a` and `b` differs by at most one level: sixel gives colours in percent.
inline bool nearlySame(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
    if (d < -1 || d > 1) return false;
  }
  return true;
}

}  // namespace tavro::testing
