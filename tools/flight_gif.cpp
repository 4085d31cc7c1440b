/*
 * Replays a key script on a headless platform and records it as a GIF: two callbacks hand the
 * surface to the timeline on a write or poll, each at the moment that time_ returns for it.
 */
#include "tools/flight_gif.h"

#include <vector>

#include "flight/program.h"

namespace tavro {

void FlightGif::follow(HeadlessPlatform::Options& run) {
  run.onWritten = [this](std::size_t bytes, const VideoState& surface) {
    timeline_.at(time_.written(bytes), surface);
  };
  run.onPolled = [this](const VideoState& surface) { timeline_.at(time_.polled(), surface); };
}

std::optional<std::string> recordFlightGif(const GlyphSet& glyphs, std::span<const ReplayKey> keys,
                                           uint64_t passes, uint32_t passesPerSecond,
                                           const std::string& file) {
  FlightGif gif(file, passesPerSecond);
  if (!gif.ok()) return gif.problem();
  HeadlessPlatform::Options run;
  run.keys.assign(keys.begin(), keys.end());
  run.passLimit = passes;
  gif.follow(run);
  // gif is declared before platform and so outlives it, which the callbacks moved in with run
  // need: they hold its address.
  HeadlessPlatform platform(glyphs, std::move(run));
  try {
    runProgram(platform);
  } catch (const HeadlessEnd&) {
    // the program's end, its error report, or the poll to stop in
  }
  if (!gif.finish(platform.lastPictureOfRun())) return gif.problem();
  return std::nullopt;
}

}  // namespace tavro
