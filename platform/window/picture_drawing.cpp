/*
 * Scales a picture of colour indices into a buffer of 32-bit pixels. layOut has to run first,
 * since it builds the row and column tables that the drawing steps index. draw then scales a
 * picture row once and copies the result down with memcpy, or hands over to drawCrtRows, which
 * does the same for the lit lines and the gap of a band.
 */
#include "platform/window/picture_drawing.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace tavro {

bool PictureDrawing::layOut(int width, int height, const Frame& picture) {
  // The area starts out as -1 by -1, which no real size matches, so the first call builds the
  // tables.
  if (width == areaWidth_ && height == areaHeight_ && picture.width == pictureWidth_ &&
      picture.height == pictureHeight_) {
    return false;
  }
  areaWidth_ = width;
  areaHeight_ = height;
  pictureWidth_ = picture.width;
  pictureHeight_ = picture.height;
  rect_ = placePicture(scale_, width, height, picture.width, picture.height);
  sources_ = nearestSources(picture.width, rect_.width);
  columns_ = nearestSpans(picture.width, rect_.width);
  rows_ = nearestSpans(picture.height, rect_.height);
  // A band depends on its height alone, so old ones would still be right; clearing keeps the list
  // that band() searches down to the heights of this layout.
  bands_.clear();
  source_.assign(static_cast<std::size_t>(picture.width), 0);
  spare_.assign(static_cast<std::size_t>(rect_.width), 0);
  return true;
}

std::pair<int, int> PictureDrawing::reach(int left, int right) const {
  if (look_ != PictureLook::crt) return {left, right};
  // A change in columns [10, 12) reaches [9, 13), and the clamps keep the range inside the
  // picture, so that columnAt can look up both ends.
  return {std::max(left - 1, 0), std::min(right + 1, pictureWidth_)};
}

void PictureDrawing::clear(const PixelTarget& target) const {
  const auto rowBytes = static_cast<std::size_t>(target.width) * 4;
  // Black has no colour bits, which leaves just the bits the layout wants set; when those are zero
  // too, a plain memset does.
  const uint32_t black = target.layout.opaque;
  for (int y = 0; y < target.height; ++y) {
    auto* row =
        reinterpret_cast<uint32_t*>(target.start + static_cast<std::ptrdiff_t>(y) * target.pitch);
    if (black == 0) {
      std::memset(row, 0, rowBytes);
    } else {
      std::fill(row, row + target.width, black);
    }
  }
}

const CrtBand& PictureDrawing::band(int rows) {
  for (const auto& [height, b] : bands_) {
    if (height == rows) return b;
  }
  // The reference points into bands_, and adding another height may move the vector's contents, so
  // use it before the next call.
  return bands_.emplace_back(rows, crtBand(rows)).second;
}

// The monitor's look over the rows of `span`: each source row's lit lines and gap drawn once
// (crt_look.h), then copied down its band; the beam softened where a source pixel is at least
// kCrtLeastRows wide.
void PictureDrawing::drawCrtRows(const PixelTarget& target, const Frame& picture, RowSpan span) {
  const bool beam = rect_.width >= kCrtLeastRows * picture.width;
  const auto width = static_cast<std::size_t>(rect_.width);
  const auto at = [&](int row) {
    return target.start + static_cast<std::ptrdiff_t>(row) * target.pitch +
           static_cast<std::ptrdiff_t>(rect_.x) * 4;
  };
  for (int y = span.first; y < span.end; ++y) {
    const int top = rowAt(y);
    const int bottom = rowAt(y + 1);
    // A picture row can cover no drawn row, and a band of height 0 must not reach the division by
    // lit rows in crtBand's callers.
    if (bottom == top) continue;
    const uint8_t* in = picture.indices + static_cast<std::ptrdiff_t>(y) * picture.width;
    for (std::size_t x = 0; x < source_.size(); ++x) source_[x] = picture.rgb[in[x] & 3u];
    const CrtBand& b = band(bottom - top);
    // A band 4 rows tall has 1 gap row: rows 0 to 2 are lit and row 3 is the gap. With no gap,
    // gapTop equals bottom and the second copy loop below does not run.
    const int gapTop = bottom - b.gapRows;
    auto* lit = reinterpret_cast<uint32_t*>(at(top));
    // The gap's row is drawn in place where there is one, else aside.
    uint32_t* gap = gapTop < bottom ? reinterpret_cast<uint32_t*>(at(gapTop)) : spare_.data();
    crtRow(source_, columns_, b, beam, target.layout, {lit, width}, {gap, width});
    for (int row = top + 1; row < gapTop; ++row) std::memcpy(at(row), at(top), width * 4);
    for (int row = gapTop + 1; row < bottom; ++row) std::memcpy(at(row), at(gapTop), width * 4);
  }
}

// Each picture row drawn once, over the drawn columns of [left, right), and copied down over the
// window rows it covers.
void PictureDrawing::draw(const PixelTarget& target, const Frame& picture, RowSpan span, int left,
                          int right) {
  if (look_ == PictureLook::crt) {
    drawCrtRows(target, picture, span);
    return;
  }
  const PixelLayout& l = target.layout;
  std::array<uint32_t, 4> native{};
  for (std::size_t i = 0; i < native.size(); ++i) {
    const auto [r, g, b] = rgbBytes(picture.rgb[i]);
    native[i] = static_cast<uint32_t>(r) << l.red | static_cast<uint32_t>(g) << l.green |
                static_cast<uint32_t>(b) << l.blue | l.opaque;
  }
  // These are picture columns turned into drawn ones; right may equal the picture's width, because
  // the table has an extra entry for the end.
  const int from = columns_[static_cast<std::size_t>(left)];
  const int to = columns_[static_cast<std::size_t>(right)];
  if (to <= from) return;
  const std::size_t bytes = static_cast<std::size_t>(to - from) * 4;
  const auto at = [&](int row) {
    return target.start + static_cast<std::ptrdiff_t>(row) * target.pitch +
           static_cast<std::ptrdiff_t>(rect_.x + from) * 4;
  };
  for (int y = span.first; y < span.end; ++y) {
    const int top = rowAt(y);
    const int bottom = rowAt(y + 1);
    if (bottom == top) continue;
    auto* first = reinterpret_cast<uint32_t*>(at(top));
    const uint8_t* in = picture.indices + static_cast<std::ptrdiff_t>(y) * picture.width;
    // x counts drawn columns from the picture's left edge, as sources_ does, while first already
    // points at column from.
    for (int x = from; x < to; ++x) {
      first[x - from] = native[in[sources_[static_cast<std::size_t>(x)]] & 3u];
    }
    for (int row = top + 1; row < bottom; ++row) std::memcpy(at(row), first, bytes);
  }
}

}  // namespace tavro
