// How much of the picture the terminal's cells keep: for each picture dump named on the command
// line (binary PGM, 320 x 200, maxval 3, as tavro-replay --dump writes it), at 80 x 25 and
// 120 x 40 cells, the share of the source pixels whose colour the cells show, each cell decoded
// back to its sub-pixels and those laid over the pixels they stand for; and the same share
// among the pixels not in the background colour (index 0). "before" is the half-block picture
// of the 320 x 200 shape in square pixels; the others keep 4:3 with cells twice as tall as wide.
// Text shown as characters is not counted as pixels: no layout here shows it so.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/terminal/terminal_picture.h"

namespace {

using namespace tavro;

struct Picture {
  std::string name;
  std::vector<uint8_t> indices;
};

bool readDump(const std::string& path, Picture& out) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, most = 0;
  in >> magic >> width >> height >> most;
  in.get();
  if (!in || magic != "P5" || width != kScreenWidth || height != kScreenHeight || most != 3) {
    return false;
  }
  out.indices.assign(std::istreambuf_iterator<char>(in), {});
  return out.indices.size() == static_cast<size_t>(width * height);
}

// The colour the cell shows at sub-pixel (i, j) of its split.
uint8_t shownColour(const PictureCell& c, const PictureLayout& l, int i, int j) {
  const CellSplit split = cellSplit(l.symbols);
  if (split.across == 1) return split.down == 2 && j == 1 ? c.lower : c.upper;
  const int k = j * split.across + i;
  return (c.pattern >> k) & 1u ? c.upper : c.lower;
}

struct Share {
  double all = 0;
  double drawn = 0;  // among the pixels not in index 0
};

Share keptShare(const Picture& p, const PictureLayout& l) {
  Frame f;
  f.width = kScreenWidth;
  f.height = kScreenHeight;
  f.indices = p.indices.data();
  f.changedRows = {{0, kScreenHeight}};
  f.changed = {0, 0, kScreenWidth, kScreenHeight};
  PictureRenderer renderer;
  std::vector<PictureCell> cells;
  renderer.render(f, l, cells);
  const CellSplit split = cellSplit(l.symbols);
  const int across = l.width * split.across;
  const int down = l.cellRows() * split.down;
  // The sub-pixel whose block holds pixel x (or row y): block b begins at b * size / count.
  const auto blockOf = [](int pixel, int count, int size) {
    return ((pixel + 1) * count - 1) / size;
  };
  long kept = 0, drawn = 0, drawnKept = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    const int by = blockOf(y, down, kScreenHeight);
    for (int x = 0; x < kScreenWidth; ++x) {
      const int bx = blockOf(x, across, kScreenWidth);
      const PictureCell& c =
          cells[static_cast<size_t>((by / split.down) * l.width + bx / split.across)];
      const uint8_t source = f.at(x, y);
      const bool same = shownColour(c, l, bx % split.across, by % split.down) == source;
      kept += same;
      if (source != 0) {
        ++drawn;
        drawnKept += same;
      }
    }
  }
  const double pixels = kScreenWidth * kScreenHeight;
  return {100.0 * kept / pixels, drawn > 0 ? 100.0 * drawnKept / drawn : 100.0};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Picture> pictures;
  for (int a = 1; a < argc; ++a) {
    Picture p;
    p.name = argv[a];
    if (p.name.rfind('/') != std::string::npos) p.name = p.name.substr(p.name.rfind('/') + 1);
    if (!readDump(argv[a], p)) {
      std::fprintf(stderr, "cell_shares: %s is no 320 x 200 picture dump\n", argv[a]);
      return 2;
    }
    pictures.push_back(std::move(p));
  }
  if (pictures.empty()) {
    std::fprintf(stderr, "usage: cell_shares DUMP.pgm...\n");
    return 2;
  }
  struct Way {
    const char* name;
    bool before;
    CellSymbols symbols;
  };
  const Way ways[] = {{"before", true, CellSymbols::halfBlocks},
                      {"half blocks", false, CellSymbols::halfBlocks},
                      {"quadrants", false, CellSymbols::quadrants},
                      {"sextants", false, CellSymbols::sextants}};
  std::printf("%-12s %-8s %-12s %6s %6s  %s\n", "picture", "cells", "way", "all %", "drawn%",
              "picture cells");
  for (const Picture& p : pictures) {
    for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{120, 40}}) {
      for (const Way& w : ways) {
        const PictureLayout l =
            w.before ? layoutPicture(columns, rows, true) : layoutCells(columns, rows, w.symbols);
        const Share s = keptShare(p, l);
        std::printf("%-12s %3dx%-4d %-12s %6.2f %6.2f  %dx%d\n", p.name.c_str(), columns, rows,
                    w.name, s.all, s.drawn, l.width, l.cellRows());
      }
    }
  }
  return 0;
}
