#include "platform/browser/browser_platform.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/browser/browser_keys.h"
#include "platform/browser/browser_page.h"

namespace tavro {
namespace {

// A replay runs unpaced.
PaceSetting paceOf(const BrowserPlatform::Options& options) {
  return options.replay ? PaceSetting{std::nullopt} : options.pace;
}

int textColumnsOf(uint8_t adapterMode) {
  return adapterMode <= adapter::kText40 ? 40 : 80;
}

}  // namespace

void BrowserPlatform::PageClock::sleepFor(std::chrono::nanoseconds duration) {
  page::sleepFor(static_cast<double>(duration.count()) / 1e6);
}

BrowserPlatform::BrowserPlatform(const GlyphSet& glyphs, Options options)
    : PacedPlatform(glyphs, paceOf(options), std::make_unique<PageClock>()),
      replay_(std::move(options.replay)),
      paced_(!replay_ && options.pace.passesPerSecond.has_value()),
      text_(textColumnsOf(DisplayStart{}.adapterMode)) {
  if (replay_) {
    readInputAtEveryPoll();  // the script's keys enter at their own polls
    std::stable_sort(replay_->keys.begin(), replay_->keys.end(),
                     [](const ReplayKey& a, const ReplayKey& b) { return a.pass < b.pass; });
  }
  repeatKeys(options.repeat);
  page::takeKeys(!replay_, hostRepeats());
  page::setState("running");
  page::setPasses(0);
  showTextScreen();
}

void BrowserPlatform::takeDisplay() {
  lastPicture_.clear();  // the first picture is drawn whole
}

void BrowserPlatform::giveDisplayBack() {
  // The text mode found at start returns, its screen cleared as a mode set clears it.
  text_.clear(textColumnsOf(DisplayStart{}.adapterMode));
  showTextScreen();
}

// A refresh moment. Unpaced nothing waits, so this is also where the browser gets its moment to
// repaint and to hand over keys.
void BrowserPlatform::showPicture(const VideoState& video) {
  drawPicture(video, false);
  if (!paced_) page::yieldMoment();
}

void BrowserPlatform::showText(std::string_view text) {
  text_.write(text);
  if (!displayTaken()) showTextScreen();
}

void BrowserPlatform::readInput() {
  if (replay_) {
    const uint64_t poll = polls();
    const std::vector<ReplayKey>& keys = replay_->keys;
    while (nextKey_ < keys.size() && keys[nextKey_].pass <= poll) {
      if (keys[nextKey_].pass == poll) keyQueue().push(keys[nextKey_].key);
      ++nextKey_;
    }
    if (poll >= replay_->passes) stop();
    return;
  }
  // What was typed since the last poll; beyond the queue's 15 presses, keys are dropped.
  while (const std::optional<page::PageKey> k = page::takeKey()) {
    switch (k->change) {
      case page::KeyChange::down:
        keyDown(unpackedKeyPress(k->packed));
        break;
      case page::KeyChange::up:
        keyUp(unpackedKeyPress(k->packed));
        break;
      case page::KeyChange::allUp:
        releaseAllKeys();
        break;
    }
  }
}

void BrowserPlatform::endRun() {
  page::takeKeys(false, hostRepeats());
  page::setPasses(polls());
  page::setState("ended");
  page::say("The program has ended. Reload the page to start again.");
}

// Inside the last poll of a replay: the picture as it stands, whatever the refreshes showed.
void BrowserPlatform::stop() {
  if (displayTaken() && video() != nullptr && isGraphicsMode(*video())) {
    drawPicture(*video(), true);
  } else {
    showTextScreen();
  }
  page::setPasses(polls());
  page::setState("stopped");
  page::say("Replayed: the run stopped inside poll " + std::to_string(polls()) + ".");
  throw ReplayStopped{};
}

void BrowserPlatform::drawPicture(const VideoState& s, bool whole) {
  const std::array<uint8_t, 4> colours = pictureColours(s);
  const int width = pictureWidth(s);
  const std::size_t rgbaBytes = static_cast<std::size_t>(width * kScreenHeight * 4);
  page::setPasses(polls());
  // The rows that differ from the picture shown last; all of them after a change of colours or
  // of size.
  int first = 0;
  int last = kScreenHeight - 1;
  if (!whole && lastPicture_.size() == kPixelBytes && colours == lastColours_ &&
      rgba_.size() == rgbaBytes) {
    const auto rowDiffers = [&](int y) {
      const std::size_t at = static_cast<std::size_t>(y * kBytesPerRow);
      return std::memcmp(lastPicture_.data() + at, s.pixels.data() + at, kBytesPerRow) != 0;
    };
    while (first < kScreenHeight && !rowDiffers(first)) ++first;
    if (first == kScreenHeight) return;  // unchanged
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
    for (int x = 0; x < width; ++x, out += 4) {
      std::memcpy(out, rgba[pictureIndex(s, x, y)].data(), 4);
    }
  }
  page::showPicture(rgba_.data(), width, kScreenHeight, first, last);
}

void BrowserPlatform::showTextScreen() {
  text_.draw(glyphs(), rgba_);
  lastPicture_.clear();  // the next graphics picture is drawn whole
  page::showPicture(rgba_.data(), text_.pixelWidth(), text_.pixelHeight(), 0,
                    text_.pixelHeight() - 1);
  page::setPasses(polls());
}

}  // namespace tavro
