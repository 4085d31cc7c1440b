// Where the picture goes in the window: the 320 x 200 picture at the 4:3 shape of the PC's
// display (each pixel 1.2 times as tall as wide), as large as fits, centred, black around.
#pragma once

#include <vector>

#include "platform/nearest_scaling.h"
#include "platform/picture_settings.h"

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

// The `sourceWidth` x `sourceHeight` picture with every source pixel a whole number of pixels
// across and down: of the pairs that fit, those whose smaller number is the largest, and of
// those the one whose picture is nearest the 4:3 shape (4 x 5 in 1280 x 1000 gives 1280 x 1000);
// centred. Nothing (0 x 0) where not even one pixel a source pixel fits.
PictureRect integerPicture(int width, int height, int sourceWidth, int sourceHeight);

// The picture as `scale` lays it out; where no whole number of pixels fits, the 4:3 fit.
PictureRect placePicture(PictureScale scale, int width, int height, int sourceWidth,
                         int sourceHeight);

// The window's first size: the largest whole multiple of 320 x 240 that leaves a tenth of the
// usable desktop free, at least 320 x 240.
PictureRect firstWindowSize(int desktopWidth, int desktopHeight);

}  // namespace tavro
