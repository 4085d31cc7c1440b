// A recording of the display as an animated GIF: frames of one fixed length, each the picture
// that stood at its moment, a run of identical frames kept as one longer frame, looping forever.
// Frames go to the file as they come, so that a run cut off can still leave a whole GIF of what
// was recorded (finishFromSignal). Encoded by giflib.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/video_state.h"
#include "platform/frame.h"
#include "platform/output_file.h"
#include "platform/pacing.h"

struct GifFileType;

namespace tavro {

// The length of a frame: a GIF counts time in hundredths of a second.
inline constexpr std::chrono::milliseconds kGifFramePeriod{20};

class GifRecorder {
 public:
  // `beforeWaiting`: as OutputFile's, for a FIFO that nobody reads yet.
  explicit GifRecorder(const std::string& path, std::function<void()> beforeWaiting = {});
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // Why the file cannot be written; empty while all is well.
  const std::string& problem() const { return problem_.empty() ? file_.problem() : problem_; }
  bool ok() const { return problem().empty(); }

  // `count` frames showing the surface as it stands. Only the four-colour picture is recorded:
  // a frame of another mode shows the last picture recorded.
  void frames(const VideoState& surface, uint64_t count);
  // The last frame, `last` (when there is one, and it is a four-colour picture), then the end of
  // the GIF; the file is in place when this returns true.
  bool finish(const VideoState* last);
  // The same from a signal handler, without the last frame: the frames already written and the
  // end of the GIF, with async-signal-safe calls only.
  void finishFromSignal() noexcept;

  // Frames of the file so far (identical ones counted once).
  uint64_t framesInFile() const { return framesInFile_; }

 private:
  // A part of the picture: the smallest rectangle around what changed, one pixel when nothing did.
  struct Rectangle {
    int left = 0, top = 0, width = 1, height = 1;
  };
  void start();
  bool compare(const Frame& frame, Rectangle& r);
  void encode(const std::vector<uint8_t>& picture, Rectangle changed, unsigned delayCs);
  void lengthen(unsigned delayCs);
  void writeLength();
  void fail(const std::string& why);
  static int output(GifFileType* gif, const uint8_t* bytes, int size);

  OutputFile file_;
  GifFileType* gif_ = nullptr;
  std::string problem_;
  uint64_t offset_ = 0;                // bytes written so far
  volatile sig_atomic_t writing_ = 0;  // a frame is half written from this offset on
  volatile int64_t frameStart_ = 0;
  volatile sig_atomic_t anyFrameWhole_ = 0;  // a GIF reader takes a file only with an image in it
  bool finished_ = false;
  FrameMaker frames_;
  std::vector<uint8_t> current_;  // the latest picture in colour numbers, written or held
  Rectangle currentChanged_;      // where it differs from the picture before it
  std::vector<uint8_t> next_;     // the rows of the frame being compared
  bool haveCurrent_ = false;
  unsigned currentCs_ = 0;             // its length so far
  volatile uint64_t delayOffset_ = 0;  // where its length is written in the file
  volatile unsigned heldCs_ = 0;       // the length it has grown to, not yet written there
  volatile sig_atomic_t lengthOwed_ = 0;
  uint64_t framesInFile_ = 0;
};

}  // namespace tavro

namespace tavro {

// A recording driven by the run's time: a frame at every kGifFramePeriod moment that a write or a
// poll reaches, showing the picture as that write left it (so a picture that stands between two
// writes of one pass, like the rotor's first frame, is seen in its share of frames).
class GifTimeline {
 public:
  explicit GifTimeline(GifRecorder& gif)
      : gif_(gif),
        frames_(static_cast<double>(std::chrono::nanoseconds(kGifFramePeriod).count())),
        soonest_(frames_.period() * (1 - kMargin)) {}
  // The run stands at `ns` from its start, the surface as the last write left it.
  void at(double ns, const VideoState& surface) {
    // Most writes fall well before the next moment: only those near or past it are counted.
    if (ns < soonest_) return;
    if (const uint64_t n = frames_.reached(ns)) {
      record(surface, n);
      soonest_ = frames_.latest() + frames_.period() * (1 - kMargin);
    }
  }

 private:
  // The recorder's work, whose effect on the floating-point flags never looks like the
  // program's: it may run inside the program's own environment (tavro-replay's hooks).
  void record(const VideoState& surface, uint64_t count);

  // A millionth of a frame (20 ns) before the next moment, where rounding cannot yet reach it.
  static constexpr double kMargin = 1e-6;
  // Unused where the build records nothing (the browser's).
  [[maybe_unused]] GifRecorder& gif_;
  Moments frames_;
  double soonest_;
};

}  // namespace tavro
