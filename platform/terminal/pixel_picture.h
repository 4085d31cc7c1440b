// The picture drawn in pixels, kitty or sixel: the whole picture after a new layout, then only
// what changed, each time wrapped in synchronized output where the terminal has it, so that it
// never shows half an update.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/frame.h"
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

  // What makes the terminal show the frame: all of it the first time or when the frame is whole,
  // else the rectangle that changed (sixel: on whole cells); empty when nothing did. Kitty
  // without frame edits gets the whole picture again.
  std::string update(const Frame& frame);

  // What removes the picture and frees the terminal's copy (kitty); empty for sixel, whose
  // pixels a cleared screen takes away.
  std::string remove() const;

 private:
  std::string whole();
  std::string part(const PixelRect& changed);
  std::string sixelAt(int cellColumn, int cellRow, int left, int top, int right, int bottom);

  TerminalGraphics graphics_;
  PixelLayout layout_;
  const Frame* frame_ = nullptr;  // during update
  int width_ = 0;                 // of the picture last sent
  std::vector<uint32_t> rgb_;     // its colours
  bool sent_ = false;
  std::vector<int> sourceX_;  // sixel: the picture's pixel under each shown pixel
  std::vector<int> sourceY_;
  std::vector<uint8_t> scaled_;
};

}  // namespace tavro
