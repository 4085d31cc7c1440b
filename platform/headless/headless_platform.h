// The headless platform: no display and no keyboard. Key presses come from a script, the clock is
// the pass counter (one pass is one poll of the keyboard), pictures are taken at polls, and what
// is written to the text screen is kept. Its exit unwinds to the caller, so that tests and the
// replay tool can run the whole program and look at the result.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/key_queue.h"
#include "platform/platform.h"
#include "platform/replay_script.h"

namespace tavro {

// Thrown by the headless platform where a real one would end the process.
struct HeadlessEnd {
  enum class Kind { exit, error, limit };
  int status = 0;
  Kind kind = Kind::exit;
};

class HeadlessPlatform final : public Platform {
 public:
  struct Options {
    std::vector<ReplayKey> keys;  // each enters the queue just before poll number `pass`
    // Stop inside poll number N, before it takes a key.
    std::optional<uint64_t> passLimit;
    // Called at these polls, before the poll takes a key, with the video state as it stands.
    std::vector<uint64_t> snapshotPasses;
    std::function<void(uint64_t pass, const VideoState&)> onSnapshot;
    // Called after every write of the picture and at every poll, with the video state as it
    // stands: what a recording of the run as the paced display shows it needs. They run in the
    // program's floating-point environment, at every write, and must leave its exception flags
    // as they found them (the platform keeps the flags, so the program does not look after a
    // placement): the arithmetic of times raises no flag the program looks for, and whatever
    // does more keeps the flags itself (GifTimeline).
    std::function<void(std::size_t bytes, const VideoState&)> onWritten;
    std::function<void(const VideoState&)> onPolled;
  };

  HeadlessPlatform(const GlyphSet& glyphs, Options options);
  explicit HeadlessPlatform(const GlyphSet& glyphs) : HeadlessPlatform(glyphs, Options{}) {}

  DisplayStart displayStart() override { return DisplayStart{}; }
  void attach(const VideoState& video) override { surface_ = &video; }
  void switchMode(uint8_t adapterMode) override;
  void writeText(std::string_view text) override { text_.append(text); }
  const GlyphSet& glyphs() override { return glyphs_; }
  [[noreturn]] void exit(int status, EndReason reason) override;

  // Puts a key press into the queue now (dropped when 15 are waiting).
  bool press(KeyPress key) {
    countQuietCalls();
    return queue_.push(key);
  }

  uint64_t passes() const { return passes_ + quietPollsMade(); }
  std::size_t bytesWritten() const { return bytesWritten_ + quietBytesMade(); }
  const std::string& textScreen() const { return text_; }
  // The video state as it stood when the display last left a graphics mode, if it ever did.
  const std::optional<VideoState>& lastGraphicsPicture() const { return lastGraphics_; }
  // The video state as it stood when the run ended (the screen layer may be gone by then).
  const std::optional<VideoState>& finalSurface() const { return final_; }
  // The last graphics picture before the run ended: the video state itself when the run ended in a
  // graphics mode, else the picture the display last left; empty when it never showed one.
  const VideoState* lastPictureOfRun() const;

 private:
  const GlyphSet& glyphs_;
  const VideoState* surface_ = nullptr;
  Options options_;
  ReplayWalk keys_;
  std::size_t nextSnapshot_ = 0;
  KeyQueue queue_;
  uint64_t passes_ = 0;
  uint64_t nextDue_ = 0;  // the next poll with a key, a snapshot or the limit; 0: the next one
  std::size_t bytesWritten_ = 0;
  std::string text_;
  std::optional<VideoState> lastGraphics_;
  std::optional<VideoState> final_;

  void written(std::size_t bytes) override;
  std::optional<KeyPress> polled() override;
  // Up to the poll before the next one due, with no key waiting and no callback to call, the
  // writes and polls are let pass uncalled; every entry that looks at the counts first counts
  // those made.
  void allowUneventfulCalls();
  void countQuietCalls();
  [[noreturn]] void end(HeadlessEnd how);
};

}  // namespace tavro
