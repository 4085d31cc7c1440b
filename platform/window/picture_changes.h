// What changed in the picture since it was last shown: the window draws and sends only those rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavro {

// Rows [first, end) of the picture.
struct RowSpan {
  int first = 0;
  int end = 0;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

class PictureChanges {
 public:
  // The picture about to be shown: its packed rows, `bytesPerRow` each, and the colours its
  // indices show. Returns the runs of rows that differ from the picture last taken, and takes this
  // one as the last. After `forget` (and at first) every row differs.
  std::vector<RowSpan> take(std::span<const uint8_t> packedRows, std::size_t bytesPerRow,
                            const std::array<uint32_t, 4>& colours);
  // The picture shown is no longer known (the window lost what it showed).
  void forget() { known_ = false; }

 private:
  std::vector<uint8_t> last_;
  std::array<uint32_t, 4> lastColours_{};
  bool known_ = false;
};

}  // namespace tavro
