// TAVRO_RECORD: a live run recorded as an animated GIF, in whichever display, in the same way as
// tavro-replay --gif: a frame every 20 ms of the pacing's time, showing the picture as the write
// that crossed the frame's moment left it. The file is written however the program ends: by its
// own end or the error report (finish), or by a signal (the handlers installed here write the
// frames so far and the GIF's end with async-signal-safe calls only). A process killed outright
// leaves no GIF.
#pragma once

#include <optional>
#include <string>

#include "pc/video_state.h"
#include "platform/gif_recorder.h"

namespace tavro {

inline constexpr const char* kRecordSetting = "TAVRO_RECORD";

struct RecordSettingChoice {
  std::optional<std::string> file;  // empty: no recording
  std::string problem;              // one line, when the value cannot be used
};
// Reads the value of TAVRO_RECORD: absent or empty for none, else a file name ending in ".gif".
RecordSettingChoice parseRecordSetting(const char* value);

class LiveRecording {
 public:
  // Opens the file; ok() tells whether it could be. While it lives, it is the recording that
  // the ending signals finish.
  // `label` names the setting in messages ("--record", or TAVRO_RECORD).
  explicit LiveRecording(const std::string& file, std::string label = kRecordSetting);
  ~LiveRecording();
  LiveRecording(const LiveRecording&) = delete;
  LiveRecording& operator=(const LiveRecording&) = delete;

  bool ok() const { return gif_.ok(); }
  const std::string& problem() const { return gif_.problem(); }
  const std::string& label() const { return label_; }

  // The display stands at `ns` of the pacing's time, the surface as the last write left it.
  void at(double ns, const VideoState& surface) { timeline_.at(ns, surface); }
  // The display leaves the graphics mode: its last picture is the recording's last.
  void leavingGraphics(const VideoState& surface) { gif_.frames(surface, 1); }
  // The program ends: the file is put in place. False, with problem(), when it could not be.
  bool finish();
  // The recording that lives, if any, finished as an ending signal finishes it: for an end that
  // runs nothing else. Async-signal-safe.
  static void finishAbruptly() noexcept;

 private:
  GifRecorder gif_;
  GifTimeline timeline_;
  std::string label_;
};

}  // namespace tavro
