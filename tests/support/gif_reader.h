// A GIF as the tests see it: each frame coalesced onto the canvas, as a viewer shows it; or only
// how many images it holds.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavro::testing {

struct GifFrame {
  std::vector<uint32_t> rgb;  // the whole canvas after this frame, 0xRRGGBB
  int delayCs = 0;
};
struct Gif {
  bool read = false;
  int width = 0, height = 0;
  bool loopsForever = false;
  std::vector<GifFrame> frames;
};

inline Gif readGif(const std::string& path) {
  Gif out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return out;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return out;
  }
  out.read = true;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  std::vector<uint32_t> canvas(static_cast<size_t>(out.width * out.height), 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& b = image.ExtensionBlocks[e];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(b.Bytes), 11) == "NETSCAPE2.0") {
        const ExtensionBlock& loop = image.ExtensionBlocks[e + 1];
        out.loopsForever =
            loop.ByteCount == 3 && loop.Bytes[0] == 1 && loop.Bytes[1] == 0 && loop.Bytes[2] == 0;
      }
    }
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    const GifImageDesc& d = image.ImageDesc;
    const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const GifColorType c = map->Colors[image.RasterBits[y * d.Width + x]];
        canvas[static_cast<size_t>((d.Top + y) * out.width + d.Left + x)] =
            static_cast<uint32_t>(c.Red << 16 | c.Green << 8 | c.Blue);
      }
    }
    out.frames.push_back({canvas, control.DelayTime});
  }
  DGifCloseFile(gif, &error);
  return out;
}

// The images the GIF holds, -1 when it does not read: what a recording cut off must still give.
inline int imagesOf(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return -1;
  const int images = DGifSlurp(gif) == GIF_OK ? gif->ImageCount : -1;
  DGifCloseFile(gif, &error);
  return images;
}

// The images written whole so far to a GIF that is still being written (no trailer yet): when a
// recording may be cut off and still leave a GIF.
inline int wholeImagesSoFar(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return 0;
  int images = 0;
  std::vector<GifPixelType> row;
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  bool readable = true;
  while (readable && DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
    if (type == IMAGE_DESC_RECORD_TYPE) {
      readable = DGifGetImageDesc(gif) == GIF_OK;
      row.resize(static_cast<std::size_t>(std::max(gif->Image.Width, 0)));
      for (int y = 0; readable && y < gif->Image.Height; ++y) {
        readable = DGifGetLine(gif, row.data(), gif->Image.Width) == GIF_OK;
      }
      if (readable) ++images;
    } else if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      readable = DGifGetExtension(gif, &code, &block) == GIF_OK;
      while (readable && block != nullptr) readable = DGifGetExtensionNext(gif, &block) == GIF_OK;
    }
  }
  DGifCloseFile(gif, &error);
  return images;
}

}  // namespace tavro::testing
