// Keys in the window: SDL's key and text events, synthesised on SDL's dummy video driver, taken
// by the backend into its queue as the PC's key presses; the window's life with the graphics
// mode; the close button as the power switch.
#include "platform/window/window_keys.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <functional>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/window/window_platform.h"
#include "support/processes.h"

namespace tavro {
namespace {

// One synthesised event: a key going down (keycode and modifiers), or text.
struct Ev {
  SDL_Keycode key = SDLK_UNKNOWN;
  uint16_t modifiers = KMOD_NONE;
  const char* text = nullptr;
};
Ev down(SDL_Keycode key, uint16_t modifiers = KMOD_NONE) {
  return {key, modifiers, nullptr};
}
Ev text(const char* t) {
  return {SDLK_UNKNOWN, KMOD_NONE, t};
}

struct EventCase {
  const char* what;
  std::vector<Ev> events;
  std::vector<KeyPress> expected;
};

const EventCase kEventCases[] = {
    {"a letter: its key, then its text", {down(SDLK_p), text("p")}, {{'p', 0}}},
    {"a shifted letter",
     {down(SDLK_LSHIFT, KMOD_LSHIFT), down(SDLK_x, KMOD_LSHIFT), text("X")},
     {{'X', 0}}},
    {"u grave on an Italian keyboard", {down(0xF9), text("\xc3\xb9")}, {{0x97, 0}}},
    {"a character outside code page 437 gives nothing, the next one comes",
     {down(SDLK_e, KMOD_RALT), text("\xe2\x82\xac"), down(SDLK_a), text("a")},
     {{'a', 0}}},
    {"AltGr types its character instead of Alt", {down(SDLK_q, KMOD_RALT), text("@")}, {{'@', 0}}},
    {"text of several characters", {text("o\xc3\xa0p")}, {{'o', 0}, {0x85, 0}, {'p', 0}}},
    {"Ctrl+C gives its control code and its text is dropped",
     {down(SDLK_LCTRL, KMOD_LCTRL), down(SDLK_c, KMOD_LCTRL), text("c")},
     {{3, 0}}},
    {"Ctrl+Z", {down(SDLK_z, KMOD_RCTRL)}, {{26, 0}}},
    {"Alt+Q gives the scan code of Q and its text is dropped",
     {down(SDLK_LALT, KMOD_LALT), down(SDLK_q, KMOD_LALT), text("q")},
     {{0, 16}}},
    {"Alt+A", {down(SDLK_a, KMOD_LALT)}, {{0, 30}}},
    {"Alt+Z", {down(SDLK_z, KMOD_LALT)}, {{0, 44}}},
    {"Alt+1", {down(SDLK_1, KMOD_LALT)}, {{0, 120}}},
    {"Alt with a letter outside ASCII gives nothing", {down(0xF9, KMOD_LALT)}, {}},
    {"Enter", {down(SDLK_RETURN)}, {{13, 0}}},
    {"keypad Enter", {down(SDLK_KP_ENTER)}, {{13, 0}}},
    {"Backspace", {down(SDLK_BACKSPACE)}, {{8, 0}}},
    {"Tab", {down(SDLK_TAB)}, {{9, 0}}},
    {"Shift+Tab", {down(SDLK_TAB, KMOD_LSHIFT)}, {{0, 15}}},
    {"Esc", {down(SDLK_ESCAPE)}, {{27, 0}}},
    {"F1", {down(SDLK_F1)}, {{0, 59}}},
    {"F10", {down(SDLK_F10)}, {{0, 68}}},
    {"F11", {down(SDLK_F11)}, {{0, 133}}},
    {"F12", {down(SDLK_F12)}, {{0, 134}}},
    {"Shift+F2", {down(SDLK_F2, KMOD_LSHIFT)}, {{0, 85}}},
    {"Home", {down(SDLK_HOME)}, {{0, 71}}},
    {"Up", {down(SDLK_UP)}, {{0, 72}}},
    {"PgUp", {down(SDLK_PAGEUP)}, {{0, 73}}},
    {"Left", {down(SDLK_LEFT)}, {{0, 75}}},
    {"Right", {down(SDLK_RIGHT)}, {{0, 77}}},
    {"End", {down(SDLK_END)}, {{0, 79}}},
    {"Down", {down(SDLK_DOWN)}, {{0, 80}}},
    {"PgDn", {down(SDLK_PAGEDOWN)}, {{0, 81}}},
    {"Ins", {down(SDLK_INSERT)}, {{0, 82}}},
    {"Del", {down(SDLK_DELETE)}, {{0, 83}}},
    {"Ctrl+Left", {down(SDLK_LEFT, KMOD_LCTRL)}, {{0, 115}}},
    {"keypad 8 without Num Lock is Up", {down(SDLK_KP_8)}, {{0, 72}}},
    {"keypad 8 with Num Lock types 8", {down(SDLK_KP_8, KMOD_NUM), text("8")}, {{'8', 0}}},
    {"Alt+Enter switches full screen and is no key",
     {down(SDLK_RETURN, KMOD_LALT), down(SDLK_a), text("a")},
     {{'a', 0}}},
    {"a held key repeats",
     {down(SDLK_p), text("p"), down(SDLK_p), text("p")},
     {{'p', 0}, {'p', 0}}},
};

class WindowBackend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

  WindowBackend() : platform(glyphs, WindowPlatform::Options{}) {
    platform.attach(surface);
    surface.adapterMode = adapter::kGraphics320Mono;
    platform.switchMode(adapter::kGraphics320Mono);
  }

  void push(const Ev& e) {
    SDL_Event event{};
    if (e.text != nullptr) {
      event.type = SDL_TEXTINPUT;
      event.text.windowID = SDL_GetWindowID(platform.window());
      std::strncpy(event.text.text, e.text, sizeof event.text.text - 1);
    } else {
      event.type = SDL_KEYDOWN;
      event.key.windowID = SDL_GetWindowID(platform.window());
      event.key.state = SDL_PRESSED;
      event.key.keysym.sym = e.key;
      event.key.keysym.mod = e.modifiers;
    }
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }

  // The keys the polls of two refresh periods take: the window's events are read at the first
  // poll after a refresh. A bare poll costs a tenth of a pass, 50 us at the default speed.
  std::vector<KeyPress> takeAll() {
    const long polls = 2 * (kRefreshPeriod.count() / 50'000 + 1);
    std::vector<KeyPress> got;
    for (long i = 0; i < polls; ++i) {
      if (const std::optional<KeyPress> k = platform.takeKey()) got.push_back(*k);
    }
    return got;
  }

  const GlyphSet glyphs{};
  VideoState surface;
  WindowPlatform platform;
};

TEST_F(WindowBackend, SynthesisedEventsGiveThePcKeyPresses) {
  ASSERT_NE(platform.window(), nullptr);
  for (const EventCase& c : kEventCases) {
    for (const Ev& e : c.events) push(e);
    EXPECT_EQ(takeAll(), c.expected) << c.what;
    // Every key up again (the synthesised keys share one scancode), so that none repeats on.
    SDL_Event up{};
    up.type = SDL_KEYUP;
    up.key.windowID = SDL_GetWindowID(platform.window());
    ASSERT_EQ(SDL_PushEvent(&up), 1) << SDL_GetError();
    EXPECT_EQ(takeAll(), std::vector<KeyPress>{}) << c.what;
  }
}

// What the keys give, as the paced base would be told: "down p", "up p", "typed p".
class TakerLog final : public WindowKeyTaker {
 public:
  std::vector<std::string> log;

 private:
  void keyWentDown(KeyPress k) override { log.push_back("down " + name(k)); }
  void keyWentUp(KeyPress k) override { log.push_back("up " + name(k)); }
  void typed(KeyPress k) override { log.push_back("typed " + name(k)); }
  static std::string name(KeyPress k) {
    return k.character != 0 ? std::string(1, static_cast<char>(k.character))
                            : "scan " + std::to_string(k.scanCode);
  }
};

// A key event as SDL sends it: down or up, its scancode and keycode, whether it is SDL's repeat.
SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = scancode;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}
SDL_Event textEvent(const char* t) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, t, sizeof e.text.text - 1);
  return e;
}

TEST(WindowKeys, KeysGoDownAndUpAndTheHostsRepeatsAreDroppedUnlessKept) {
  const SDL_Event pDown = keyEvent(SDL_KEYDOWN, SDL_SCANCODE_P, SDLK_p);
  const SDL_Event pAgain = keyEvent(SDL_KEYDOWN, SDL_SCANCODE_P, SDLK_p, true);
  const SDL_Event pUp = keyEvent(SDL_KEYUP, SDL_SCANCODE_P, SDLK_p);
  const SDL_Event p = textEvent("p");
  const SDL_Event upDown = keyEvent(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP);
  const SDL_Event upAgain = keyEvent(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP, true);
  const SDL_Event upUp = keyEvent(SDL_KEYUP, SDL_SCANCODE_UP, SDLK_UP);
  const SDL_Event oDown = keyEvent(SDL_KEYDOWN, SDL_SCANCODE_O, SDLK_o);
  const SDL_Event oUp = keyEvent(SDL_KEYUP, SDL_SCANCODE_O, SDLK_o);
  const SDL_Event shiftDown = keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
  const SDL_Event shiftUp = keyEvent(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
  const struct {
    const char* what;
    bool hostRepeats;
    std::vector<SDL_Event> events;
    std::vector<std::string> log;
  } cases[] = {
      {"a letter held: the host's repeats and their text dropped",
       false,
       {pDown, p, pAgain, p, pAgain, p, pUp},
       {"down p", "up p"}},
      {"the host's repeats kept", true, {pDown, p, pAgain, p, pUp}, {"down p", "down p", "up p"}},
      {"a cursor key held",
       false,
       {upDown, upAgain, upAgain, upUp},
       {"down scan 72", "up scan 72"}},
      {"two keys held, released in the other order",
       false,
       {pDown, p, oDown, textEvent("o"), pUp, oUp},
       {"down p", "down o", "up p", "up o"}},
      {"a shifted letter comes up as it went down",
       false,
       {shiftDown, keyEvent(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x), textEvent("X"), shiftUp,
        keyEvent(SDL_KEYUP, SDL_SCANCODE_X, SDLK_x)},
       {"down X", "up X"}},
      {"text with no key of its own is typed", false, {textEvent("ab")}, {"typed a", "typed b"}},
      {"a key's text of two characters: the last is the key's",
       false,
       {pDown, textEvent("op"), pUp},
       {"typed o", "down p", "up p"}},
      {"a key that gives nothing comes up as nothing", false, {shiftDown, shiftUp, pUp}, {}},
  };
  for (const auto& c : cases) {
    WindowKeys keys(c.hostRepeats);
    TakerLog taker;
    for (const SDL_Event& e : c.events) EXPECT_FALSE(keys.handle(e, taker)) << c.what;
    EXPECT_EQ(taker.log, c.log) << c.what;
  }
}

TEST(WindowKeys, ForgottenKeysComeUpAsNothing) {
  WindowKeys keys(false);
  TakerLog taker;
  keys.handle(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_P, SDLK_p), taker);
  keys.handle(textEvent("p"), taker);
  keys.forgetHeldKeys();
  keys.handle(keyEvent(SDL_KEYUP, SDL_SCANCODE_P, SDLK_p), taker);
  EXPECT_EQ(taker.log, std::vector<std::string>{"down p"});
}

TEST_F(WindowBackend, FifteenKeysWaitAndTheRestAreDropped) {
  for (int i = 0; i < 20; ++i) push(text("q"));
  EXPECT_EQ(takeAll().size(), KeyQueue::kCapacity);
}

TEST_F(WindowBackend, WindowOpensWithTheGraphicsModeAndClosesWithTheTextMode) {
  SDL_Window* window = platform.window();
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Tavro - Helicopter moving");
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w * 3, h * 4);  // the display's 4:3 shape
  surface.adapterMode = adapter::kText80;
  platform.switchMode(adapter::kText80);
  EXPECT_EQ(platform.window(), nullptr);
  // Keys typed while no window is open are not the program's.
  EXPECT_TRUE(takeAll().empty());
}

// What the window shows: the picture at 4:3, crisp, as large as fits, black bars around it; the
// same through the window's own surface and through a renderer.
TEST(WindowPicture, ShowsThePictureLetterboxedInItsColoursBothWays) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  for (const bool renderer : {false, true}) {
    SCOPED_TRACE(renderer ? "renderer" : "surface");
    const GlyphSet glyphs{};
    VideoState surface;
    WindowPlatform platform(glyphs, WindowPlatform::Options{{}, renderer});
    platform.attach(surface);
    surface.adapterMode = adapter::kGraphics320Mono;
    platform.switchMode(adapter::kGraphics320Mono);
    EXPECT_STREQ(platform.presenterKind(), renderer ? "renderer" : "surface");
    surface.backgroundColor = 4;  // red, so that the bars tell from the picture
    setPixel(surface, 0, 0, 1);
    setPixel(surface, 319, 199, 3);
    SDL_SetWindowSize(platform.window(), 800, 480);
    SDL_Event expose{};
    expose.type = SDL_WINDOWEVENT;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    expose.window.windowID = SDL_GetWindowID(platform.window());
    SDL_PushEvent(&expose);
    platform.takeKey();
    std::function<uint32_t(int, int)> at;
    if (renderer) {
      SDL_Renderer* r = SDL_GetRenderer(platform.window());
      ASSERT_NE(r, nullptr);
      int w = 0;
      int h = 0;
      SDL_GetRendererOutputSize(r, &w, &h);
      ASSERT_EQ(w, 800);
      ASSERT_EQ(h, 480);
      at = [r](int x, int y) {
        uint32_t pixel = 0;
        SDL_Rect one{x, y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
        return pixel & 0xFFFFFFu;
      };
    } else {
      SDL_Surface* s = SDL_GetWindowSurface(platform.window());
      ASSERT_NE(s, nullptr);
      ASSERT_EQ(s->w, 800);
      ASSERT_EQ(s->h, 480);
      at = [s](int x, int y) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
        uint8_t red = 0, green = 0, blue = 0;
        SDL_GetRGB(pixel, s->format, &red, &green, &blue);
        return static_cast<uint32_t>(red << 16 | green << 8 | blue);
      };
    }
    EXPECT_EQ(at(40, 240), 0x000000u);   // the bar on the left
    EXPECT_EQ(at(760, 240), 0x000000u);  // and on the right
    EXPECT_EQ(at(80, 0), 0x55FFFFu);     // pixel (0, 0): light cyan, 2 x 2.4 window pixels
    EXPECT_EQ(at(81, 1), 0x55FFFFu);
    EXPECT_EQ(at(82, 0), 0xAA0000u);     // its neighbour, the red background
    EXPECT_EQ(at(719, 479), 0xFFFFFFu);  // pixel (319, 199): bright white
    EXPECT_EQ(at(400, 240), 0xAA0000u);
  }
}

// The close button ends the program as the power switch does: the display given back and exit
// status 0. It ends the process, so it runs in a child.
TEST(WindowClose, EndsTheProgramWithStatusZero) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  for (const bool quitEvent : {true, false}) {
    const std::optional<int> status = testing::statusOfChild([&] {
      static const GlyphSet glyphs{};
      VideoState surface;
      WindowPlatform platform(glyphs, WindowPlatform::Options{});
      platform.attach(surface);
      surface.adapterMode = adapter::kGraphics320Mono;
      platform.switchMode(adapter::kGraphics320Mono);
      SDL_Event event{};
      if (quitEvent) {
        event.type = SDL_QUIT;
      } else {
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = SDL_GetWindowID(platform.window());
      }
      SDL_PushEvent(&event);
      for (int i = 0; i < 1000; ++i) platform.takeKey();
      _exit(9);  // the close was not seen
    });
    ASSERT_TRUE(status);
    EXPECT_TRUE(testing::exitedWith(*status, 0))
        << *status << (quitEvent ? " quit" : " window close");
  }
}

// With no display to reach, SDL falls back on its offscreen driver: that is no window a person
// can see, so the backend refuses it, unless that driver was asked for by name.
TEST(WindowStart, InvisibleFallbackDriversAreNoDisplay) {
  struct Case {
    const char* driver;
    const char* asked;
    bool refused;
  };
  const Case cases[] = {
      {"offscreen", nullptr, true},      {"dummy", nullptr, true},   {"offscreen", "x11", true},
      {"offscreen", "offscreen", false}, {"dummy", "dummy", false},  {"x11", nullptr, false},
      {"wayland", "wayland", false},     {"kmsdrm", nullptr, false}, {nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isInvisibleFallback(c.driver, c.asked), c.refused)
        << (c.driver ? c.driver : "none") << " asked " << (c.asked ? c.asked : "none");
  }
}

}  // namespace
}  // namespace tavro
