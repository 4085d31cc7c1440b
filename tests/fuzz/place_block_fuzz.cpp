// placeBlock with arbitrary headers, storage sizes, points and actions on a four-colour screen of
// random pixels. The storage is a heap buffer of exactly its size, so that AddressSanitizer sees
// any read past it; the picture's slack is random too and must come back unchanged. A placement
// that runs is made again from the same picture by the plain row loop and from prepared rows,
// and each must give the same bytes; a storage of the screen layer holding a block of the
// header's size, its rows prepared, must be refused or placed as its bytes are.
//
// Input (missing bytes read as 0):
//   0      shape: bit 0 folds the header into 0..329 x 0..209, bit 1 folds the point into
//          -8..335 x -8..215 in quarter pixels, bit 2 sizes the storage to what the header
//          needs plus byte 6 as a signed delta (at most 20,000 bytes either way)
//   1..4   header: width, height, 16-bit little-endian each
//   5..6   storage size (mod 20,001), or the delta of bit 2
//   7..14  x and y, single-precision bits (or, folded, 16-bit quarter pixels)
//   15     action: bits 0..6 the code, bit 7 relative
//   16..19 lastPoint before the call, 16-bit x and y
//   20..23 seed of the picture's and the storage's random bytes
//   24..   the storage's bytes after the header (the rest random)
#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "screen/block_rows.h"
#include "screen/blocks.h"
#include "screen/prepared_rows.h"
#include "screen/screen.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/reference_block.h"

namespace {

using namespace tavro;

// More than the largest block of the four-colour screen (16,004 bytes).
constexpr size_t kMaxStorage = 20000;

// Random bytes eight at a time (splitmix64): cheap, even under the fuzzer's instrumentation.
class Bytes {
 public:
  explicit Bytes(uint64_t seed) : state_(seed) {}
  void fill(uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; i += 8) {
      const uint64_t v = next();
      std::memcpy(out + i, &v, std::min<size_t>(8, n - i));
    }
  }

 private:
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint64_t state_;
};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte(size_t at) const { return at < size_ ? data_[at] : 0; }
  uint16_t u16(size_t at) const { return static_cast<uint16_t>(byte(at) | byte(at + 1) << 8); }
  uint32_t u32(size_t at) const { return static_cast<uint32_t>(u16(at) | u16(at + 2) << 16); }
  std::span<const uint8_t> from(size_t at) const {
    return at < size_ ? std::span(data_ + at, size_ - at) : std::span<const uint8_t>();
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

// The point as placement must resolve it: nearest integer, halves to even, 16-bit, then
// relative to lastPoint with 16-bit wrap.
struct Expected {
  bool representable = false;
  Point point;
};
Expected resolve(float x, float y, bool relative, Point last) {
  const float rx = std::nearbyint(x), ry = std::nearbyint(y);
  const auto fits = [](float r) { return r >= -32768.0f && r <= 32767.0f; };
  if (!fits(rx) || !fits(ry)) return {};
  Point p{static_cast<int16_t>(rx), static_cast<int16_t>(ry)};
  if (relative) {
    p.x = static_cast<int16_t>(static_cast<uint16_t>(p.x + last.x));
    p.y = static_cast<int16_t>(static_cast<uint16_t>(p.y + last.y));
  }
  return {true, p};
}

bool isSignalingNan(float v) {
  return std::isnan(v) && (std::bit_cast<uint32_t>(v) & 0x00400000u) == 0;
}

// placeBlock from `from` with the flags cleared before: the error it raised, or 0. Unless a
// coordinate is a signaling NaN (`quiet` false), it must leave no arithmetic fault.
template <typename Storage>
int placeAndCatch(Screen& screen, float x, float y, const Storage& from, int action, bool quiet) {
  std::feclearexcept(FE_ALL_EXCEPT);
  int error = 0;
  try {
    screen.placeBlock(x, y, from, action);
  } catch (const Error& e) {
    error = e.number();
  }
  if (quiet) fuzz::checkNoArithmeticFault();
  return error;
}

// The same point and action on a storage of the screen layer whose rows are prepared (the flight
// loop's way, its checks made in one go) against its bytes placed as any storage: the same error,
// lastPoint and picture. Its block is a capture of the header's size from the picture.
void checkPreparedStorage(Screen& screen, const DisplaySurface& before, unsigned w, unsigned h,
                          float x, float y, int action, Point last, bool quiet) {
  if (w < 1 || w > kScreenWidth || h < 1 || h > kScreenHeight) return;
  DisplaySurface& surface = screen.surface();
  surface = before;
  BlockStorage frame(blockBytes(w, h));
  screen.captureBlock(0, 0, static_cast<float>(w - 1), static_cast<float>(h - 1), 0, frame);
  screen.placeBlock(0, 0, frame, static_cast<int>(BlockAction::copyInverted));  // prepares it
  const std::vector<uint8_t> bytes(frame.begin(), frame.end());
  const auto placeFrom = [&](const auto& from, DisplaySurface& out) {
    surface = before;
    surface.lastPoint = last;
    const int error = placeAndCatch(screen, x, y, from, action, quiet);
    out = surface;
    return error;
  };
  const auto prepared = std::make_unique<DisplaySurface>();
  const auto asBytes = std::make_unique<DisplaySurface>();
  if (placeFrom(frame, *prepared) != placeFrom(bytes, *asBytes)) {
    fuzz::fail("a prepared storage refused otherwise than its bytes");
  }
  if (!(prepared->lastPoint == asBytes->lastPoint)) fuzz::fail("a prepared storage's lastPoint");
  if (prepared->pixels != asBytes->pixels) fuzz::fail("a prepared storage placed other pixels");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Screen& screen = fuzz::fourColourScreen();
  const Input in(data, size);

  const uint8_t shape = in.byte(0);
  unsigned w = in.u16(1), h = in.u16(3);
  if (shape & 1) w %= 330, h %= 210;
  const uint8_t header[4] = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                             static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8)};
  size_t storageSize = in.u16(5) % (kMaxStorage + 1);
  if (shape & 4) {
    const long sized = static_cast<long>(blockBytes(w, h)) + static_cast<int8_t>(in.byte(6));
    storageSize = static_cast<size_t>(std::clamp(sized, 0L, static_cast<long>(kMaxStorage)));
  }
  float x = std::bit_cast<float>(in.u32(7)), y = std::bit_cast<float>(in.u32(11));
  if (shape & 2) {
    x = static_cast<float>(in.u16(7) % (344 * 4)) / 4.0f - 8.0f;
    y = static_cast<float>(in.u16(11) % (224 * 4)) / 4.0f - 8.0f;
  }
  const int action = in.byte(15);
  const Point last{static_cast<int16_t>(in.u16(16)), static_cast<int16_t>(in.u16(18))};
  Bytes random(in.u32(20));

  // Exactly the storage's size on the heap; new[] of 0 bytes still gives a pointer ASan guards.
  std::unique_ptr<uint8_t[]> storage(new uint8_t[storageSize]);
  random.fill(storage.get(), storageSize);
  std::memcpy(storage.get(), header, std::min<size_t>(4, storageSize));
  if (const std::span<const uint8_t> given = in.from(24); storageSize > 4 && !given.empty()) {
    std::memcpy(storage.get() + 4, given.data(), std::min(given.size(), storageSize - 4));
  }
  const std::span<const uint8_t> block(storage.get(), storageSize);

  DisplaySurface& surface = screen.surface();
  random.fill(surface.pixels.data(), surface.pixels.size());  // the slack as well
  surface.lastPoint = last;
  const auto before = std::make_unique<DisplaySurface>(surface);

  const bool quiet = !isSignalingNan(x) && !isSignalingNan(y);
  const int error = placeAndCatch(screen, x, y, block, action, quiet);

  // What the call must have done.
  const Expected at = resolve(x, y, (action & kRelativePlacement) != 0, last);
  const Point expectedLast = at.representable ? at.point : last;
  const bool usable = at.representable && at.point.x >= 0 && at.point.x <= 319 && at.point.y >= 0 &&
                      at.point.y <= 199;
  const bool headerFits = storageSize >= 4 && blockBytes(w, h) <= storageSize;
  const bool empty = w == 0 || h == 0;
  const bool inside = empty || (at.point.x + static_cast<int>(w) - 1 <= 319 &&
                                at.point.y + static_cast<int>(h) - 1 <= 199);
  const bool refused = !usable || !headerFits || (action & 0x7F) > 4 || !inside;

  if (error != 0 && error != error::kIllegalCall) fuzz::fail("a failure other than error 5");
  if (refused != (error != 0)) fuzz::fail(refused ? "a refused placement ran" : "refused wrongly");
  if (!(surface.lastPoint == expectedLast)) fuzz::fail("lastPoint");
  // Everything but the picture and lastPoint as it was; the slack compared with the picture.
  before->lastPoint = surface.lastPoint;
  const auto expected = std::make_unique<DisplaySurface>(*before);
  fuzz::checkSurface(*before, surface, fuzz::Allowed::pixelsOnly);

  if (!refused && !empty) {
    for (unsigned r = 0; r < h; ++r) {
      for (unsigned k = 0; k < w; ++k) {
        const uint8_t b = testing::blockPixel({storage.get(), storageSize}, k, r);
        const int sx = at.point.x + static_cast<int>(k), sy = at.point.y + static_cast<int>(r);
        setPixel(*expected, sx, sy,
                 testing::placedPixel(action & 0x7F, pixelAt(*before, sx, sy), b));
      }
    }
  }
  const auto compare = [&](const DisplaySurface& placed, const char* differs) {
    for (size_t i = 0; i < expected->pixels.size(); ++i) {
      if (expected->pixels[i] == placed.pixels[i]) continue;
      if (i >= static_cast<size_t>(kPixelBytes)) fuzz::fail("a byte after the picture changed");
      fuzz::fail(refused ? "a refused placement changed the picture" : differs);
    }
  };
  compare(surface, "pixels differ from the pixel-by-pixel placement");
  checkPreparedStorage(screen, *before, w, h, x, y, action, last, quiet);
  if (refused || empty) return 0;

  const auto code = static_cast<BlockAction>(action & 0x7F);
  const size_t offset = static_cast<size_t>(at.point.y * kBytesPerRow + at.point.x / 4);
  const auto shift = 2 * static_cast<unsigned>(at.point.x % 4);
  const auto plain = std::make_unique<DisplaySurface>(*before);
  placeBlockRows(RowLoop::plain, code,
                 {plain->pixels.data() + offset, storage.get() + kBlockHeaderBytes,
                  storage.get() + storageSize, w, h, shift});
  compare(*plain, "the plain row loop differs from the pixel-by-pixel placement");
  PreparedRows prepared;
  prepared.prepare(block);
  const auto fromPrepared = std::make_unique<DisplaySurface>(*before);
  prepared.place(code, fromPrepared->pixels.data() + offset, shift);
  compare(*fromPrepared, "the prepared rows differ from the pixel-by-pixel placement");
  return 0;
}
