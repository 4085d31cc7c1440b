#include "platform/window/window_platform.h"

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/display_choice.h"
#include "platform/fp_environment.h"

namespace tavro {
namespace {

// Between two looks at the window's events while the pacer sleeps.
constexpr std::chrono::nanoseconds kLongestSleepSlice{20'000'000};

uint32_t argbOf(uint8_t colour) {
  return 0xFF000000u | kColourRgb[colour & 15u];
}

}  // namespace

void WindowPlatform::EventClock::sleepFor(std::chrono::nanoseconds duration) {
  while (duration > kLongestSleepSlice) {
    SteadyClock::sleepFor(kLongestSleepSlice);
    duration -= kLongestSleepSlice;
    owner_.takeEvents();
  }
  SteadyClock::sleepFor(duration);
}

bool isInvisibleFallback(const char* driver, const char* asked) {
  if (driver == nullptr) return false;
  const bool invisible = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
  return invisible && (asked == nullptr || std::strcmp(asked, driver) != 0);
}

WindowPlatform::WindowPlatform(const GlyphSet& glyphs, Options options)
    : PacedPlatform(glyphs, options.pace, std::make_unique<EventClock>(*this)) {
  // Signals keep their own meaning: SDL would turn Ctrl-C in the starting terminal into a quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  FpEnvironmentKept kept;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw PlatformStartError{std::string("SDL's video does not start: ") + SDL_GetError()};
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (isInvisibleFallback(driver, SDL_getenv("SDL_VIDEODRIVER"))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw PlatformStartError{"no graphical display for a window (SDL found only its " +
                             std::string(driver) + " driver); set DISPLAY or WAYLAND_DISPLAY"};
  }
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
  window_ =
      SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                       size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ != nullptr) {
    // No vertical sync: the pacer keeps time, and a present that waited would upset it.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (window_ == nullptr || renderer_ == nullptr) {
    const std::string why = SDL_GetError();
    closeWindow();
    SDL_Quit();
    endAfterFailure("the window cannot be opened: " + why);
  }
  SDL_SetWindowMinimumSize(window_, 160, 120);
  SDL_StartTextInput();
  SDL_RaiseWindow(window_);
  shownOnce_ = false;
}

void WindowPlatform::closeWindow() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) {
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
  }
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  textureWidth_ = 0;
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
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) powerOff();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          showAgain = true;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_TEXTINPUT:
        if (window_ != nullptr && keys_.handle(event, keyQueue())) toggleFullScreen();
        break;
      default:
        break;
    }
  }
  if (showAgain && video() != nullptr) showPicture(*video(), true);
}

void WindowPlatform::toggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowPlatform::showPicture(const VideoState& s, bool evenIfUnchanged) {
  if (window_ == nullptr || !isGraphicsMode(s)) return;
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  const PictureRect rect = letterboxPicture(outputWidth, outputHeight);
  const std::array<uint8_t, 4> colours = pictureColours(s);
  if (!evenIfUnchanged && shownOnce_ && rect == lastRect_ && colours == lastColours_ &&
      std::memcmp(lastPicture_.data(), s.pixels.data(), lastPicture_.size()) == 0) {
    return;
  }
  std::memcpy(lastPicture_.data(), s.pixels.data(), lastPicture_.size());
  lastColours_ = colours;
  lastRect_ = rect;
  shownOnce_ = true;

  const int width = pictureWidth(s);
  if (texture_ == nullptr || textureWidth_ != width) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, kScreenHeight);
    if (texture_ == nullptr) return;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);  // crisp pixels
    textureWidth_ = width;
    argb_.assign(static_cast<std::size_t>(width) * kScreenHeight, 0);
  }
  std::array<uint32_t, 4> argb{};
  for (std::size_t i = 0; i < 4; ++i) argb[i] = argbOf(colours[i]);
  for (int y = 0; y < kScreenHeight; ++y) {
    uint32_t* row = argb_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) row[x] = argb[pictureIndex(s, x, y)];
  }
  SDL_UpdateTexture(texture_, nullptr, argb_.data(), width * 4);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect to{rect.x, rect.y, rect.width, rect.height};
  SDL_RenderCopy(renderer_, texture_, nullptr, &to);
  SDL_RenderPresent(renderer_);
}

}  // namespace tavro
