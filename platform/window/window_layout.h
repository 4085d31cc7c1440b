// Where the picture goes in the window: the 320 x 200 picture at the 4:3 shape of the PC's
// display (each pixel 1.2 times as tall as wide), as large as fits, centred, black around.
#pragma once

#include <vector>

#include "platform/nearest_scaling.h"

namespace tavro {

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// In a drawing area of `width` x `height` pixels.
PictureRect letterboxPicture(int width, int height);

// The window's first size: the largest whole multiple of 320 x 240 that leaves a tenth of the
// usable desktop free, at least 320 x 240.
PictureRect firstWindowSize(int desktopWidth, int desktopHeight);

}  // namespace tavro
