#include "platform/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <atomic>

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

// The smallest rectangle holding every pixel where the two pictures differ; a single pixel when
// they do not differ at all.
struct Rectangle {
  int left = 0, top = 0, width = 1, height = 1;
};
Rectangle changed(const std::vector<uint8_t>& from, const std::vector<uint8_t>& to) {
  int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const auto i = static_cast<size_t>(y * kScreenWidth + x);
      if (from[i] == to[i]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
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
    table[i] = {static_cast<GifByteType>(kColourRgb[i] >> 16),
                static_cast<GifByteType>(kColourRgb[i] >> 8),
                static_cast<GifByteType>(kColourRgb[i])};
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
  canvas_.assign(kPixels, 0);
}

std::vector<uint8_t> GifRecorder::colours(const VideoState& surface) const {
  const std::array<uint8_t, 4> shown = pictureColours(surface);
  std::vector<uint8_t> out(kPixels);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      out[static_cast<size_t>(y * kScreenWidth + x)] = shown[pictureIndex(surface, x, y)];
    }
  }
  return out;
}

void GifRecorder::encode(const std::vector<uint8_t>& picture, unsigned delayCs) {
  if (!ok()) return;
  const Rectangle r =
      framesInFile_ == 0 ? Rectangle{0, 0, kScreenWidth, kScreenHeight} : changed(canvas_, picture);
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
  canvas_ = picture;
  ++framesInFile_;
}

void GifRecorder::lengthen(unsigned delayCs) {
  const std::array<uint8_t, 2> bytes = {static_cast<uint8_t>(delayCs),
                                        static_cast<uint8_t>(delayCs >> 8)};
  file_.patch(delayOffset_, bytes);
}

void GifRecorder::frames(const VideoState& surface, uint64_t count) {
  if (!ok() || finished_ || count == 0) return;
  const bool fourColour = isFourColourMode(surface);
  if (!fourColour && !haveCurrent_) return;  // nothing to show yet
  std::vector<uint8_t> picture = fourColour ? colours(surface) : current_;
  const uint64_t addCs = count * kFrameCs;
  if (haveCurrent_ && picture == current_ && currentCs_ + addCs <= kLongestCs) {
    currentCs_ += static_cast<unsigned>(addCs);
    if (file_.seekable()) lengthen(currentCs_);
    return;
  }
  // A file that cannot be written over gets each frame once its length is known.
  if (haveCurrent_ && !file_.seekable()) encode(current_, currentCs_);
  current_ = std::move(picture);
  haveCurrent_ = true;
  currentCs_ = static_cast<unsigned>(std::min<uint64_t>(addCs, kLongestCs));
  if (file_.seekable()) encode(current_, currentCs_);
}

bool GifRecorder::finish(const VideoState* last) {
  if (finished_) return ok();
  if (last != nullptr && isFourColourMode(*last)) frames(*last, 1);
  finished_ = true;
  if (haveCurrent_ && !file_.seekable()) encode(current_, currentCs_);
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
  file_.commitFromSignal(kTrailer, writing_ ? frameStart_ : -1);
}

}  // namespace tavro
