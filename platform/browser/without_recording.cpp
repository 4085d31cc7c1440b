// The browser's build has no live recording: TAVRO_RECORD and TAVRO_KEYS_OUT are settings of the
// native program, and no LiveRecording or KeysOut is ever made here (their constructors are not
// even built; the page's Share and Save GIF replay the key log instead). The paced base still
// names their calls; here they have nothing to do.
#include "platform/keys_out.h"
#include "platform/live_recording.h"

namespace tavro {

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
