// A run recorded as an animated GIF, as the paced display at a speed would show it: the run's
// emulated time kept beside the headless platform's pass clock, a frame at every 20 ms moment.
// tavro-replay --gif and the page's Save GIF record this way, so that the same keys at the same
// speed give the same file, byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pc/glyph.h"
#include "platform/gif_recorder.h"
#include "platform/headless/headless_platform.h"
#include "platform/pacing.h"
#include "platform/replay_script.h"

namespace tavro {

class FlightGif {
 public:
  FlightGif(const std::string& file, uint32_t passesPerSecond)
      : gif_(file), time_(paceCosts(passesPerSecond)), timeline_(gif_) {}

  // Whether the file could be opened, and why not.
  bool ok() const { return gif_.ok(); }
  const std::string& problem() const { return gif_.problem(); }

  // The run's writes and polls go to the recording.
  void follow(HeadlessPlatform::Options& run);
  // The run has ended on `last` (its last graphics picture, or none): the GIF's last frame and
  // its end. False, with problem(), when the file could not be written.
  bool finish(const VideoState* last) { return gif_.finish(last); }

 private:
  GifRecorder gif_;
  EmulatedTime time_;
  GifTimeline timeline_;
};

// Replays `keys` to poll `passes` (the run stopping inside it, unless the program ends before)
// and records it at `passesPerSecond` into `file`; empty when done, else why not.
std::optional<std::string> recordFlightGif(const GlyphSet& glyphs, std::span<const ReplayKey> keys,
                                           uint64_t passes, uint32_t passesPerSecond,
                                           const std::string& file);

}  // namespace tavro
