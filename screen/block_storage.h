// A block storage of the screen layer: the bytes that captureBlock writes a block into and
// placeBlock reads it from, with the block's rows prepared for placement (screen/prepared_rows.h)
// kept beside them. Its bytes are read as any storage's are, but written only by captureBlock,
// and each capture drops the prepared rows, which the next placement prepares again from the
// bytes as they then stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "screen/prepared_rows.h"

namespace tavro {

class BlockStorage {
 public:
  // `capacity` bytes, all 0.
  explicit BlockStorage(std::size_t capacity) : bytes_(capacity, 0) {}

  const uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  const uint8_t* begin() const { return bytes_.data(); }
  const uint8_t* end() const { return bytes_.data() + bytes_.size(); }
  std::span<const uint8_t> bytes() const { return bytes_; }

 private:
  friend class Screen;
  // The bytes to write into; the prepared rows no longer hold.
  std::span<uint8_t> writableBytes() {
    prepared_.drop();
    return bytes_;
  }
  // The prepared rows of the block these bytes hold, once a placement has checked it.
  const PreparedRows& preparedRows() const {
    if (!prepared_.ready()) prepared_.prepare(bytes_);
    return prepared_;
  }

  std::vector<uint8_t> bytes_;
  // Follows from the bytes alone: prepared when first placed after a write.
  mutable PreparedRows prepared_;
};

}  // namespace tavro
