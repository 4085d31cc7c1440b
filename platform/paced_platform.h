// What the interactive backends (terminal, window, browser) share: they run the program at the
// PC's pace, keep the keyboard's 15-key queue, show the attached video state at the display's
// refresh moments, keep the program's floating-point environment around every host call, and
// end a run one way. A backend adds only how it takes and gives back its display, how it shows a
// picture and text, and how it reads input.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/frame.h"
#include "platform/key_log.h"
#include "platform/key_queue.h"
#include "platform/key_repeat.h"
#include "platform/keys_out.h"
#include "platform/live_recording.h"
#include "platform/pacing.h"
#include "platform/platform.h"

namespace tavro {

// The end of a run whose recording could not be finished, as of one that could not be started.
inline constexpr int kRecordingFailedStatus = 2;

class PacedPlatform : public Platform {
 public:
  PacedPlatform(const PacedPlatform&) = delete;
  PacedPlatform& operator=(const PacedPlatform&) = delete;

  DisplayStart displayStart() override { return DisplayStart{}; }
  void attach(const VideoState& video) final { video_ = &video; }
  // Takes the display when a graphics mode begins and gives it back when a text mode returns.
  void switchMode(uint8_t adapterMode) final;
  void writeText(std::string_view text) final;
  const GlyphSet& glyphs() final { return glyphs_; }
  // Gives the display back and ends the process with `status`; with kRecordingFailedStatus
  // when the recording could not be finished.
  [[noreturn]] void exit(int status, EndReason reason) final;

  // A failure after start that leaves the program nothing to show: "tavro: LINE" on standard
  // error and exit status 1 at once, without running the program's exit (a recording is still
  // finished). The backend has given back what it had taken before it calls this; a host's
  // handler that has no backend at hand (Xlib's, for a lost connection) calls it too.
  [[noreturn]] static void endAfterFailure(const std::string& line);
  // TAVRO_RECORD: the run recorded, frame by frame on the pacer's time, and finished when the
  // run ends; null for none.
  void record(LiveRecording* recording) {
    countQuietCalls();
    recording_ = recording;
  }
  // TAVRO_KEYS_OUT: the run's keys written as a key script, finished when the run ends; null for
  // none.
  void writeKeys(KeysOut* keys);
  // Every key the program took, with the poll that took it, and the polls so far as of the
  // latest call into the backend (polls() counts those let pass since as well).
  const KeyLog& keyLog() const { return keyLog_; }

 protected:
  // `clock` is what the pacer reads and sleeps through: a backend whose waits must let its host
  // work (a window's events, a browser's event loop) brings its own.
  PacedPlatform(const GlyphSet& glyphs, PaceSetting pace,
                std::unique_ptr<Clock> clock = std::make_unique<SteadyClock>());

  const VideoState* video() const { return video_; }
  // The frames the backend draws: each taken tells what changed since the one taken before, so
  // a backend takes one when it draws, and forgets the last when it could not show it.
  FrameMaker& frames() { return frames_; }
  KeyQueue& keyQueue() {
    countQuietCalls();
    return queue_;
  }
  // Keys from a host that reports releases. With the PC's repeat (the default) a held key repeats
  // from here, on the clock, and the backend drops the host's own repeats; with the host's, each
  // press the host sends is queued as it is and the releases mean nothing.
  void keyDown(KeyPress key);
  void keyUp(KeyPress key);
  void releaseAllKeys();
  void repeatKeys(RepeatSetting setting) { repeatSetting_ = setting; }
  bool hostRepeats() const { return repeatSetting_ == RepeatSetting::host; }
  bool displayTaken() const { return taken_; }
  // During showPicture: the emulated moment of the refresh being shown, since the run began (the
  // clock's own time when unpaced).
  std::chrono::nanoseconds refreshMoment() const { return pacer_.lastRefresh(); }
  // The run goes on at another pace (see Pacer::repace); or, after the host held it still (a page
  // paused), at its own pace from now, without racing to catch up.
  // A picture held for a refresh still to come is dropped: the run shows what stands now.
  void repace(PaceSetting pace) {
    countQuietCalls();
    pictureHeld_ = false;
    pacer_.repace(pace);
  }
  void resumePace() {
    countQuietCalls();
    pictureHeld_ = false;
    pacer_.resumeNow();
  }
  // Polls of the keyboard so far, the one being made included; while a held picture is shown,
  // as they stood when it was left.
  uint64_t polls() const { return showingHeld_ ? heldPolls_ : polls_ + quietPollsMade(); }
  // Whether anybody can see the display (a window minimised or covered cannot be): while
  // nobody can, the program flies on but the pacer wakes only ten times a second.
  void displaySeen(bool seen) {
    countQuietCalls();
    pacer_.seen(seen);
  }
  // readInput at poll `poll` as well, besides the first poll after each refresh: for input that
  // is given by poll (a replayed key script asks for the poll of its next press at each read).
  void readInputAtPoll(uint64_t poll) {
    countQuietCalls();
    inputPoll_ = poll;
  }

 private:
  // The backend's part. Each is called with the program's floating-point environment kept.
  // A graphics mode begins: take the display (the terminal's alternate screen, a window).
  virtual void takeDisplay() = 0;
  // A text mode returns, or the run ends: give the display back as it was found.
  virtual void giveDisplayBack() = 0;
  // A refresh moment while the display is taken and `video` is in a graphics mode: show it.
  virtual void showPicture(const VideoState& video) = 0;
  // Text written on the text screen (the error report), in code page 437 bytes.
  virtual void showText(std::string_view text) = 0;
  // Puts the key presses that are waiting into keyQueue(); never waits. Called at the first poll
  // after each refresh, and at the poll that readInputAtPoll asked for.
  virtual void readInput() = 0;
  // The run ends, the display given back: let go of the host's own resources.
  virtual void endRun() {}

  // Costs emulated time; shows the picture when a refresh falls in the write.
  void written(std::size_t bytes) final;
  // Costs emulated time and shows the picture when a refresh falls in the poll, then reads input.
  std::optional<KeyPress> polled() final;
  // Unpaced, the writes and polls up to the next look at the clock (or the next poll that reads
  // input) are let pass uncalled; every entry into this class first counts those made.
  void allowUneventfulCalls();
  void countQuietCalls();

  void refresh();
  // At the moment of a refresh whose wait a key cut short: its picture, as that write left it.
  void showHeld();
  void recordFrame();

  const GlyphSet& glyphs_;
  std::unique_ptr<Clock> clock_;
  Pacer pacer_;
  KeyQueue queue_;
  RepeatSetting repeatSetting_ = RepeatSetting::pc;
  KeyRepeat repeat_;
  const VideoState* video_ = nullptr;
  FrameMaker frames_;
  bool taken_ = false;
  // The picture of a refresh still to come, while the program has gone on to take a key.
  VideoState held_;
  uint64_t heldPolls_ = 0;
  bool pictureHeld_ = false;
  bool showingHeld_ = false;
  LiveRecording* recording_ = nullptr;
  KeyLog keyLog_;
  KeysOut* keysOut_ = nullptr;
  uint64_t polls_ = 0;
  bool inputDue_ = true;             // the first poll reads input
  uint64_t inputPoll_ = UINT64_MAX;  // none asked for
};

}  // namespace tavro
