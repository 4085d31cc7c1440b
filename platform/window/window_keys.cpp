/*
 * Turns SDL's key and text events into PC key presses and their releases. A key-down whose press
 * follows from keycode and modifiers is reported at once; otherwise its scancode waits in textOf_
 * for the text event that brings the character. Held keys are kept by scancode with the press they
 * gave, for the key-up to find. This relies on a key's text arriving after its key-down, which
 * decides in textIsTaken_ whether that text counts.
 */
#include "platform/window/window_keys.h"

#include <algorithm>
#include <span>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace tavro {
namespace {

struct KeyOf {
  SDL_Keycode key;
  PcKey pc;
};

// The editing and cursor keys, wherever they stand.
constexpr KeyOf kEditingKeys[] = {
    {SDLK_HOME, PcKey::home},     {SDLK_UP, PcKey::up},
    {SDLK_PAGEUP, PcKey::pageUp}, {SDLK_LEFT, PcKey::left},
    {SDLK_RIGHT, PcKey::right},   {SDLK_END, PcKey::end},
    {SDLK_DOWN, PcKey::down},     {SDLK_PAGEDOWN, PcKey::pageDown},
    {SDLK_INSERT, PcKey::insert}, {SDLK_DELETE, PcKey::del},
};

// The keypad without Num Lock: the same keys, and 5 in the middle.
constexpr KeyOf kKeypadKeys[] = {
    {SDLK_KP_7, PcKey::home},   {SDLK_KP_8, PcKey::up},       {SDLK_KP_9, PcKey::pageUp},
    {SDLK_KP_4, PcKey::left},   {SDLK_KP_5, PcKey::centre},   {SDLK_KP_6, PcKey::right},
    {SDLK_KP_1, PcKey::end},    {SDLK_KP_2, PcKey::down},     {SDLK_KP_3, PcKey::pageDown},
    {SDLK_KP_0, PcKey::insert}, {SDLK_KP_PERIOD, PcKey::del},
};

std::optional<PcKey> find(std::span<const KeyOf> table, SDL_Keycode key) {
  for (const KeyOf& k : table) {
    if (k.key == key) return k.pc;
  }
  return std::nullopt;
}

std::optional<PcKey> pcKeyOf(SDL_Keycode key, bool numLock) {
  if (key >= SDLK_F1 && key <= SDLK_F12) {
    // Relies on F1 to F12 being consecutive in both enumerations: F3 is SDLK_F1 + 2 and so gives
    // f1 + 2.
    return static_cast<PcKey>(static_cast<int>(PcKey::f1) + (key - SDLK_F1));
  }
  if (const std::optional<PcKey> pc = find(kEditingKeys, key)) return pc;
  if (numLock) return std::nullopt;  // the keypad types digits
  return find(kKeypadKeys, key);
}

}  // namespace

WindowKeyDown windowKeyDown(SDL_Keycode key, uint16_t modifiers) {
  // Only the left Alt is Alt: the right one is AltGr on most layouts, which types characters.
  const bool alt = (modifiers & KMOD_LALT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  // One modifier wins where several are held: Ctrl with Shift counts as Ctrl, and Alt beats both.
  const PcShift strongest = alt     ? PcShift::alt
                            : ctrl  ? PcShift::ctrl
                            : shift ? PcShift::shift
                                    : PcShift::none;
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      // Either Alt counts here, unlike above, since Enter types no AltGr character.
      if ((modifiers & KMOD_ALT) != 0) return {std::nullopt, true};
      return {ctrl ? KeyPress{10, 0} : kEnterKey};
    case SDLK_BACKSPACE:
      if (alt) return {altKeyPress(8)};
      return {ctrl ? KeyPress{127, 0} : kBackspaceKey};
    case SDLK_TAB:
      if (strongest == PcShift::none) return {kTabKey};
      return {pcKeyPress(PcKey::tab, strongest)};
    case SDLK_ESCAPE:
      return {alt ? altKeyPress(27) : kEscapeKey};
    default:
      break;
  }
  if (const std::optional<PcKey> pc = pcKeyOf(key, (modifiers & KMOD_NUM) != 0)) {
    return {pcKeyPress(*pc, strongest)};
  }
  // Character keys: keycodes below 128 are the layout's ASCII characters.
  if (key > 0 && key < 128) {
    if (alt) return {altKeyPress(static_cast<char32_t>(key))};
    if (ctrl) return {ctrlKeyPress(static_cast<char32_t>(key))};
  }
  return {};  // its character, if it has one, comes as text
}

// Decodes UTF-8 into code page 437 presses with scan code 0; characters the code page lacks are
// dropped.
std::vector<KeyPress> windowText(const char* utf8) {
  std::vector<KeyPress> out;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p != 0) {
    char32_t c = *p;
    int more = 0;
    if (c >= 0xF0 && c < 0xF8) {
      c &= 0x07;
      more = 3;
    } else if (c >= 0xE0) {
      c &= 0x0F;
      more = 2;
    } else if (c >= 0xC0) {
      c &= 0x1F;
      more = 1;
    } else if (c >= 0x80) {
      ++p;  // a stray continuation byte
      continue;
    }
    ++p;
    // For the bytes C3 A9, c starts as 3 and becomes 3 * 64 + 0x29 = 0xE9. The loop stops at a
    // byte that continues nothing, the closing zero included, so it does not run past the end, and
    // that byte is then read as a new character.
    for (; more > 0 && (*p & 0xC0) == 0x80; --more, ++p) c = (c << 6) | (*p & 0x3Fu);
    if (more > 0) continue;               // cut short
    if (c < 0x20 || c == 0x7F) continue;  // controls come from the key events
    if (const std::optional<uint8_t> code = unicodeToCp437(c)) out.push_back(KeyPress{*code, 0});
  }
  return out;
}

void WindowKeys::down(SDL_Scancode scancode, KeyPress key, WindowKeyTaker& out) {
  // A scancode is held at most once: a repeated key-down replaces the old press without reporting
  // a release.
  std::erase_if(held_, [&](const Held& h) { return h.scancode == scancode; });
  held_.push_back({scancode, key});
  out.keyWentDown(key);
}

bool WindowKeys::handle(const SDL_Event& event, WindowKeyTaker& out) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const SDL_Scancode scancode = event.key.keysym.scancode;
      if (event.key.repeat != 0 && !hostRepeats_) {
        textIsTaken_ = true;  // the repeat's text is no key either
        return false;
      }
      const WindowKeyDown down = windowKeyDown(event.key.keysym.sym, event.key.keysym.mod);
      textIsTaken_ = down.taken();
      textOf_.reset();
      if (down.key) {
        // The local variable down hides the method of that name, hence this->.
        this->down(scancode, *down.key, out);
      } else if (!down.toggleFullScreen) {
        // The press is not known yet; the text event reports it under this scancode.
        textOf_ = scancode;
      }
      return down.toggleFullScreen;
    }
    case SDL_KEYUP: {
      const SDL_Scancode scancode = event.key.keysym.scancode;
      // The key is up before its text came, so later text must not be recorded as a held key that
      // gets no release.
      if (textOf_ == scancode) textOf_.reset();
      const auto h = std::find_if(held_.begin(), held_.end(),
                                  [&](const Held& k) { return k.scancode == scancode; });
      if (h != held_.end()) {
        // The release repeats the press stored at key-down, so letting go of Shift before F1 still
        // releases the shifted F1. The copy is needed because erase ends the entry's life.
        const KeyPress key = h->key;
        held_.erase(h);
        out.keyWentUp(key);
      }
      return false;
    }
    case SDL_TEXTINPUT: {
      if (textIsTaken_) return false;
      const std::vector<KeyPress> keys = windowText(event.text.text);
      for (std::size_t i = 0; i < keys.size(); ++i) {
        // A key's text: its last character is what the key gives, and repeats while it is held.
        if (textOf_ && i + 1 == keys.size()) {
          down(*textOf_, keys[i], out);
        } else {
          out.typed(keys[i]);
        }
      }
      textOf_.reset();
      return false;
    }
    default:
      return false;
  }
}

}  // namespace tavro
