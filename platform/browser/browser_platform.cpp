#include "platform/browser/browser_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/browser/browser_keys.h"
#include "platform/browser/browser_page.h"

namespace tavro {
namespace {

int textColumnsOf(uint8_t adapterMode) {
  return adapterMode <= adapter::kText40 ? 40 : 80;
}

}  // namespace

void BrowserPlatform::PageClock::sleepFor(std::chrono::nanoseconds duration) {
  page::sleepFor(static_cast<double>(duration.count()) / 1e6);
}

bool BrowserPlatform::PageClock::sleepUnlessInput(std::chrono::nanoseconds duration) {
  return page::sleepUnlessKey(static_cast<double>(duration.count()) / 1e6);
}

BrowserPlatform::BrowserPlatform(const GlyphSet& glyphs, Options options)
    : PacedPlatform(glyphs, options.pace, std::make_unique<PageClock>()),
      pace_(options.pace),
      linkOf_(std::move(options.linkOf)),
      gifOf_(std::move(options.gifOf)),
      paced_(options.pace.passesPerSecond.has_value()),
      text_(textColumnsOf(DisplayStart{}.adapterMode)) {
  if (options.replay) {
    replay_.emplace(std::move(options.replay->keys));
    replayPasses_ = options.replay->passes;
  }
  repeatKeys(options.repeat);
  page::takeKeys(!replay_);
  page::setState(replay_ ? "playing" : "running");
  page::setPasses(0);
  page::hideProgress();
  page::say("");
  showPlayed();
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
  drawPicture(video);
  showPlayed();
  choiceDue_ = true;
  if (!paced_) page::yieldMoment();
}

void BrowserPlatform::showText(std::string_view text) {
  text_.write(text);
  if (!displayTaken()) showTextScreen();
}

void BrowserPlatform::readInput() {
  const uint64_t poll = polls();
  if (replay_) {
    replay_->keysAt(poll, [this](KeyPress key) { keyQueue().push(key); });
    // The script's keys enter at their own polls, and it stops inside its last: the polls in
    // between need no look at the script.
    readInputAtPoll(std::min(replay_->nextPass(), replayPasses_));
    if (poll >= replayPasses_) {
      holdHere("stopped", "The shared flight stopped inside poll " + std::to_string(poll) +
                              ": fly on from here, or fly again.");
      flyOnLive();
    }
  }
  // The buttons are looked at once a refresh: a replay reads its keys at their polls too, and
  // asking the page each time would cost more than the pass.
  const bool choiceDue = std::exchange(choiceDue_, false);
  if (choiceDue && takeChoice(poll) == page::Choice::share) {
    const char* state = replay_ ? "playing" : "running";
    holdHere("paused", "Held inside poll " + std::to_string(poll) +
                           " for the link: fly on from here, or fly again.");
    page::setState(state);
    page::say("");
  }
  if (replay_) return;
  // What was typed since the last look; beyond the queue's 15 presses, keys are dropped. A
  // held key repeats from the paced base, whose repeat the browser's own repeats would double.
  while (const std::optional<page::KeyEvent> event = page::takeKey()) {
    const KeyPress key = unpackedKeyPress(event->packed);
    if (event->allUp) {
      releaseAllKeys();
    } else if (event->up) {
      keyUp(key);
    } else if (!event->repeat || hostRepeats()) {
      keyDown(key);
    }
  }
}

// The end of the program (x, or the error report): the text screen stays with the link to the
// whole flight, until the person asks to fly again.
void BrowserPlatform::endRun() {
  page::takeKeys(false);
  page::setPasses(polls());
  page::hideProgress();
  offerLinkToHere(polls() + 1);
  page::setState("ended");
  page::say("The program has ended.");
  while (takeChoice(polls() + 1) != page::Choice::flyAgain) page::sleepFor(100);
  throw RunAgain{};
}

void BrowserPlatform::holdHere(const char* state, const std::string& line) {
  // Inside the poll, before it takes a key: the picture as it stands, whatever the refreshes
  // showed, which is what a replay stopped inside this poll shows. What changed since the last
  // refresh is drawn over what that one left.
  if (displayTaken() && video() != nullptr && isGraphicsMode(*video())) {
    drawPicture(*video());
  } else {
    showTextScreen();
  }
  page::setPasses(polls());
  offerLinkToHere(polls());
  page::setState(state);
  page::say(line);
  const bool taking = !replay_;
  page::takeKeys(false);
  while (true) {
    const page::Choice choice = takeChoice(polls());
    if (choice == page::Choice::flyOn) break;
    if (choice == page::Choice::flyAgain) throw RunAgain{};
    page::sleepFor(50);
  }
  page::takeKeys(taking);
  resumePace();  // the time held is the person's, not the run's
}

// A shared flight goes on from its last poll with keys from the person, at a person's pace.
void BrowserPlatform::flyOnLive() {
  replay_.reset();
  if (!paced_) {
    pace_ = PaceSetting{};
    repace(pace_);
    paced_ = true;
  }
  page::hideProgress();
  page::takeKeys(true);
  page::setState("running");
  page::say("");
}

void BrowserPlatform::offerLinkToHere(uint64_t passes) {
  if (linkOf_) page::offerLink(linkOf_(keyLog().keys(), passes));
}

page::Choice BrowserPlatform::takeChoice(uint64_t passes) {
  const page::Choice choice = page::takeChoice();
  if (choice != page::Choice::saveGif) return choice;
  offerGifToHere(passes);
  return page::Choice::none;
}

void BrowserPlatform::offerGifToHere(uint64_t passes) {
  // The page's pace; an unpaced run is recorded at the default pace, as tavro-replay records.
  const uint32_t speed = pace_.passesPerSecond.value_or(kDefaultPassesPerSecond);
  std::vector<uint8_t> gif;
  if (gifOf_) gif = gifOf_(keyLog().keys(), passes, speed);
  page::offerGif(gif, passes, speed);
}

void BrowserPlatform::showPlayed() {
  if (!replay_ || !pace_.passesPerSecond) return;
  const double speed = *pace_.passesPerSecond;
  const double shown = static_cast<double>(polls()) / speed;
  const double total = static_cast<double>(replayPasses_) / speed;
  page::showProgress(shown, total);
  char line[96];
  std::snprintf(line, sizeof line, "Playing a shared flight: %.1f s of %.1f s", shown, total);
  page::say(line);
}

void BrowserPlatform::drawPicture(const VideoState& s) {
  page::setPasses(polls());
  const Frame& frame = frames().take(s);
  if (frame.unchanged()) return;
  showFrame(frame);
}

void BrowserPlatform::showTextScreen() {
  showFrame(frames().take(text_, glyphs()));
  page::setPasses(polls());
}

// The rectangle of the frame that changed, as RGBA, in a picture kept whole (so that the page can
// draw it all again when the browser loses the canvas); only that rectangle is drawn.
void BrowserPlatform::showFrame(const Frame& frame) {
  const std::size_t width = static_cast<std::size_t>(frame.width);
  rgba_.resize(width * static_cast<std::size_t>(frame.height) * 4);
  std::array<std::array<uint8_t, 4>, 4> rgba{};
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    const std::array<uint8_t, 3> c = rgbBytes(frame.rgb[i]);
    rgba[i] = {c[0], c[1], c[2], 255};
  }
  const PixelRect& r = frame.changed;
  for (int y = r.top; y < r.bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * width;
    for (std::size_t i = row + static_cast<std::size_t>(r.left);
         i < row + static_cast<std::size_t>(r.right); ++i) {
      std::memcpy(&rgba_[4 * i], rgba[frame.indices[i]].data(), 4);
    }
  }
  page::showPicture(rgba_.data(), frame.width, frame.height, r.left, r.top, r.right, r.bottom);
}

}  // namespace tavro
