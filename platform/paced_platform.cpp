#include "platform/paced_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/fp_environment.h"

namespace tavro {

PacedPlatform::PacedPlatform(const GlyphSet& glyphs, PaceSetting pace, std::unique_ptr<Clock> clock)
    : glyphs_(glyphs), clock_(std::move(clock)), pacer_(*clock_, pace) {
  pacer_.showHeldWith([this] { showHeld(); });
  // The backend's work, the recording's and the pacer's sleep run with the environment kept; the
  // rest computes in integers and in times, which only round.
  sayKeepsFlags();
}

void PacedPlatform::writeKeys(KeysOut* keys) {
  countQuietCalls();
  keysOut_ = keys;
  if (keys != nullptr) keys->follow(keyLog_);
}

void PacedPlatform::switchMode(uint8_t adapterMode) {
  countQuietCalls();
  FpEnvironmentKept kept;
  const bool graphics = isGraphicsMode(adapterMode);
  if (graphics && !taken_) {
    takeDisplay();
    taken_ = true;
    pacer_.resumeNow();  // setting the display up is the host's time, not the run's
  } else if (!graphics && taken_) {
    if (recording_ != nullptr && video_ != nullptr) recording_->leavingGraphics(*video_);
    taken_ = false;
    pictureHeld_ = false;  // its moment finds the display given back
    giveDisplayBack();
  }
}

// Between refreshes a write or a poll costs its emulated time and nothing else: no clock, no
// host call, so no floating-point state to keep.
void PacedPlatform::written(std::size_t bytes) {
  countQuietCalls();
  if (pacer_.written(bytes)) refresh();
  if (recording_ != nullptr) recordFrame();
  allowUneventfulCalls();
}

// Input is read at the first poll after each refresh: the pacer has just woken, and a key that
// came while it slept is taken within one refresh period of its arrival.
std::optional<KeyPress> PacedPlatform::polled() {
  countQuietCalls();
  ++polls_;
  if (pacer_.polled()) refresh();
  if (recording_ != nullptr) recordFrame();
  if (inputDue_ || polls_ >= inputPoll_) {
    inputDue_ = false;
    inputPoll_ = UINT64_MAX;
    const FpEnvironmentKept kept;
    readInput();
    // The clock only for a held key: a replay reads input at the polls of its presses too.
    if (!hostRepeats() && repeat_.repeating()) repeat_.due(clock_->now(), queue_);
  }
  const std::optional<KeyPress> key = keyLog_.took(queue_.pop(), pacer_.laggedBehind());
  allowUneventfulCalls();
  return key;
}

// In the page a call through the interface, with the code around it that lets the page have
// the thread, costs a good part of a pass; most calls, unpaced, only count down to the next look
// at the clock. Such a call changes nothing but counts: no key is waiting, no input is due, no
// frame is recorded, and no signal's handler reads the key log as it goes.
void PacedPlatform::allowUneventfulCalls() {
  if (!queue_.empty() || inputDue_ || recording_ != nullptr || keysOut_ != nullptr) return;
  uint64_t calls = pacer_.uneventfulCalls();
  // A poll among them is at most the calls' number further on: none may be the one asked for.
  calls = std::min(calls, inputPoll_ - std::min(inputPoll_, polls_ + 1));
  allowQuietCalls(static_cast<uint32_t>(calls));
}

void PacedPlatform::countQuietCalls() {
  const QuietCalls made = endQuietCalls();
  if (made.calls == 0) return;
  pacer_.uneventfulMade(made.calls);
  polls_ += made.polls;
  keyLog_.tookNone(made.polls);
}

void PacedPlatform::keyDown(KeyPress key) {
  countQuietCalls();
  queue_.push(key);
  if (!hostRepeats()) repeat_.pressed(key, clock_->now());
}

void PacedPlatform::keyUp(KeyPress key) {
  countQuietCalls();
  if (!hostRepeats()) repeat_.released(key, clock_->now(), queue_);
}

void PacedPlatform::releaseAllKeys() {
  countQuietCalls();
  if (!hostRepeats()) repeat_.releasedAll(clock_->now(), queue_);
}

void PacedPlatform::writeText(std::string_view text) {
  countQuietCalls();
  FpEnvironmentKept kept;
  showText(text);
}

void PacedPlatform::refresh() {
  inputDue_ = true;
  if (!taken_ || video_ == nullptr || !isGraphicsMode(*video_)) return;
  if (pacer_.wokeEarly()) {
    // The program goes on now, but this picture belongs to the refresh's moment.
    held_ = *video_;
    heldPolls_ = polls_;
    pictureHeld_ = true;
    return;
  }
  // With showHeld, the places where a picture is shown at an emulated moment.
  const FpEnvironmentKept kept;
  showPicture(*video_);
}

void PacedPlatform::showHeld() {
  if (!pictureHeld_) return;
  pictureHeld_ = false;
  if (!taken_) return;
  const FpEnvironmentKept kept;
  showingHeld_ = true;
  showPicture(held_);
  showingHeld_ = false;
}

void PacedPlatform::recordFrame() {
  if (video_ == nullptr) return;
  const FpEnvironmentKept kept;
  recording_->at(pacer_.timeNs(), *video_);
}

void PacedPlatform::exit(int status, EndReason) {
  countQuietCalls();
  {
    FpEnvironmentKept kept;
    const bool recorded = recording_ == nullptr || recording_->finish();
    const bool keysWritten = keysOut_ == nullptr || keysOut_->finish();
    if (taken_) {
      taken_ = false;
      giveDisplayBack();
    }
    endRun();
    if (!recorded) {
      std::fprintf(stderr, "tavro: %s: %s\n", recording_->label().c_str(),
                   recording_->problem().c_str());
      // The run asked for a recording and did not get it: a failure, whatever the program said.
      status = kRecordingFailedStatus;
    }
    if (!keysWritten) {
      std::fprintf(stderr, "tavro: %s: %s\n", kKeysOutSetting, keysOut_->problem().c_str());
    }
  }
  std::fflush(nullptr);
  std::exit(status);
}

void PacedPlatform::endAfterFailure(const std::string& line) {
  LiveRecording::finishAbruptly();
  KeysOut::finishAbruptly();
  std::fprintf(stderr, "tavro: %s\n", line.c_str());
  // Not exit(): the host's state is broken, and nothing more of it may run.
  std::_Exit(1);
}

}  // namespace tavro
