#include "platform/window/window_platform.h"

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend_start.h"
#include "platform/cp437.h"
#include "platform/fp_environment.h"
#include "platform/window/video_start.h"
#include "platform/window/window_layout.h"

namespace tavro {
namespace {

// Between two looks at the window's events while the pacer sleeps. The pacer sleeps until the
// next refresh (a tenth of a second while the window is not seen), so only a slow speed, whose
// single writes outlast many refreshes, sleeps in slices.
constexpr std::chrono::nanoseconds kLongestSleepSlice{200'000'000};

}  // namespace

void WindowPlatform::EventClock::sleepFor(std::chrono::nanoseconds duration) {
  while (duration > kLongestSleepSlice) {
    SteadyClock::sleepFor(kLongestSleepSlice);
    duration -= kLongestSleepSlice;
    owner_.takeEvents();
  }
  SteadyClock::sleepFor(duration);
}

bool WindowPlatform::EventClock::sleepUnlessInput(std::chrono::nanoseconds duration) {
  if (owner_.keyWake_ == nullptr || !owner_.keyWake_->hearing() || duration > kLongestSleepSlice) {
    sleepFor(duration);
    return false;
  }
  return owner_.keyWake_->waitForKey(duration);
}

bool isInvisibleFallback(const char* driver, const char* asked) {
  if (driver == nullptr) return false;
  const bool invisible = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
  return invisible && (asked == nullptr || std::strcmp(asked, driver) != 0);
}

WindowPlatform::WindowPlatform(const GlyphSet& glyphs, Options options)
    : PacedPlatform(glyphs, options.pace, std::make_unique<EventClock>(*this)), options_(options) {
  const RepeatSettingChoice repeat = parseRepeatSetting(std::getenv(kRepeatSettingName));
  if (!repeat.setting) throw PlatformStartError{repeat.problem};
  repeatKeys(*repeat.setting);
  keys_.keepHostRepeats(hostRepeats());
  const PictureScaleChoice scale = parsePictureScale(std::getenv(kScaleSettingName));
  if (!scale.setting) throw PlatformStartError{scale.problem};
  scale_ = *scale.setting;
  const PictureLookChoice look = parsePictureLook(std::getenv(kLookSettingName));
  if (!look.setting) throw PlatformStartError{look.problem};
  look_ = *look.setting;
  const WindowPutChoice put = parseWindowPut(std::getenv(kWindowPutSettingName));
  if (!put.setting) throw PlatformStartError{put.problem};
  put_ = *put.setting;
  // Signals keep their own meaning: SDL would turn Ctrl-C in the starting terminal into a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's surface drawn by hand and sent as it is (X11 shared memory), not through a
  // renderer that SDL would otherwise put behind it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  FpEnvironmentKept kept;
  quietVideoLogs();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  startVideo(videoTries(SDL_getenv("DISPLAY"), SDL_getenv("WAYLAND_DISPLAY"), asked), asked);
  x11Errors_.emplace();
  // The error report is written in the user's characters.
  std::setlocale(LC_CTYPE, "");
}

WindowPlatform::~WindowPlatform() {
  closeWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowPlatform::openWindow() {
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  const PictureRect size = firstWindowSize(usable.w, usable.h);
  // Shown only once its presenter is there: an SDL renderer may destroy the window it is given
  // and make another in its place, which would flash on the screen, and whoever looked for the
  // program's window in between would hold one that is gone.
  window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             size.width, size.height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window_ != nullptr && !options_.renderer) {
    if (put_ == WindowPut::shm) presenter_ = makeX11ShmPresenter(window_, scale_, look_);
    if (presenter_ == nullptr) presenter_ = makeSurfacePresenter(window_, scale_, look_);
  }
  if (window_ != nullptr) {
    if (presenter_ == nullptr) presenter_ = makeRendererPresenter(window_, scale_);
  }
  if (window_ == nullptr || presenter_ == nullptr) {
    const std::string why = SDL_GetError();
    closeWindow();
    SDL_Quit();
    endAfterFailure("the window cannot be opened: " + why);
  }
  watch_ = std::make_unique<X11WindowWatch>(window_);
  keyWake_ = std::make_unique<X11KeyWake>(window_);
  SDL_SetWindowMinimumSize(window_, 160, 120);
  SDL_ShowWindow(window_);
  SDL_GetWindowSize(window_, &sdlSize_.width, &sdlSize_.height);
  SDL_StartTextInput();
  SDL_RaiseWindow(window_);
  hidden_ = false;
  minimised_ = false;
  frames().forget();
}

void WindowPlatform::keysLost() {
  keys_.forgetHeldKeys();
  releaseAllKeys();
}

void WindowPlatform::closeWindow() {
  keysLost();
  presenter_.reset();
  if (window_ != nullptr) {
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
  }
  keyWake_.reset();
  if (watch_ != nullptr) watch_->windowDestroyed();
  watch_.reset();
  window_ = nullptr;
}

void WindowPlatform::showText(std::string_view text) {
  const std::string out = cp437ToLocaleText(text);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

void WindowPlatform::powerOff() {
  exit(0, EndReason::programEnd);
}

void WindowPlatform::takeEvents() {
  SDL_Event event;
  bool showAgain = false;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        powerOff();
      case SDL_WINDOWEVENT:
        windowEvent(event.window, showAgain);
        break;
      case SDL_SYSWMEVENT:
        if (watch_ == nullptr) break;
        {
          const bool wasCovered = watch_->covered();
          watch_->handle(*event.syswm.msg);
          if (presenter_ != nullptr) presenter_->handle(*event.syswm.msg);
          // Destroyed from outside: the end the close button gives.
          if (watch_->destroyedFromOutside()) powerOff();
          if (wasCovered && !watch_->covered()) showAgain = true;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
        if (window_ != nullptr && keys_.handle(event, *this)) toggleFullScreen();
        break;
      default:
        break;
    }
  }
  if (showAgain && video() != nullptr) showPicture(*video(), true);
  displaySeen(window_ == nullptr || seen());
}

void WindowPlatform::windowEvent(const SDL_WindowEvent& event, bool& showAgain) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      powerOff();
    case SDL_WINDOWEVENT_HIDDEN:
      hidden_ = true;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimised_ = true;
      break;
    case SDL_WINDOWEVENT_SHOWN:
      hidden_ = false;
      showAgain = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimised_ = false;
      showAgain = true;
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      sdlSize_ = {event.data1, event.data2};
      showAgain = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      showAgain = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      keysLost();
      break;
    default:
      break;
  }
}

void WindowPlatform::showPicture(const VideoState& video) {
  ++refreshMoments_;
  showPicture(video, false);
}

bool WindowPlatform::seen() const {
  return window_ != nullptr && !hidden_ && !minimised_ && !(watch_ && watch_->covered());
}

void WindowPlatform::toggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowPlatform::showPicture(const VideoState& s, bool whole) {
  if (!seen() || !isGraphicsMode(s)) return;
  if (whole) frames().forget();
  const Frame& frame = frames().take(s);
  if (frame.unchanged() && !presenter_->owes()) return;
  // The drawing area is the window's real size where X11 tells it, else the size SDL reports.
  const WindowSize area = watch_ && watch_->size() ? *watch_->size() : sdlSize_;
  if (presenter_->show(frame, area.width, area.height)) {
    ++picturesShown_;
  } else {
    frames().forget();  // shown in part or not at all: all of it next time
    if (presenter_->lost()) presenter_ = makeSurfacePresenter(window_, scale_, look_);
    if (presenter_ == nullptr) presenter_ = makeRendererPresenter(window_, scale_);
    if (presenter_ == nullptr) endAfterFailure("the window can no longer show its picture");
  }
}

}  // namespace tavro
