// Keys on the page: key-down events as the page reports them, turned into the PC's key presses
// as the window turns SDL's, and the browser's own shortcuts left to it.
#include "platform/browser/browser_keys.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

// Feeds key names with their modifier flags to browserKeyDown and checks which of three results
// comes back: a key press, a shortcut left to the browser (browsers set, no key), or nothing
// (neither). The tables go row by row through down(), which builds the event. The last test needs
// no event: it sends presses through packedKeyPress and back.
struct Mods {
  bool ctrl = false, alt = false, shift = false, meta = false;
};
// Values go by position: ctrl, alt, shift, meta. A field added to Mods anywhere but last would
// silently change these and the Mods{...} in the tables.
constexpr Mods kNone{};
constexpr Mods kShift{false, false, true, false};
constexpr Mods kCtrl{true, false, false, false};
constexpr Mods kAlt{false, true, false, false};
constexpr Mods kCtrlAlt{true, true, false, false};

BrowserKeyDown down(const char* key, Mods m) {
  // Four bools in a row: swapping two would still compile, and the tables would then test the
  // wrong modifier.
  return browserKeyDown(BrowserKeyEvent{key, m.ctrl, m.alt, m.shift, m.meta});
}

// A press is either a character with scan code 0, or character 0 with a scan code that already
// includes the modifier: F1 gives 59, with Shift 84, with Alt 104. Typed text arrives as UTF-8 and
// leaves as one code page 437 byte, so C3 B9 becomes 0x97.
TEST(BrowserKeys, KeyPressesAsThePcGivesThem) {
  struct Case {
    const char* key;
    Mods mods;
    KeyPress press;
  };
  const Case cases[] = {
      {"p", kNone, {'p', 0}},
      {"P", kShift, {'P', 0}},
      {"x", kNone, {'x', 0}},
      {"X", kShift, {'X', 0}},
      {"\xC3\xB9", kNone, {0x97, 0}},   // ù
      {"\xC3\xA9", kNone, {0x82, 0}},   // é
      {"\xC2\xA3", kShift, {0x9C, 0}},  // £
      {" ", kNone, {' ', 0}},
      {"Enter", kNone, {13, 0}},
      {"Enter", kCtrl, {10, 0}},
      {"Backspace", kNone, {8, 0}},
      {"Backspace", kCtrl, {127, 0}},
      {"Tab", kNone, {9, 0}},
      {"Tab", kShift, {0, 15}},
      {"Escape", kNone, {27, 0}},
      {"ArrowUp", kNone, {0, 72}},
      {"ArrowLeft", kCtrl, {0, 115}},
      {"ArrowUp", kAlt, {0, 152}},
      {"Home", kNone, {0, 71}},
      {"Delete", kNone, {0, 83}},
      {"Clear", kNone, {0, 76}},  // the keypad's 5 without Num Lock
      {"F1", kNone, {0, 59}},
      {"F1", kShift, {0, 84}},
      {"F10", kAlt, {0, 113}},
      {"c", kCtrl, {3, 0}},
      {"a", kCtrl, {1, 0}},
      {"q", kAlt, {0, 16}},
      {"Q", Mods{false, true, true, false}, {0, 16}},
      {"1", kAlt, {0, 120}},
      // Alt wins over Ctrl, as on the PC: Ctrl+Alt gives the Alt code.
      {"ArrowUp", kCtrlAlt, {0, 152}},
      {"F1", kCtrlAlt, {0, 104}},
  };
  for (const Case& c : cases) {
    const BrowserKeyDown d = down(c.key, c.mods);
    EXPECT_FALSE(d.browsers) << c.key;
    // Stops the test here when there is no press, since the next check dereferences the optional.
    ASSERT_TRUE(d.key.has_value()) << c.key;
    EXPECT_EQ(*d.key, c.press) << c.key << ": " << int(d.key->character) << "/"
                               << int(d.key->scanCode);
  }
}

// The modifier decides, not the key alone: ArrowLeft is the browser's with Alt but a press (0,
// 115) with Ctrl, and Ctrl+R is left alone while Ctrl+C gives 3.
TEST(BrowserKeys, TheBrowsersShortcutsStayTheBrowsers) {
  struct Case {
    const char* key;
    Mods mods;
  };
  const Case cases[] = {
      {"F5", kNone},       {"F5", kCtrl},       {"F11", kNone},
      {"F12", kNone},      {"r", kCtrl},        {"w", kCtrl},
      {"t", kCtrl},        {"n", kCtrl},        {"l", kCtrl},
      {"Tab", kCtrl},      {"PageDown", kCtrl}, {"+", kCtrl},
      {"-", kCtrl},        {"0", kCtrl},        {"I", Mods{true, false, true, false}},
      {"ArrowLeft", kAlt}, {"F4", kAlt},        {"p", Mods{false, false, false, true}},
  };
  for (const Case& c : cases) {
    const BrowserKeyDown d = down(c.key, c.mods);
    EXPECT_TRUE(d.browsers) << c.key;
    EXPECT_FALSE(d.key.has_value()) << c.key;
  }
}

// Besides modifier and dead keys, this covers characters that code page 437 lacks, and a UTF-8
// lead byte with nothing after it.
TEST(BrowserKeys, KeysWithoutMeaningOnThePcGiveNothing) {
  for (const char* key : {"Shift", "Control", "Alt", "Dead", "CapsLock", "Unidentified",
                          "\xE2\x82\xAC", "\xE6\x97\xA5", "", "\xC3"}) {
    const BrowserKeyDown d = down(key, kNone);
    EXPECT_FALSE(d.browsers) << key;
    EXPECT_FALSE(d.key.has_value()) << key;
  }
}

TEST(BrowserKeys, APressTravelsAsOneNumber) {
  // 255 in either half would show one half spilling into the other, or a sign appearing.
  for (const KeyPress k :
       {KeyPress{'p', 0}, KeyPress{0, 72}, KeyPress{255, 0}, KeyPress{0, 255}, KeyPress{0, 0}}) {
    EXPECT_EQ(unpackedKeyPress(packedKeyPress(k)), k);
    EXPECT_GE(packedKeyPress(k), 0);  // -1 and -2 say something else
  }
}

}  // namespace
}  // namespace tavro
