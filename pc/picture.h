// The picture of the colour graphics adapter and its text screen, in numbers named once.
#pragma once

namespace tavro {

// The 320 x 200 four-colour picture, stored packed: four pixels to a byte, 80 bytes a row.
inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kPixelsPerByte = 4;
inline constexpr int kBytesPerRow = kScreenWidth / kPixelsPerByte;
inline constexpr int kPixelBytes = kBytesPerRow * kScreenHeight;
// The 640 x 200 two-colour picture: the same bytes, eight pixels to a byte.
inline constexpr int kWideScreenWidth = 640;
inline constexpr int kWidePixelsPerByte = kWideScreenWidth / kBytesPerRow;
// Room after the last row, so that word-wide row operations may touch (and write back
// unchanged) a few bytes past the picture.
inline constexpr int kPixelSlack = 16;

// The text screen: 40 or 80 columns of 25 rows. In a graphics mode each character is a cell of
// 8 x 8 pixels, so the four-colour picture holds 40 x 25 of them.
inline constexpr int kTextColumnsMax = 80;
inline constexpr int kTextRowsMax = 25;
inline constexpr int kGlyphPixels = 8;
inline constexpr int kPictureTextColumns = kScreenWidth / kGlyphPixels;
inline constexpr int kPictureTextRows = kScreenHeight / kGlyphPixels;

// The display's shape: 4 wide to 3 high, so that each of the 320 x 200 pixels is 1.2 times as
// tall as wide.
inline constexpr int kDisplayAspectWidth = 4;
inline constexpr int kDisplayAspectHeight = 3;

}  // namespace tavro
