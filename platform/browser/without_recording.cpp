// The browser's build records nothing: TAVRO_RECORD and TAVRO_KEYS_OUT are settings of the
// native program, which has files to write, and no LiveRecording or KeysOut is ever made here
// (their constructors are not even built; the page's Share reads the key log itself). The paced
// base still names their calls; here they have nothing to do.
#include "platform/keys_out.h"
#include "platform/live_recording.h"

namespace tavro {

void GifRecorder::frames(const VideoState&, uint64_t) {}

void GifTimeline::record(const VideoState&, uint64_t) {}

bool LiveRecording::finish() {
  return true;
}

void LiveRecording::finishAbruptly() noexcept {}

void KeysOut::follow(KeyLog&) {}

bool KeysOut::finish() {
  return true;
}

void KeysOut::finishAbruptly() noexcept {}

}  // namespace tavro
