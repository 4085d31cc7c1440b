#include "platform/window/window_layout.h"

#include <algorithm>
#include <cstddef>

#include "pc/picture.h"

namespace tavro {

PictureRect letterboxPicture(int width, int height) {
  PictureRect r;
  if (width <= 0 || height <= 0) return r;
  if (static_cast<long>(width) * kDisplayAspectHeight <=
      static_cast<long>(height) * kDisplayAspectWidth) {
    r.width = width;
    r.height =
        static_cast<int>(static_cast<long>(width) * kDisplayAspectHeight / kDisplayAspectWidth);
  } else {
    r.height = height;
    r.width =
        static_cast<int>(static_cast<long>(height) * kDisplayAspectWidth / kDisplayAspectHeight);
  }
  r.x = (width - r.width) / 2;
  r.y = (height - r.height) / 2;
  return r;
}

namespace {

// The picture at its display shape: 320 across, 240 down.
constexpr int kFirstWidth = kScreenWidth;
constexpr int kFirstHeight = kScreenWidth * kDisplayAspectHeight / kDisplayAspectWidth;

}  // namespace

PictureRect firstWindowSize(int desktopWidth, int desktopHeight) {
  const int scale = std::max(
      1, std::min(desktopWidth * 9 / 10 / kFirstWidth, desktopHeight * 9 / 10 / kFirstHeight));
  return {0, 0, kFirstWidth * scale, kFirstHeight * scale};
}

}  // namespace tavro
