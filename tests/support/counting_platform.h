// What the backends' probes share: their reports on file descriptor 3, one line at a time, so
// that they never mix with what the program writes; and the backend as the program sees it,
// with every poll counted.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace tavro::testing {

// The probe ends when the reader has gone: what it would report then is read by nobody.
inline void report(const std::string& line) {
  const std::string text = line + "\n";
  if (write(3, text.data(), text.size()) < 0) std::_Exit(3);
}

// Often enough to time the pace to a fraction of a percent, seldom enough to cost nothing.
inline constexpr uint64_t kPassesPerReport = 20;

// Forwards everything to `inner`, for a probe's platform that changes only some of it.
class ForwardingPlatform : public Platform {
 public:
  explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}
  DisplayStart displayStart() override { return inner_.displayStart(); }
  void attach(const VideoState& surface) override { inner_.attach(surface); }
  void switchMode(uint8_t adapterMode) override { inner_.switchMode(adapterMode); }
  void writeText(std::string_view text) override { inner_.writeText(text); }
  const GlyphSet& glyphs() override { return inner_.glyphs(); }
  [[noreturn]] void exit(int status, EndReason reason) override {
    inner_.exit(status, reason);
    std::abort();  // not reached: the backend's exit ends the process
  }

 protected:
  Platform& inner() { return inner_; }
  void written(std::size_t bytes) override { inner_.surfaceWritten(bytes); }
  std::optional<KeyPress> polled() override { return inner_.takeKey(); }

 private:
  Platform& inner_;
};

// Forwards everything to `inner`; every kPassesPerReport-th poll first calls `reportPasses` (when
// there is one) with the polls so far.
class CountingPlatform final : public ForwardingPlatform {
 public:
  CountingPlatform(Platform& inner, std::function<void(uint64_t passes)> reportPasses)
      : ForwardingPlatform(inner), reportPasses_(std::move(reportPasses)) {}
  // The key presses the program has taken so far.
  uint64_t keysTaken() const { return keys_; }

 private:
  std::optional<KeyPress> polled() override {
    if (++passes_ % kPassesPerReport == 0 && reportPasses_) reportPasses_(passes_);
    const std::optional<KeyPress> key = inner().takeKey();
    if (key) ++keys_;
    return key;
  }

  std::function<void(uint64_t)> reportPasses_;
  uint64_t passes_ = 0;
  uint64_t keys_ = 0;
};

}  // namespace tavro::testing
