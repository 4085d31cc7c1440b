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
  page::takeKeys(!replay_);
  page::setState("running");
  page::setPasses(0);
  showTextScreen();
}

void BrowserPlatform::takeDisplay() {
  frames().forget();  // the first picture is drawn whole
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
  while (const std::optional<int> packed = page::takeKey()) {
    keyQueue().push(unpackedKeyPress(*packed));
  }
}

void BrowserPlatform::endRun() {
  page::takeKeys(false);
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
  page::setPasses(polls());
  if (whole) frames().forget();
  const Frame& frame = frames().take(s);
  if (frame.unchanged()) return;
  showFrame(frame);
}

void BrowserPlatform::showTextScreen() {
  showFrame(frames().take(text_, glyphs()));
  page::setPasses(polls());
}

// The rows of the frame that changed, as RGBA; the page is handed them all at once.
void BrowserPlatform::showFrame(const Frame& frame) {
  const int first = frame.changedRows.front().first;
  const int last = frame.changedRows.back().end - 1;
  rgba_.resize(static_cast<std::size_t>(frame.width * frame.height * 4));
  std::array<std::array<uint8_t, 4>, 4> rgba{};
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    const std::array<uint8_t, 3> c = rgbBytes(frame.rgb[i]);
    rgba[i] = {c[0], c[1], c[2], 255};
  }
  const std::size_t from = static_cast<std::size_t>(first * frame.width);
  const std::size_t to = static_cast<std::size_t>((last + 1) * frame.width);
  for (std::size_t i = from; i < to; ++i)
    std::memcpy(&rgba_[4 * i], rgba[frame.indices[i]].data(), 4);
  page::showPicture(rgba_.data(), frame.width, frame.height, first, last);
}

}  // namespace tavro
