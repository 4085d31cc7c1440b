// The picture drawn in pixels, kitty or sixel: the whole picture after a new layout, then only
// what changed, each time wrapped in synchronized output where the terminal has it, so that it
// never shows half an update.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/video_state.h"
#include "platform/terminal/pixel_layout.h"
#include "platform/terminal/terminal_capabilities.h"

namespace tavro {

// Black everywhere, the attributes reset: the margins around the picture.
inline constexpr std::string_view kBlackScreen = "\x1b[0m\x1b[48;5;16m\x1b[2J\x1b[0m";

class PixelPicture {
 public:
  PixelPicture() = default;
  // `graphics.protocol` is kitty or sixel.
  PixelPicture(const TerminalGraphics& graphics, int columns, int rows);

  const PixelLayout& layout() const { return layout_; }
  const TerminalGraphics& graphics() const { return graphics_; }

  // What makes the terminal show the surface's picture (a graphics mode): all of it the first
  // time, else the rectangle that changed (sixel: on whole cells); empty when nothing did.
  // Kitty without frame edits gets the whole picture again.
  std::string update(const VideoState& s);

  // What removes the picture and frees the terminal's copy (kitty); empty for sixel, whose
  // pixels a cleared screen takes away.
  std::string remove() const;

 private:
  std::string whole(const std::vector<uint32_t>& rgb);
  std::string part(const PixelRect& changed, const std::vector<uint32_t>& rgb);
  std::string sixelAt(int cellColumn, int cellRow, int left, int top, int right, int bottom,
                      const std::vector<uint32_t>& rgb);

  TerminalGraphics graphics_;
  PixelLayout layout_;
  std::vector<uint8_t> shown_;  // the indices last sent, as wide as the picture
  int width_ = 0;               // of the picture last sent
  std::vector<uint32_t> rgb_;   // its colours
  bool sent_ = false;
  std::vector<int> sourceX_;  // sixel: the picture's pixel under each shown pixel
  std::vector<int> sourceY_;
  std::vector<uint8_t> scaled_;
};

}  // namespace tavro
