#include "platform/window/window_layout.h"

#include <algorithm>

namespace tavro {
namespace {

constexpr int kShapeWidth = 4;  // the PC display's shape
constexpr int kShapeHeight = 3;

}  // namespace

PictureRect letterboxPicture(int width, int height) {
  PictureRect r;
  if (width <= 0 || height <= 0) return r;
  if (static_cast<long>(width) * kShapeHeight <= static_cast<long>(height) * kShapeWidth) {
    r.width = width;
    r.height = static_cast<int>(static_cast<long>(width) * kShapeHeight / kShapeWidth);
  } else {
    r.height = height;
    r.width = static_cast<int>(static_cast<long>(height) * kShapeWidth / kShapeHeight);
  }
  r.x = (width - r.width) / 2;
  r.y = (height - r.height) / 2;
  return r;
}

PictureRect firstWindowSize(int desktopWidth, int desktopHeight) {
  const int scale =
      std::max(1, std::min(desktopWidth * 9 / 10 / 320, desktopHeight * 9 / 10 / 240));
  return {0, 0, 320 * scale, 240 * scale};
}

}  // namespace tavro
