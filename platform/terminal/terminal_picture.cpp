#include "platform/terminal/terminal_picture.h"

#include <algorithm>

namespace tavro {

PictureLayout layoutPicture(int columns, int rows, bool halfBlocks) {
  PictureLayout l;
  l.columns = std::max(columns, 0);
  l.rows = std::max(rows, 0);
  l.symbols = halfBlocks ? CellSymbols::halfBlocks : CellSymbols::blanks;
  if (l.columns >= kScreenWidth && 2 * l.rows >= kScreenHeight) {
    l.width = kScreenWidth;
    l.height = kScreenHeight;
  } else {
    // The larger of the two reductions that fit, in whole pixels; the height kept even so that
    // every cell has both its pixels.
    const long across = static_cast<long>(l.columns) * kScreenHeight;
    const long down = 2L * l.rows * kScreenWidth;
    if (across <= down) {
      l.width = l.columns;
      l.height = static_cast<int>(across / kScreenWidth);
    } else {
      l.height = 2 * l.rows;
      l.width = static_cast<int>(down / kScreenHeight);
    }
    l.height -= l.height % 2;
    if (l.width == 0 || l.height == 0) l.width = l.height = 0;
  }
  l.left = (l.columns - l.width) / 2;
  l.top = (l.rows - l.cellRows()) / 2;
  return l;
}

PictureLayout layoutCells(int columns, int rows, CellSymbols symbols, int cellWidth,
                          int cellHeight) {
  PictureLayout l;
  l.columns = std::max(columns, 0);
  l.rows = std::max(rows, 0);
  l.symbols = symbols;
  const bool known = cellWidth > 0 && cellHeight > 0;
  const long cw = known ? cellWidth : 1;
  const long ch = known ? cellHeight : 2;
  // Width : height = 4 : 3 in pixels of the terminal, to the nearest cell.
  const auto nearest = [](long n, long d) { return static_cast<int>((2 * n + d) / (2 * d)); };
  int across = nearest(4L * ch * l.rows, 3L * cw);
  int down = l.rows;
  if (across > l.columns) {
    across = l.columns;
    down = std::min(nearest(3L * cw * l.columns, 4L * ch), l.rows);
  }
  if (across <= 0 || down <= 0) across = down = 0;
  l.width = across;
  l.height = 2 * down;
  l.textAsCharacters = across == kPictureTextColumns && down >= kPictureTextRows;
  l.left = (l.columns - l.width) / 2;
  l.top = (l.rows - l.cellRows()) / 2;
  return l;
}

void PictureRenderer::BlockRect::add(int bx, int by) {
  if (empty()) {
    *this = {bx, by, bx + 1, by + 1};
    return;
  }
  left = std::min(left, bx);
  top = std::min(top, by);
  right = std::max(right, bx + 1);
  bottom = std::max(bottom, by + 1);
}

void PictureRenderer::countBlocks(const Frame& f, int by, int bxFirst, int bxEnd,
                                  BlockRect& moved) {
  const int y0 = blockTop_[static_cast<size_t>(by)];
  const int y1 = blockBottom_[static_cast<size_t>(by)];
  for (int bx = bxFirst; bx < bxEnd; ++bx) {
    const int x0 = blockLeft_[static_cast<size_t>(bx)];
    const int x1 = blockRight_[static_cast<size_t>(bx)];
    Counts c{};
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) ++c[f.at(x, y)];
    }
    Counts& kept = counts_[static_cast<size_t>(by * blocksAcross_ + bx)];
    if (kept == c) continue;
    kept = c;
    moved.add(bx, by);
  }
}

// Each block's pixels, once a layout: blocks [k * size / n, (k + 1) * size / n), at least one
// pixel (blocks narrower than a pixel share it).
void PictureRenderer::placeBlocks() {
  const auto place = [](std::vector<int>& first, std::vector<int>& end, int n, int size) {
    first.resize(static_cast<size_t>(n));
    end.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      const int start = k * size / n;
      first[static_cast<size_t>(k)] = start;
      end[static_cast<size_t>(k)] = std::max((k + 1) * size / n, start + 1);
    }
  };
  place(blockLeft_, blockRight_, blocksAcross_, frameWidth_);
  place(blockTop_, blockBottom_, blocksDown_, kScreenHeight);
  // Blocks only grow from left to right and from top to bottom, so each is found by halving.
  const auto look = [](std::vector<int>& after, std::vector<int>& from,
                       const std::vector<int>& first, const std::vector<int>& end, int size) {
    after.resize(static_cast<size_t>(size) + 1);
    from.resize(static_cast<size_t>(size) + 1);
    for (int at = 0; at <= size; ++at) {
      after[static_cast<size_t>(at)] =
          static_cast<int>(std::upper_bound(end.begin(), end.end(), at) - end.begin());
      from[static_cast<size_t>(at)] =
          static_cast<int>(std::lower_bound(first.begin(), first.end(), at) - first.begin());
    }
  };
  look(columnsAfter_, columnsFrom_, blockLeft_, blockRight_, frameWidth_);
  look(rowsAfter_, rowsFrom_, blockTop_, blockBottom_, kScreenHeight);
}

// The pixels of a line one pixel wide across block (bx, by): the shorter of its sides.
int PictureRenderer::strokeLeast(int bx, int by) const {
  return std::min(blockRight_[static_cast<size_t>(bx)] - blockLeft_[static_cast<size_t>(bx)],
                  blockBottom_[static_cast<size_t>(by)] - blockTop_[static_cast<size_t>(by)]);
}

uint8_t PictureRenderer::blockColour(int bx, int by) const {
  const Counts& own = counts_[static_cast<size_t>(by * blocksAcross_ + bx)];
  int present = 0;
  uint8_t only = 0;
  for (uint8_t i = 0; i < 4; ++i) {
    if (own[i] != 0) {
      ++present;
      only = i;
    }
  }
  if (present == 1) return only;
  // Several colours: the one rarest in the 3 x 3 blocks around, then the one rarest in the block.
  Counts around{};
  for (int y = std::max(by - 1, 0); y <= std::min(by + 1, blocksDown_ - 1); ++y) {
    for (int x = std::max(bx - 1, 0); x <= std::min(bx + 1, blocksAcross_ - 1); ++x) {
      const Counts& c = counts_[static_cast<size_t>(y * blocksAcross_ + x)];
      for (size_t i = 0; i < 4; ++i) around[i] = static_cast<uint16_t>(around[i] + c[i]);
    }
  }
  uint8_t best = 0;
  bool found = false;
  for (uint8_t i = 0; i < 4; ++i) {
    if (own[i] == 0) continue;
    if (!found || around[i] < around[best] || (around[i] == around[best] && own[i] < own[best])) {
      best = i;
      found = true;
    }
  }
  if (split_.across > 1 && own[best] < strokeLeast(bx, by)) {
    // Too few pixels for a line across the block: a dot or a corner of a stroke that the
    // sub-pixels beside show. The finer splits take the block's own majority there, or the
    // strokes of the text would swell into blots.
    uint8_t most = 0;
    for (uint8_t i = 1; i < 4; ++i) {
      if (own[i] > own[most]) most = i;
    }
    return most;
  }
  return best;
}

void PictureRenderer::placeOnTextGrid(const Frame& f) {
  showsText_ =
      layout_.textAsCharacters && !glyphs_.empty() && f.colourCount == 4 && f.width == kScreenWidth;
  textColumnOf_.clear();
  textRowOf_.clear();
  if (!showsText_) return;
  std::vector<int> starts;
  for (int x = 0; x < layout_.width; ++x) starts.push_back(x * kScreenWidth / layout_.width);
  textColumnOf_ = tavro::placeOnTextGrid(starts, kScreenWidth);
  starts.clear();
  for (int r = 0; r < layout_.cellRows(); ++r) {
    starts.push_back(split_.down * r * kScreenHeight / blocksDown_);
  }
  textRowOf_ = tavro::placeOnTextGrid(starts, kScreenHeight);
}

// A terminal cell shows text where every text cell it covers has terminal cells of its own: the
// character where a glyph's cell begins and paper over the rest of the glyph's cell; paper too
// where a blank cell begins, when the cell covers nothing but blanks and glyphs (their pixels are
// shown by their characters). The plain picture everywhere else.
void PictureRenderer::showText(int r, PictureCell* row, CellSpan span) const {
  const TextGridPlace down = textRowOf_[static_cast<size_t>(r)];
  if (!down.owned) return;
  const auto textAt = [&](int i, int j) -> const TextCell& {
    return text_[static_cast<size_t>(j * kPictureTextColumns + i)];
  };
  for (int x = span.first; x < span.end; ++x) {
    const TextGridPlace across = textColumnOf_[static_cast<size_t>(x)];
    if (!across.owned) continue;
    const TextCell& own = textAt(across.index, down.index);
    if (own.glyph()) {
      row[x] = down.first && across.first ? PictureCell{own.ink, 0, kCodePage437[own.code]}
                                          : PictureCell{};
      continue;
    }
    if (!own.blank) continue;
    bool paper = true;
    for (int j = down.index; j <= down.last && paper; ++j) {
      for (int i = across.index; i <= across.last && paper; ++i) {
        const TextCell& t = textAt(i, j);
        paper = t.blank || t.glyph();
      }
    }
    if (paper) row[x] = PictureCell{};
  }
}

bool PictureRenderer::render(const Frame& f, const PictureLayout& layout,
                             std::vector<PictureCell>& cells) {
  const std::size_t cellCount =
      static_cast<size_t>(layout.width) * static_cast<size_t>(layout.cellRows());
  const bool all = layout != layout_ || cells.size() != cellCount || f.whole;
  layout_ = layout;
  cells.resize(cellCount);
  redone_.assign(static_cast<size_t>(layout.cellRows()), CellSpan{});
  if (layout.width == 0) return false;
  if (!all && f.unchanged()) return false;

  ChangedRows changed{};
  const PixelRect area = all ? PixelRect{0, 0, f.width, f.height} : f.changed;
  if (all) {
    changed.fill(true);
  } else {
    for (const RowSpan& span : f.changedRows) {
      std::fill(changed.begin() + span.first, changed.begin() + span.end, true);
    }
  }
  const bool fullSize = layout.halfBlocks() && layout.width == kScreenWidth &&
                        layout.height == kScreenHeight && f.width == kScreenWidth;
  if (all) worked_.resize(static_cast<size_t>(layout.width));
  const bool cellChanged = fullSize ? renderFullSize(f, changed, area, all, cells)
                                    : renderReduced(f, changed, area, all, cells);
  return cellChanged || all;
}

// Only the cells that differ count as redone, so that a change of pixels that leaves the cells as
// they were redoes none.
template <typename CellAt>
bool PictureRenderer::takeChanged(int r, CellSpan span, std::vector<PictureCell>& cells, bool all,
                                  CellAt cellAt) {
  PictureCell* row = &cells[static_cast<size_t>(r * layout_.width)];
  int first = span.end;
  int end = span.first;
  for (int x = span.first; x < span.end; ++x) {
    const PictureCell cell = cellAt(x);
    if (!all && row[x] == cell) continue;
    row[x] = cell;
    first = std::min(first, x);
    end = x + 1;
  }
  if (end <= first) return false;
  redone_[static_cast<size_t>(r)] = CellSpan{first, end};
  return true;
}

// Every pixel its own: the cell's two pixels as they are.
bool PictureRenderer::renderFullSize(const Frame& f, const ChangedRows& changed,
                                     const PixelRect& area, bool all,
                                     std::vector<PictureCell>& cells) {
  const CellSpan span{area.left, area.right};
  bool any = false;
  for (int r = 0; r < layout_.cellRows(); ++r) {
    const int y = 2 * r;
    if (!changed[static_cast<size_t>(y)] && !changed[static_cast<size_t>(y + 1)]) continue;
    any |= takeChanged(r, span, cells, all, [&](int x) {
      return PictureCell{f.at(x, y), f.at(x, y + 1)};
    });
  }
  return any;
}

// Counts the blocks that changed, then works out the cells that the counts that changed reach (a
// block's colour depends on the blocks around it); a changed text row has all its cells worked
// out. Pixels that moved within their blocks change no count and no cell.
bool PictureRenderer::renderReduced(const Frame& f, const ChangedRows& changed,
                                    const PixelRect& area, bool all,
                                    std::vector<PictureCell>& cells) {
  if (all) {
    split_ = cellSplit(layout_.symbols);
    frameWidth_ = f.width;
    blocksAcross_ = layout_.width * split_.across;
    blocksDown_ = layout_.cellRows() * split_.down;
    counts_.assign(static_cast<size_t>(blocksAcross_) * static_cast<size_t>(blocksDown_), {});
    placeBlocks();
    placeOnTextGrid(f);
  }
  const BlockRect moved = recountBlocks(f, area, all);
  const TextRows textChanged = recogniseChangedText(f, changed);
  // The cells with a block in the moved blocks or beside them.
  CellSpan reached;
  int rowsFirst = 0;
  int rowsEnd = 0;
  if (!moved.empty()) {
    reached = {std::max(moved.left - 1, 0) / split_.across,
               (std::min(moved.right + 1, blocksAcross_) - 1) / split_.across + 1};
    rowsFirst = std::max(moved.top - 1, 0) / split_.down;
    rowsEnd = (std::min(moved.bottom + 1, blocksDown_) - 1) / split_.down + 1;
  }
  bool any = false;
  for (int r = 0; r < layout_.cellRows(); ++r) {
    CellSpan span;
    if (textReaches(r, textChanged)) {
      span = CellSpan{0, layout_.width};
    } else if (r >= rowsFirst && r < rowsEnd) {
      span = reached;
    }
    if (span.empty()) continue;
    if (!showsText_) {
      any |= takeChanged(r, span, cells, all, [&](int x) { return mosaicCell(x, r); });
      continue;
    }
    // The text laid over the row's cells first, then the cells taken.
    for (int x = span.first; x < span.end; ++x) worked_[static_cast<size_t>(x)] = mosaicCell(x, r);
    showText(r, worked_.data(), span);
    any |= takeChanged(r, span, cells, all, [&](int x) { return worked_[static_cast<size_t>(x)]; });
  }
  return any;
}

PictureCell PictureRenderer::mosaicCell(int x, int r) const {
  const int bx = x * split_.across;
  const int by = r * split_.down;
  if (split_.across == 1) {
    const uint8_t upper = blockColour(bx, by);
    return PictureCell{upper, split_.down == 2 ? blockColour(bx, by + 1) : upper};
  }
  std::array<uint8_t, kMostSubPixels> colours{};
  std::array<ColourCounts, kMostSubPixels> counts{};
  int k = 0;
  for (int j = 0; j < split_.down; ++j) {
    for (int i = 0; i < split_.across; ++i, ++k) {
      colours[static_cast<size_t>(k)] = blockColour(bx + i, by + j);
      counts[static_cast<size_t>(k)] =
          counts_[static_cast<size_t>((by + j) * blocksAcross_ + bx + i)];
    }
  }
  const MosaicCell m = chooseCell(colours.data(), counts.data(), k);
  return PictureCell{m.ink, m.paper, 0, m.pattern};
}

PictureRenderer::BlockRect PictureRenderer::recountBlocks(const Frame& f, const PixelRect& area,
                                                          bool all) {
  // The blocks that hold a pixel of the changed rectangle.
  const int bxFirst = columnsAfter_[static_cast<size_t>(area.left)];
  const int bxEnd = columnsFrom_[static_cast<size_t>(area.right)];
  const int byFirst = rowsAfter_[static_cast<size_t>(area.top)];
  const int byEnd = rowsFrom_[static_cast<size_t>(area.bottom)];
  BlockRect moved;
  if (bxEnd <= bxFirst || byEnd <= byFirst) return moved;
  // Only the block rows that hold a changed row: the changed rows' spans walked beside them.
  const std::vector<RowSpan>& rows = f.changedRows;
  std::size_t span = 0;
  for (int by = byFirst; by < byEnd; ++by) {
    if (!all) {
      const int top = blockTop_[static_cast<size_t>(by)];
      while (span < rows.size() && rows[span].end <= top) ++span;
      if (span == rows.size()) break;
      if (rows[span].first >= blockBottom_[static_cast<size_t>(by)]) continue;
    }
    countBlocks(f, by, bxFirst, bxEnd, moved);
  }
  if (all) moved = {0, 0, blocksAcross_, blocksDown_};
  return moved;
}

// The text rows that changed: their cells recognised again, and every cell row of theirs to be
// worked out again, since a cell shown as text may no longer be one.
PictureRenderer::TextRows PictureRenderer::recogniseChangedText(const Frame& f,
                                                                const ChangedRows& changed) {
  TextRows textChanged{};
  if (!showsText_) return textChanged;
  for (int j = 0; j < kPictureTextRows; ++j) {
    const auto first = changed.begin() + j * kGlyphPixels;
    if (std::find(first, first + kGlyphPixels, true) == first + kGlyphPixels) continue;
    textChanged[static_cast<size_t>(j)] = true;
    for (int i = 0; i < kPictureTextColumns; ++i) {
      text_[static_cast<size_t>(j * kPictureTextColumns + i)] = recogniseTextCell(f, glyphs_, i, j);
    }
  }
  return textChanged;
}

bool PictureRenderer::textReaches(int r, const TextRows& textChanged) const {
  if (!showsText_) return false;
  const TextGridPlace down = textRowOf_[static_cast<size_t>(r)];
  for (int j = down.index; j <= down.last; ++j) {
    if (textChanged[static_cast<size_t>(j)]) return true;
  }
  return false;
}

}  // namespace tavro
