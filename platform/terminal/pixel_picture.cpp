/*
 * Turns frames into the bytes that bring the terminal's picture up to date. update decides between
 * whole and part, and both end in a kitty command or, through sixelAt, a scaled sixel image behind
 * a cursor move. The scaling maps, the width and sent_ carry over from one update to the next, so
 * frames must be passed in order and the returned strings written in the same order. A new
 * terminal size needs a new object, as the layout is fixed on construction.
 */
#include "platform/terminal/pixel_picture.h"

#include <algorithm>

#include "platform/nearest_scaling.h"
#include "platform/terminal/kitty_picture.h"
#include "platform/terminal/sixel_picture.h"

namespace tavro {
namespace {

std::string cursorTo(int column, int row) {
  // The terminal counts rows and columns from 1, the layout from 0.
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

PixelPicture::PixelPicture(const TerminalGraphics& graphics, int columns, int rows)
    : graphics_(graphics), layout_(layoutPixels(columns, rows, graphics)) {}

std::string PixelPicture::update(const Frame& frame) {
  if (!layout_.shown()) return std::string();
  // A changed width makes the scaling maps stale and moves every pixel, so the changed rectangle
  // alone is not enough.
  const bool all = !sent_ || frame.whole || frame.width != width_;
  if (!all && frame.unchanged()) return std::string();
  // Borrowed for the helpers and cleared below; the frame need not outlive the call.
  frame_ = &frame;
  width_ = frame.width;
  rgb_.assign(frame.rgb.begin(), frame.rgb.begin() + frame.colourCount);
  if (all || (graphics_.protocol == GraphicsProtocol::kitty && !graphics_.kittyFrameEdits)) {
    sourceX_ = nearestSources(frame.width, layout_.width);
    sourceY_ = nearestSources(frame.height, layout_.height);
  }
  std::string body = all ? whole() : part(frame.changed);
  sent_ = true;
  frame_ = nullptr;
  if (body.empty() || !graphics_.synchronizedOutput) return body;
  return "\x1b[?2026h" + body + "\x1b[?2026l";
}

std::string PixelPicture::remove() const {
  if (graphics_.protocol == GraphicsProtocol::kitty && sent_) return kittyDelete();
  return std::string();
}

std::string PixelPicture::whole() {
  if (graphics_.protocol == GraphicsProtocol::kitty) {
    // An earlier picture has the same id, so it is deleted before the new one is placed.
    std::string out = sent_ ? kittyDelete() : std::string();
    out += cursorTo(layout_.column, layout_.row);
    out += kittyPlace(indexedPng(frame_->indices, width_, frame_->height, width_, rgb_),
                      layout_.columns, layout_.rows);
    return out;
  }
  return sixelAt(layout_.column, layout_.row, 0, 0, layout_.width, layout_.height);
}

std::string PixelPicture::part(const PixelRect& changed) {
  if (graphics_.protocol == GraphicsProtocol::kitty) {
    if (!graphics_.kittyFrameEdits) return whole();
    const int w = changed.right - changed.left;
    const int h = changed.bottom - changed.top;
    // Points at the rectangle's first pixel; the stride stays the full picture's width, so no copy
    // is needed.
    const uint8_t* first = frame_->indices + changed.top * width_ + changed.left;
    return kittyFrameEdit(indexedPng(first, w, h, width_, rgb_), changed.left, changed.top);
  }
  // The shown pixels whose source lies in the change, widened to whole cells.
  const auto firstShown = [](const std::vector<int>& sources, int from) {
    // The maps must ascend for the binary search. If each picture pixel is shown twice, a change
    // from 13 to 14 covers shown pixels 26 up to 28.
    return static_cast<int>(std::lower_bound(sources.begin(), sources.end(), from) -
                            sources.begin());
  };
  const int cw = graphics_.cellWidth;
  const int ch = graphics_.cellHeight;
  // The cursor can only stand on cells, so a sixel image must begin on one. With cells 10 wide, 26
  // to 28 widens to 20 to 30.
  const int left = firstShown(sourceX_, changed.left) / cw * cw;
  const int top = firstShown(sourceY_, changed.top) / ch * ch;
  const int right =
      std::min(layout_.width, (firstShown(sourceX_, changed.right) + cw - 1) / cw * cw);
  const int bottom =
      std::min(layout_.height, (firstShown(sourceY_, changed.bottom) + ch - 1) / ch * ch);
  // A picture shown smaller than its source may show none of the changed pixels.
  if (right <= left || bottom <= top) return std::string();
  return sixelAt(layout_.column + left / cw, layout_.row + top / ch, left, top, right, bottom);
}

std::string PixelPicture::sixelAt(int cellColumn, int cellRow, int left, int top, int right,
                                  int bottom) {
  const int w = right - left;
  const int h = bottom - top;
  scaled_.resize(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y) {
    // Both maps are indexed by the position in the whole shown picture, hence the added top and
    // left.
    const uint8_t* source = frame_->indices + sourceY_[static_cast<std::size_t>(top + y)] * width_;
    uint8_t* out = scaled_.data() + static_cast<std::ptrdiff_t>(y) * w;
    for (int x = 0; x < w; ++x) out[x] = source[sourceX_[static_cast<std::size_t>(left + x)]];
  }
  const std::string image = sixelImage(scaled_.data(), w, h, rgb_);
  if (image.empty()) return image;
  return cursorTo(cellColumn, cellRow) + image;
}

}  // namespace tavro
