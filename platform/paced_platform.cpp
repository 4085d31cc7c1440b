#include "platform/paced_platform.h"

#include <cstdio>
#include <cstdlib>

#include "platform/fp_environment.h"

namespace tavro {

PacedPlatform::PacedPlatform(const GlyphSet& glyphs, PaceSetting pace, std::unique_ptr<Clock> clock)
    : glyphs_(glyphs), clock_(std::move(clock)), pacer_(*clock_, pace) {}

void PacedPlatform::switchMode(uint8_t adapterMode) {
  FpEnvironmentKept kept;
  const bool graphics = isGraphicsMode(adapterMode);
  if (graphics && !taken_) {
    takeDisplay();
    taken_ = true;
  } else if (!graphics && taken_) {
    if (recording_ != nullptr && video_ != nullptr) recording_->leavingGraphics(*video_);
    taken_ = false;
    giveDisplayBack();
  }
}

void PacedPlatform::surfaceWritten(std::size_t bytes) {
  FpEnvironmentKept kept;
  if (pacer_.written(bytes)) refresh();
  recordFrame();
}

std::optional<KeyPress> PacedPlatform::takeKey() {
  FpEnvironmentKept kept;
  if (pacer_.polled()) refresh();
  recordFrame();
  readInput();
  return queue_.pop();
}

void PacedPlatform::writeText(std::string_view text) {
  FpEnvironmentKept kept;
  showText(text);
}

void PacedPlatform::refresh() {
  if (!taken_ || video_ == nullptr || !isGraphicsMode(*video_)) return;
  // The one place where a picture is shown at an emulated moment.
  showPicture(*video_);
}

void PacedPlatform::recordFrame() {
  if (recording_ != nullptr && video_ != nullptr) recording_->at(pacer_.timeNs(), *video_);
}

void PacedPlatform::exit(int status, EndReason) {
  {
    FpEnvironmentKept kept;
    const bool recorded = recording_ == nullptr || recording_->finish();
    if (taken_) {
      taken_ = false;
      giveDisplayBack();
    }
    endRun();
    if (!recorded) {
      std::fprintf(stderr, "tavro: %s: %s\n", kRecordSetting, recording_->problem().c_str());
      // The run asked for a recording and did not get it: a failure, whatever the program said.
      status = kRecordingFailedStatus;
    }
  }
  std::fflush(nullptr);
  std::exit(status);
}

void PacedPlatform::endAfterFailure(const std::string& line) {
  LiveRecording::finishAbruptly();
  std::fprintf(stderr, "tavro: %s\n", line.c_str());
  // Not exit(): the host's state is broken, and nothing more of it may run.
  std::_Exit(1);
}

}  // namespace tavro
