#include "platform/live_recording.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <cstdio>

#include "platform/ending_signals.h"

namespace tavro {
namespace {

// A signal handler can reach no object: the recording to finish is kept here, the one global
// state of recordings, for the handlers' sake.
std::atomic<GifRecorder*> active{nullptr};
using OnSignals = ending_signals::OnEndingSignals<&LiveRecording::finishAbruptly>;

}  // namespace

RecordSettingChoice parseRecordSetting(const char* value) {
  if (value == nullptr || *value == '\0') return {};
  const std::string file = value;
  if (file.size() <= 4 || !file.ends_with(".gif")) {
    return {std::nullopt, std::string(kRecordSetting) +
                              ": give the name of the GIF file to write, ending in .gif"};
  }
  return {file, {}};
}

// Before the display is taken, a FIFO that nobody reads would hold the start without a word.
LiveRecording::LiveRecording(const std::string& file, std::string label)
    : gif_(file,
           [&file, &label] {
             std::fprintf(stderr,
                          "tavro: %s: waiting for a program to read the FIFO '%s' (Ctrl-C gives "
                          "up)\n",
                          label.c_str(), file.c_str());
           }),
      timeline_(gif_),
      label_(std::move(label)) {
  if (!gif_.ok()) return;
  active.store(&gif_);
  OnSignals::install();
}

LiveRecording::~LiveRecording() {
  if (active.load() == &gif_) {
    active.store(nullptr);
    OnSignals::uninstall();
  }
}

void LiveRecording::finishAbruptly() noexcept {
  if (GifRecorder* gif = active.exchange(nullptr)) gif->finishFromSignal();
}

bool LiveRecording::finish() {
  GifRecorder* expected = &gif_;
  if (!active.compare_exchange_strong(expected, nullptr)) return ok();  // finished already
  // An ending signal now waits until the file is in place, then ends the program as before.
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int s : ending_signals::all()) sigaddset(&ending, s);
  sigprocmask(SIG_BLOCK, &ending, &before);
  OnSignals::uninstall();
  const bool done = gif_.finish(nullptr);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return done;
}

}  // namespace tavro
