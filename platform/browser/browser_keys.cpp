#include "platform/browser/browser_keys.h"

#include <array>
#include <utility>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace tavro {
namespace {

// Keys without a character, by the name the page gives them. The keypad's keys without Num Lock
// have these names too ("Clear" is its 5).
constexpr std::array<std::pair<std::string_view, PcKey>, 23> kNamedKeys = {{
    {"F1", PcKey::f1},          {"F2", PcKey::f2},          {"F3", PcKey::f3},
    {"F4", PcKey::f4},          {"F5", PcKey::f5},          {"F6", PcKey::f6},
    {"F7", PcKey::f7},          {"F8", PcKey::f8},          {"F9", PcKey::f9},
    {"F10", PcKey::f10},        {"F11", PcKey::f11},        {"F12", PcKey::f12},
    {"Home", PcKey::home},      {"ArrowUp", PcKey::up},     {"PageUp", PcKey::pageUp},
    {"ArrowLeft", PcKey::left}, {"Clear", PcKey::centre},   {"ArrowRight", PcKey::right},
    {"End", PcKey::end},        {"ArrowDown", PcKey::down}, {"PageDown", PcKey::pageDown},
    {"Insert", PcKey::insert},  {"Delete", PcKey::del},
}};

bool oneOf(std::string_view key, std::initializer_list<std::string_view> names) {
  for (const std::string_view n : names) {
    if (key == n) return true;
  }
  return false;
}

// Reload, full screen and the developer tools; with Ctrl: reload, close, new tab or window,
// quit, address bar, tab switching and zoom; with Alt: history and closing the window; with
// Ctrl and Shift, or with the system key, whatever the browser makes of it.
bool isBrowserShortcut(const BrowserKeyEvent& e) {
  if (e.meta) return true;
  if (oneOf(e.key, {"F5", "F11", "F12"})) return true;
  if (e.ctrl && e.shift) return true;
  if (e.ctrl && !e.alt &&
      oneOf(e.key, {"r", "R", "w", "W", "t", "T", "n", "N", "q", "Q", "l", "L", "Tab", "PageUp",
                    "PageDown", "+", "-", "=", "0"})) {
    return true;
  }
  if (e.alt && !e.ctrl && oneOf(e.key, {"ArrowLeft", "ArrowRight", "Home", "F4"})) return true;
  return false;
}

// The one Unicode character of `key`, if it is exactly one.
std::optional<char32_t> singleCharacter(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(key.data());
  const std::size_t n = key.size();
  char32_t c = p[0];
  std::size_t length = 1;
  if (c >= 0xF0 && c < 0xF8) {
    c &= 0x07;
    length = 4;
  } else if (c >= 0xE0 && c < 0xF0) {
    c &= 0x0F;
    length = 3;
  } else if (c >= 0xC0 && c < 0xE0) {
    c &= 0x1F;
    length = 2;
  } else if (c >= 0x80) {
    return std::nullopt;
  }
  if (n != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (p[i] & 0x3Fu);
  }
  return c;
}

PcShift strongestShift(const BrowserKeyEvent& e) {
  return e.alt ? PcShift::alt : e.ctrl ? PcShift::ctrl : e.shift ? PcShift::shift : PcShift::none;
}

}  // namespace

BrowserKeyDown browserKeyDown(const BrowserKeyEvent& e) {
  if (isBrowserShortcut(e)) return {true, std::nullopt};
  const std::string_view key = e.key;
  if (key == "Enter") {
    if (e.alt) return {false, altKeyPress(13)};
    return {false, e.ctrl ? KeyPress{10, 0} : kEnterKey};
  }
  if (key == "Backspace") {
    if (e.alt) return {false, altKeyPress(8)};
    return {false, e.ctrl ? KeyPress{127, 0} : kBackspaceKey};
  }
  if (key == "Tab") {
    if (strongestShift(e) == PcShift::none) return {false, kTabKey};
    return {false, pcKeyPress(PcKey::tab, strongestShift(e))};
  }
  if (key == "Escape") return {false, e.alt ? altKeyPress(27) : kEscapeKey};
  for (const auto& [name, pc] : kNamedKeys) {
    if (key == name) return {false, pcKeyPress(pc, strongestShift(e))};
  }
  const std::optional<char32_t> c = singleCharacter(key);
  if (!c) return {};  // Shift, Control, a dead key and the like
  // With Alt or Ctrl the key counts: a shifted character names its key as the plain one does.
  if (e.alt) return {false, altKeyPress(*c)};
  if (e.ctrl) return {false, ctrlKeyPress(*c)};
  if (*c < 0x20 || *c == 0x7F) return {};
  if (const std::optional<uint8_t> code = unicodeToCp437(*c)) return {false, KeyPress{*code, 0}};
  return {};
}

}  // namespace tavro
