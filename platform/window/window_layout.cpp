/*
 * Works out in whole pixels where a picture goes in a drawing area, and how large a new window
 * starts. For the integer scale, placePicture tries whole multiples first and turns to the aspect
 * fit when that gives a rectangle of zero width, the sign that nothing fits. Nothing is kept
 * between calls, so their order does not matter.
 */
#include "platform/window/window_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "pc/picture.h"

namespace tavro {

PictureRect letterboxPicture(int width, int height) {
  PictureRect r;
  if (width <= 0 || height <= 0) return r;
  // Cross-multiplied to compare the shapes without rounding: 1280 x 1000 gives 3840 <= 4000, so
  // the width limits and the height becomes 960.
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

PictureRect integerPicture(int width, int height, int sourceWidth, int sourceHeight) {
  if (sourceWidth <= 0 || sourceHeight <= 0) return {};
  const int across = std::max(width, 0) / sourceWidth;
  const int down = std::max(height, 0) / sourceHeight;
  // The smaller count is fixed here, so at most one of the two loops below runs.
  const int level = std::min(across, down);
  if (level == 0) return {};
  // How far a picture's shape is from 4:3, the same either way.
  const auto offShape = [&](int a, int b) {
    return std::abs(std::log(static_cast<double>(sourceWidth) * a * kDisplayAspectHeight /
                             (static_cast<double>(sourceHeight) * b * kDisplayAspectWidth)));
  };
  int bestA = level;
  int bestB = level;
  const auto consider = [&](int a, int b) {
    // Strictly less, so a tie keeps the earlier pair. For 320 x 200 in 1280 x 1000, 4 x 5 (ratio
    // 0.96) beats 4 x 4 (1.2).
    if (offShape(a, b) < offShape(bestA, bestB)) {
      bestA = a;
      bestB = b;
    }
  };
  for (int a = level + 1; a <= across; ++a) consider(a, level);
  for (int b = level + 1; b <= down; ++b) consider(level, b);
  PictureRect r{0, 0, sourceWidth * bestA, sourceHeight * bestB};
  r.x = (width - r.width) / 2;
  r.y = (height - r.height) / 2;
  return r;
}

PictureRect placePicture(PictureScale scale, int width, int height, int sourceWidth,
                         int sourceHeight) {
  if (scale == PictureScale::integer) {
    const PictureRect r = integerPicture(width, height, sourceWidth, sourceHeight);
    if (r.width > 0) return r;
  }
  return letterboxPicture(width, height);
}

namespace {

// The picture at its display shape: 320 across, 240 down.
constexpr int kFirstWidth = kScreenWidth;
constexpr int kFirstHeight = kScreenWidth * kDisplayAspectHeight / kDisplayAspectWidth;

}  // namespace

PictureRect firstWindowSize(int desktopWidth, int desktopHeight) {
  // Divisions round down: 1920 x 1080 gives min(5, 4), so 1280 x 960.
  const int scale = std::max(
      1, std::min(desktopWidth * 9 / 10 / kFirstWidth, desktopHeight * 9 / 10 / kFirstHeight));
  return {0, 0, kFirstWidth * scale, kFirstHeight * scale};
}

}  // namespace tavro
