#include "platform/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cfenv>
#include <cstring>

#include "pc/fault_flags.h"
#include "pc/video_state.h"

namespace tavro {
namespace {

std::string gifError(int error) {
  const char* text = GifErrorString(error);
  return text != nullptr ? text : "the GIF cannot be encoded";
}

constexpr unsigned kFrameCs = static_cast<unsigned>(kGifFramePeriod.count() / 10);
constexpr unsigned kLongestCs = 65535;  // the delay field's 16 bits
constexpr int kPixels = kScreenWidth * kScreenHeight;

// A frame's length as its delay field holds it, low byte first.
constexpr std::array<uint8_t, 2> lengthBytes(unsigned cs) {
  return {static_cast<uint8_t>(cs), static_cast<uint8_t>(cs >> 8)};
}

}  // namespace

GifRecorder::GifRecorder(const std::string& path, std::function<void()> beforeWaiting)
    : file_(path, std::move(beforeWaiting)) {
  if (file_.ok()) start();
}

GifRecorder::~GifRecorder() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);  // the file itself is then discarded
}

int GifRecorder::output(GifFileType* gif, const uint8_t* bytes, int size) {
  auto* self = static_cast<GifRecorder*>(gif->UserData);
  if (!self->file_.write({bytes, static_cast<size_t>(size)})) return 0;
  self->offset_ += static_cast<uint64_t>(size);
  return size;
}

void GifRecorder::fail(const std::string& why) {
  if (problem_.empty() && file_.ok()) problem_ = why;
}

void GifRecorder::start() {
  int error = 0;
  gif_ = EGifOpen(this, &GifRecorder::output, &error);
  if (gif_ == nullptr) return fail(gifError(error));
  EGifSetGifVersion(gif_, true);
  std::array<GifColorType, 16> table{};
  for (size_t i = 0; i < table.size(); ++i) {
    const std::array<uint8_t, 3> c = rgbBytes(rgbOfColour(static_cast<uint8_t>(i)));
    table[i] = {c[0], c[1], c[2]};
  }
  ColorMapObject* map = GifMakeMapObject(16, table.data());
  const bool described = EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, 4, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  // The application extension that makes viewers loop: NETSCAPE2.0, sub-block 1, 0 = forever.
  static constexpr GifByteType kLoop[] = {1, 0, 0};
  if (!described || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK ||
      EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) != GIF_OK ||
      EGifPutExtensionTrailer(gif_) != GIF_OK) {
    fail("the GIF cannot be encoded");
  }
  current_.assign(kPixels, 0);
  next_.assign(kPixels, 0);
}

// The colour numbers of the frame's changed rows into next_; false when none differs from
// current_, else `r` is the rectangle around every one that does.
bool GifRecorder::compare(const Frame& frame, Rectangle& r) {
  int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
  for (const RowSpan& span : frame.changedRows) {
    for (int y = span.first; y < span.end; ++y) {
      const std::size_t at = static_cast<std::size_t>(y * kScreenWidth);
      const uint8_t* in = frame.indices + at;
      uint8_t* out = next_.data() + at;
      for (int x = 0; x < kScreenWidth; ++x) out[x] = frame.colours[in[x]];
      const uint8_t* was = current_.data() + at;
      if (std::memcmp(out, was, kScreenWidth) == 0) continue;
      int first = 0;
      while (out[first] == was[first]) ++first;
      int last = kScreenWidth - 1;
      while (out[last] == was[last]) --last;
      left = std::min(left, first);
      right = std::max(right, last);
      top = std::min(top, y);
      bottom = y;
    }
  }
  if (right < 0) {
    r = {};
    return false;
  }
  r = {left, top, right - left + 1, bottom - top + 1};
  return true;
}

void GifRecorder::encode(const std::vector<uint8_t>& picture, Rectangle changed, unsigned delayCs) {
  if (!ok()) return;
  writeLength();
  const Rectangle r = framesInFile_ == 0 ? Rectangle{0, 0, kScreenWidth, kScreenHeight} : changed;
  frameStart_ = static_cast<int64_t>(offset_);
  writing_ = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // a signal handler sees these first
  // Each frame stays on the canvas under the next, which draws only what changed.
  const GraphicsControlBlock control{DISPOSE_DO_NOT, false, static_cast<int>(delayCs),
                                     NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  delayOffset_ = offset_ + 4;  // after '!', the label, the block size and the flags
  bool done = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
              EGifPutImageDesc(gif_, r.left, r.top, r.width, r.height, false, nullptr) == GIF_OK;
  std::vector<GifPixelType> row(static_cast<size_t>(r.width));
  for (int y = r.top; done && y < r.top + r.height; ++y) {
    const auto from = picture.begin() + y * kScreenWidth + r.left;
    std::copy(from, from + r.width, row.begin());
    done = EGifPutLine(gif_, row.data(), r.width) == GIF_OK;
  }
  if (!done) return fail("the GIF cannot be encoded");
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the frame is whole before this
  anyFrameWhole_ = 1;
  writing_ = 0;
  ++framesInFile_;
}

// A frame held longer gets its length written once, when the next frame or the end comes (or
// the signal that ends the run), not at every frame period it lasts: a hovering flight holds
// thousands of them.
void GifRecorder::lengthen(unsigned delayCs) {
  heldCs_ = delayCs;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // a signal handler sees the length first
  lengthOwed_ = 1;
}

void GifRecorder::writeLength() {
  if (lengthOwed_ == 0) return;
  file_.patch(delayOffset_, lengthBytes(heldCs_));
  lengthOwed_ = 0;
}

void GifRecorder::frames(const VideoState& surface, uint64_t count) {
  if (!ok() || finished_ || count == 0) return;
  const bool fourColour = isFourColourMode(surface);
  if (!fourColour && !haveCurrent_) return;  // nothing to show yet
  // Only the rows whose pixels or colours changed are looked at.
  const Frame* frame = fourColour ? &frames_.take(surface) : nullptr;
  Rectangle changed;
  const bool differs = frame != nullptr && (compare(*frame, changed) || !haveCurrent_);
  const uint64_t addCs = count * kFrameCs;
  if (haveCurrent_ && !differs && currentCs_ + addCs <= kLongestCs) {
    currentCs_ += static_cast<unsigned>(addCs);
    if (file_.seekable()) lengthen(currentCs_);
    return;
  }
  // A file that cannot be written over gets each frame once its length is known.
  if (haveCurrent_ && !file_.seekable()) encode(current_, currentChanged_, currentCs_);
  if (frame != nullptr) {
    for (const RowSpan& span : frame->changedRows) {
      const auto from = next_.begin() + span.first * kScreenWidth;
      std::copy(from, next_.begin() + span.end * kScreenWidth,
                current_.begin() + span.first * kScreenWidth);
    }
  }
  currentChanged_ = changed;
  haveCurrent_ = true;
  currentCs_ = static_cast<unsigned>(std::min<uint64_t>(addCs, kLongestCs));
  if (file_.seekable()) encode(current_, currentChanged_, currentCs_);
}

bool GifRecorder::finish(const VideoState* last) {
  if (finished_) return ok();
  if (last != nullptr && isFourColourMode(*last)) frames(*last, 1);
  finished_ = true;
  if (haveCurrent_ && !file_.seekable()) encode(current_, currentChanged_, currentCs_);
  if (ok()) writeLength();
  if (gif_ != nullptr) {
    int error = 0;
    if (EGifCloseFile(gif_, &error) != GIF_OK) fail(gifError(error));
    gif_ = nullptr;
  }
  // A run that never showed a picture leaves no file (a GIF without an image is refused by its
  // readers): the temporary file goes with file_.
  if (framesInFile_ == 0) return ok();
  return file_.commit() && ok();
}

void GifRecorder::finishFromSignal() noexcept {
  if (finished_) return;
  finished_ = true;
  // Cut off before its first image, a recording is no GIF that a reader takes: leave nothing.
  if (anyFrameWhole_ == 0) return file_.discardFromSignal();
  static constexpr uint8_t kTrailer[] = {0x3B};
  if (lengthOwed_ != 0) file_.patchFromSignal(delayOffset_, lengthBytes(heldCs_));
  file_.commitFromSignal(kTrailer, writing_ ? frameStart_ : -1);
}

void GifTimeline::record(const VideoState& surface, uint64_t count) {
  std::fexcept_t flags;
  std::fegetexceptflag(&flags, fault::kAllFlags);
  gif_.frames(surface, count);
  std::fesetexceptflag(&flags, fault::kAllFlags);
}

}  // namespace tavro
