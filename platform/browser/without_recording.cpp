// The browser's build records nothing: TAVRO_RECORD is a setting of the native program, which
// has the GIF library and files to write, and no LiveRecording is ever made here (its
// constructor is not even built). The paced base still names the recording's calls; here they
// have nothing to do.
#include "platform/live_recording.h"

namespace tavro {

void GifRecorder::frames(const VideoState&, uint64_t) {}

void GifTimeline::record(const VideoState&, uint64_t) {}

bool LiveRecording::finish() {
  return true;
}

void LiveRecording::finishAbruptly() noexcept {}

}  // namespace tavro
