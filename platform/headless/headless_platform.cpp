#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cfenv>

#include "pc/fault_flags.h"

namespace tavro {

HeadlessPlatform::HeadlessPlatform(const GlyphSet& glyphs, Options options)
    : glyphs_(glyphs), options_(std::move(options)), keys_(std::move(options_.keys)) {
  std::sort(options_.snapshotPasses.begin(), options_.snapshotPasses.end());
  // Counting, the key script and the queue compute in integers; the snapshots keep the flags, and
  // the recording's callbacks must (see Options).
  sayKeepsFlags();
}

void HeadlessPlatform::switchMode(uint8_t adapterMode) {
  if (surface_ && isGraphicsMode(*surface_) && adapterMode != surface_->adapterMode) {
    lastGraphics_ = *surface_;
  }
}

void HeadlessPlatform::written(std::size_t bytes) {
  countQuietCalls();
  bytesWritten_ += bytes;
  if (options_.onWritten && surface_) options_.onWritten(bytes, *surface_);
  allowUneventfulCalls();
}

std::optional<KeyPress> HeadlessPlatform::polled() {
  countQuietCalls();
  const uint64_t pass = ++passes_;
  if (options_.onPolled && surface_) options_.onPolled(*surface_);
  keys_.keysAt(pass, [this](KeyPress key) { queue_.push(key); });
  auto& snaps = options_.snapshotPasses;
  if (nextSnapshot_ < snaps.size() && snaps[nextSnapshot_] <= pass) {
    // Writing pictures is the platform's own business: whatever it does to the floating-point
    // flags must not look like a fault of the program.
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, fault::kAllFlags);
    while (nextSnapshot_ < snaps.size() && snaps[nextSnapshot_] <= pass) {
      if (snaps[nextSnapshot_] == pass && options_.onSnapshot && surface_) {
        options_.onSnapshot(pass, *surface_);
      }
      ++nextSnapshot_;
    }
    std::fesetexceptflag(&flags, fault::kAllFlags);
  }
  if (options_.passLimit && pass >= *options_.passLimit) {
    end({0, HeadlessEnd::Kind::limit});
  }
  // Every poll is due while a recording follows them.
  if (!options_.onPolled) {
    nextDue_ = std::min({keys_.nextPass(),
                         nextSnapshot_ < snaps.size() ? snaps[nextSnapshot_] : UINT64_MAX,
                         options_.passLimit.value_or(UINT64_MAX)});
  }
  const std::optional<KeyPress> key = queue_.pop();
  allowUneventfulCalls();
  return key;
}

void HeadlessPlatform::allowUneventfulCalls() {
  if (options_.onWritten || options_.onPolled || !queue_.empty()) return;
  const uint64_t next = passes_ + 1;
  // Among that many calls at most that many polls: none reaches the one due.
  if (nextDue_ > next) {
    allowQuietCalls(static_cast<uint32_t>(std::min<uint64_t>(nextDue_ - next, UINT32_MAX)));
  }
}

void HeadlessPlatform::countQuietCalls() {
  const QuietCalls made = endQuietCalls();
  passes_ += made.polls;
  bytesWritten_ += made.bytes;
}

void HeadlessPlatform::exit(int status, EndReason reason) {
  countQuietCalls();
  end({status,
       reason == EndReason::programEnd ? HeadlessEnd::Kind::exit : HeadlessEnd::Kind::error});
}

void HeadlessPlatform::end(HeadlessEnd how) {
  if (surface_ != nullptr) final_ = *surface_;
  throw how;
}

const VideoState* HeadlessPlatform::lastPictureOfRun() const {
  if (final_ && isGraphicsMode(*final_)) return &*final_;
  if (lastGraphics_) return &*lastGraphics_;
  return final_ ? &*final_ : nullptr;
}

}  // namespace tavro
