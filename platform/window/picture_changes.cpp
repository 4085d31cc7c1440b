/*
 * Compares a picture's packed rows with the copy kept from the call before and joins neighbouring
 * rows that differ into runs.
 */
#include "platform/window/picture_changes.h"

#include <algorithm>
#include <cstring>

namespace tavro {

std::vector<RowSpan> PictureChanges::take(std::span<const uint8_t> packedRows,
                                          std::size_t bytesPerRow,
                                          const std::array<uint32_t, 4>& colours) {
  const int rows = bytesPerRow == 0 ? 0 : static_cast<int>(packedRows.size() / bytesPerRow);
  // A changed size must count as a full change: it keeps memcmp below from reading past the end of
  // last_.
  const bool all = !known_ || colours != lastColours_ || last_.size() != packedRows.size();
  std::vector<RowSpan> changed;
  for (int y = 0; y < rows; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * bytesPerRow;
    const bool differs =
        all || std::memcmp(last_.data() + at, packedRows.data() + at, bytesPerRow) != 0;
    if (!differs) continue;
    // If rows 3, 4 and 7 differ, the result is {3, 5} and {7, 8}.
    if (!changed.empty() && changed.back().end == y) {
      changed.back().end = y + 1;
    } else {
      changed.push_back({y, y + 1});
    }
  }
  last_.assign(packedRows.begin(), packedRows.end());
  lastColours_ = colours;
  known_ = true;
  return changed;
}

}  // namespace tavro
