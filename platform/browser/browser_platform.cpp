#include "platform/browser/browser_platform.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/browser/browser_keys.h"
#include "platform/browser/browser_page.h"
#include "platform/fp_environment.h"
#include "platform/picture.h"

namespace tavro {
namespace {

// A replay runs unpaced.
PaceSetting paceOf(bool replay, const PaceSetting& pace) {
  return replay ? PaceSetting{std::nullopt} : pace;
}

bool isTextMode(uint8_t adapterMode) {
  return adapterMode <= adapter::kText80;
}

int textColumnsOf(uint8_t adapterMode) {
  return adapterMode <= adapter::kText40 ? 40 : 80;
}

}  // namespace

std::chrono::nanoseconds BrowserPlatform::PageClock::now() {
  if (!coarse_ || reads_++ % kReadsPerLook == 0) last_ = SteadyClock::now();
  return last_;
}

void BrowserPlatform::PageClock::sleepFor(std::chrono::nanoseconds duration) {
  page::sleepFor(static_cast<double>(duration.count()) / 1e6);
}

BrowserPlatform::BrowserPlatform(const GlyphSet& glyphs, Options options)
    : glyphs_(glyphs),
      replay_(std::move(options.replay)),
      clock_(!paceOf(replay_.has_value(), options.pace).passesPerSecond.has_value()),
      pacer_(clock_, paceOf(replay_.has_value(), options.pace)),
      text_(textColumnsOf(DisplayStart{}.adapterMode)) {
  if (replay_) {
    std::stable_sort(replay_->keys.begin(), replay_->keys.end(),
                     [](const ScriptedKey& a, const ScriptedKey& b) { return a.pass < b.pass; });
  }
  page::takeKeys(!replay_);
  page::setState("running");
  page::setPasses(0);
  showTextScreen();
}

void BrowserPlatform::switchMode(uint8_t adapterMode) {
  FpEnvironmentKept kept;
  if (isTextMode(adapterMode)) {
    // Setting a text mode clears its screen.
    text_.clear(textColumnsOf(adapterMode));
    showTextScreen();
  } else {
    textShown_ = false;
  }
}

void BrowserPlatform::surfaceWritten(std::size_t bytes) {
  FpEnvironmentKept kept;
  if (pacer_.written(bytes)) refresh();
}

void BrowserPlatform::writeText(std::string_view text) {
  FpEnvironmentKept kept;
  text_.write(text);
  if (textShown_) showTextScreen();
}

std::optional<KeyPress> BrowserPlatform::takeKey() {
  FpEnvironmentKept kept;
  ++passes_;
  if (replay_) {
    const std::vector<ScriptedKey>& keys = replay_->keys;
    while (nextKey_ < keys.size() && keys[nextKey_].pass <= passes_) {
      if (keys[nextKey_].pass == passes_) queue_.push(keys[nextKey_].key);
      ++nextKey_;
    }
    if (passes_ >= replay_->passes) stop();
  }
  if (pacer_.polled()) refresh();
  if (!replay_) {
    // What was typed since the last poll; beyond the queue's 15 presses, keys are dropped.
    while (const std::optional<int> packed = page::takeKey())
      queue_.push(unpackedKeyPress(*packed));
  }
  return queue_.pop();
}

void BrowserPlatform::exit(int status, EndReason reason) {
  {
    FpEnvironmentKept kept;
    if (!textShown_) showPicture(true);
    page::takeKeys(false);
    page::setPasses(passes_);
    page::setState("ended");
    page::say(
        reason == EndReason::errorReport
            ? "The program has ended with the error report above. Reload the page to start again."
            : "The program has ended. Reload the page to start again.");
  }
  throw BrowserEnd{
      status, reason == EndReason::errorReport ? BrowserEnd::Kind::error : BrowserEnd::Kind::exit};
}

void BrowserPlatform::stop() {
  if (textShown_) {
    showTextScreen();
  } else {
    showPicture(true);
  }
  page::setPasses(passes_);
  page::setState("stopped");
  page::say("Replayed: the run stopped inside poll " + std::to_string(passes_) + ".");
  throw BrowserEnd{0, BrowserEnd::Kind::stopped};
}

// A refresh of the display: the picture as it stands now. Unpaced, nothing waits, so this is
// where the browser gets its moment to repaint and to hand over keys.
void BrowserPlatform::refresh() {
  if (textShown_) {
    page::setPasses(passes_);
  } else {
    showPicture(false);
  }
  if (!pacer_.paced()) page::yieldMoment();
}

void BrowserPlatform::showPicture(bool evenIfUnchanged) {
  if (surface_ == nullptr || !isGraphicsMode(*surface_)) return;
  const DisplaySurface& s = *surface_;
  const std::array<uint8_t, 4> colours = pictureColours(s);
  const int width = pictureWidth(s);
  const std::size_t rgbaBytes = static_cast<std::size_t>(width * kPictureHeight * 4);
  page::setPasses(passes_);
  // The rows that differ from the picture shown last; all of them after a change of colours or
  // of size.
  int first = 0;
  int last = kPictureHeight - 1;
  const bool comparable = lastPicture_.size() == kPixelBytes && colours == lastColours_ &&
                          rgba_.size() == rgbaBytes && !evenIfUnchanged;
  if (comparable) {
    const auto rowDiffers = [&](int y) {
      const std::size_t at = static_cast<std::size_t>(y * kBytesPerRow);
      return std::memcmp(lastPicture_.data() + at, s.pixels.data() + at, kBytesPerRow) != 0;
    };
    while (first < kPictureHeight && !rowDiffers(first)) ++first;
    if (first == kPictureHeight) return;  // unchanged
    while (!rowDiffers(last)) --last;
  }
  lastPicture_.assign(s.pixels.begin(), s.pixels.begin() + kPixelBytes);
  lastColours_ = colours;

  rgba_.resize(rgbaBytes);
  std::array<std::array<uint8_t, 4>, 4> rgba{};
  for (std::size_t i = 0; i < 4; ++i) {
    const uint32_t rgb = kColourRgb[colours[i] & 15u];
    rgba[i] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
               static_cast<uint8_t>(rgb), 255};
  }
  for (int y = first; y <= last; ++y) {
    uint8_t* out = rgba_.data() + static_cast<std::size_t>(y * width * 4);
    for (int x = 0; x < width; ++x, out += 4)
      std::memcpy(out, rgba[pictureIndex(s, x, y)].data(), 4);
  }
  page::showPicture(rgba_.data(), width, kPictureHeight, first, last);
}

void BrowserPlatform::showTextScreen() {
  textShown_ = true;
  text_.draw(glyphs_, rgba_);
  lastPicture_.clear();  // the next graphics picture is drawn whole
  page::showPicture(rgba_.data(), text_.pixelWidth(), text_.pixelHeight(), 0,
                    text_.pixelHeight() - 1);
  page::setPasses(passes_);
}

}  // namespace tavro
