// The picture in kitty's graphics protocol: sent once as an indexed PNG placed on whole cells
// (the terminal scales it, nearest neighbour), then frame edits of the changed rectangle only.
// Every command asks for no answer (q=2), so nothing comes back to the key reader.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/pixel_layout.h"

namespace tavro {

// The id of the program's one picture in the terminal.
inline constexpr int kKittyPictureId = 7;

// An indexed PNG of `width` x `height` pixels, each the index (0..colours-1) in `pixels`, row by
// row; `rgb` the colour of each index (0xRRGGBB). Two bits a pixel for up to four colours, one
// for two.
std::string indexedPng(const uint8_t* pixels, int width, int height, int stride,
                       const std::vector<uint32_t>& rgb);

// The command that sends `png` as the program's picture and places it at the cursor over
// `columns` x `rows` cells, the cursor left where it was; split into chunks as kitty requires.
std::string kittyPlace(const std::string& png, int columns, int rows);
// The command that writes `png` over the picture at (x, y) of its pixels.
std::string kittyFrameEdit(const std::string& png, int x, int y);
// The command that removes the picture and frees its data.
std::string kittyDelete();

std::string base64(const std::string& bytes);

}  // namespace tavro
