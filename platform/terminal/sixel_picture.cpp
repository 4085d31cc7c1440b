/*
 * Encodes indexed pixels as one sixel string with libsixel. A dither object carries the palette
 * and an output object appends to the string through appendSixel; both are released by unref
 * before the return. A failure gives an empty string, never half an image.
 */
#include "platform/terminal/sixel_picture.h"

#include <sixel.h>

namespace tavro {
namespace {

// libsixel calls this as its output fills, so one image may arrive in several pieces.
extern "C" int appendSixel(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
  return 0;
}

}  // namespace

std::string sixelImage(const uint8_t* pixels, int width, int height,
                       const std::vector<uint32_t>& rgb) {
  std::string out;
  sixel_dither_t* dither = nullptr;
  sixel_output_t* output = nullptr;
  if (SIXEL_FAILED(sixel_dither_new(&dither, static_cast<int>(rgb.size()), nullptr))) return out;
  std::vector<unsigned char> palette;
  for (const uint32_t c : rgb) {
    // Three bytes a colour, red first, for as many colours as the dither was created with.
    palette.push_back(static_cast<unsigned char>(c >> 16));
    palette.push_back(static_cast<unsigned char>(c >> 8));
    palette.push_back(static_cast<unsigned char>(c));
  }
  sixel_dither_set_palette(dither, palette.data());
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  if (SIXEL_SUCCEEDED(sixel_output_new(&output, appendSixel, &out, nullptr))) {
    // 7-bit controls, which every terminal reads.
    sixel_output_set_8bit_availability(output, 0);
    if (SIXEL_FAILED(
            sixel_encode(const_cast<unsigned char*>(pixels), width, height, 8, dither, output))) {
      out.clear();
    }
    sixel_output_unref(output);
  }
  sixel_dither_unref(dither);
  return out;
}

}  // namespace tavro
