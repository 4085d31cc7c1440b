// Characters and key codes turned into the PC's key presses: a table of every kind of key. (How
// the bytes become them, Esc and Alt included, is terminal_input_test's.)
#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#define NCURSES_NOMACROS
#include <curses.h>

namespace tavro {
namespace {

using In = TerminalInput;

// One row of the table: the two arguments of terminalKey and the key press it must return. The
// rows are aggregate initialised, so the order of the fields here is the order of the values in
// every row.
struct KeyCase {
  // Names the row in a failure message, the only thing there that tells which of the rows broke.
  const char* what;
  // Holds a character, a curses key code (with its terminfo name where the code is above KEY_MAX),
  // or a key code with a modifier mask. In the mask Shift is 1, Alt 2 and Ctrl 4, so 6 is
  // Ctrl+Alt; xterm sends the mask plus one, which makes the 5 of 1;5D a 4 here.
  TerminalInput input;
  // Alt that came as an Esc before the key, kept apart from the modifier mask in the input. Either
  // one alone must give the Alt code: Up with this flag and kUP3 without it both expect 152.
  bool alt;
  // The character first, then the scan code, which counts when the character is 0. An empty
  // optional means no key press at all, which differs from a press whose character is 0:
  // Ctrl+Space expects {0, 3}, the euro sign nothing.
  std::optional<KeyPress> expected;
};

// Function keys come in groups of twelve per modifier: 13 to 24 with Shift, 25 to 36 with Ctrl, 49
// to 60 with Alt. So F52 is 48 + 4, Alt+F4, and expects 107, three above Alt+F1's 104. Codes above
// KEY_MAX are handed out by ncurses at run time, so the offsets 40 to 47 are arbitrary and the
// name must decide: the digit ending it is the mask plus one, as in kDC7, Ctrl+Alt. Alt outranks
// Ctrl, hence 163 there, the same as for mask 6.
const KeyCase kKeyCases[] = {
    {"letter", In::character('p'), false, KeyPress{'p', 0}},
    {"shifted letter", In::character('X'), false, KeyPress{'X', 0}},
    {"digit", In::character('7'), false, KeyPress{'7', 0}},
    {"u grave, as an Italian keyboard types it", In::character(U'\u00F9'), false,
     KeyPress{0x97, 0}},
    {"e acute", In::character(U'\u00E9'), false, KeyPress{0x82, 0}},
    {"sharp s", In::character(U'\u00DF'), false, KeyPress{0xE1, 0}},
    {"pound sign", In::character(U'\u00A3'), false, KeyPress{0x9C, 0}},
    {"euro sign, not in code page 437", In::character(U'\u20AC'), false, std::nullopt},
    {"a character beyond the BMP", In::character(U'\U0001F600'), false, std::nullopt},
    {"a C1 control", In::character(U'\u0085'), false, std::nullopt},
    {"Ctrl+C", In::character(3), false, KeyPress{3, 0}},
    {"Ctrl+A", In::character(1), false, KeyPress{1, 0}},
    {"Ctrl+Z", In::character(26), false, KeyPress{26, 0}},
    {"Ctrl+Space", In::character(0), false, KeyPress{0, 3}},
    {"Enter (raw, no newline translation)", In::character('\r'), false, KeyPress{13, 0}},
    {"Tab", In::character('\t'), false, KeyPress{9, 0}},
    {"Backspace as DEL", In::character(127), false, KeyPress{8, 0}},
    {"Backspace as BS", In::character(8), false, KeyPress{8, 0}},
    {"Backspace as a key code", In::keyCode(KEY_BACKSPACE), false, KeyPress{8, 0}},
    {"keypad Enter", In::keyCode(KEY_ENTER), false, KeyPress{13, 0}},
    {"F1", In::keyCode(KEY_F(1)), false, KeyPress{0, 59}},
    {"F10", In::keyCode(KEY_F(10)), false, KeyPress{0, 68}},
    {"F11", In::keyCode(KEY_F(11)), false, KeyPress{0, 133}},
    {"F12", In::keyCode(KEY_F(12)), false, KeyPress{0, 134}},
    {"Shift+F1 (F13)", In::keyCode(KEY_F(13)), false, KeyPress{0, 84}},
    {"Ctrl+F1 (F25)", In::keyCode(KEY_F(25)), false, KeyPress{0, 94}},
    {"Alt+F4 (F52)", In::keyCode(KEY_F(52)), false, KeyPress{0, 107}},
    {"Alt+F12 (F60)", In::keyCode(KEY_F(60)), false, KeyPress{0, 140}},
    {"Home", In::keyCode(KEY_HOME), false, KeyPress{0, 71}},
    {"Up", In::keyCode(KEY_UP), false, KeyPress{0, 72}},
    {"PgUp", In::keyCode(KEY_PPAGE), false, KeyPress{0, 73}},
    {"Left", In::keyCode(KEY_LEFT), false, KeyPress{0, 75}},
    {"Right", In::keyCode(KEY_RIGHT), false, KeyPress{0, 77}},
    {"End", In::keyCode(KEY_END), false, KeyPress{0, 79}},
    {"Down", In::keyCode(KEY_DOWN), false, KeyPress{0, 80}},
    {"PgDn", In::keyCode(KEY_NPAGE), false, KeyPress{0, 81}},
    {"Ins", In::keyCode(KEY_IC), false, KeyPress{0, 82}},
    {"Del", In::keyCode(KEY_DC), false, KeyPress{0, 83}},
    {"keypad 5", In::keyCode(KEY_B2), false, KeyPress{0, 76}},
    {"keypad Home", In::keyCode(KEY_A1), false, KeyPress{0, 71}},
    {"keypad PgDn", In::keyCode(KEY_C3), false, KeyPress{0, 81}},
    {"Shift+Left", In::keyCode(KEY_SLEFT), false, KeyPress{0, 75}},
    {"Shift+Del", In::keyCode(KEY_SDC), false, KeyPress{0, 83}},
    {"Shift+Tab", In::keyCode(KEY_BTAB), false, KeyPress{0, 15}},
    {"Ctrl+Left, xterm's kLFT5", In::keyCode(KEY_MAX + 40, "kLFT5"), false, KeyPress{0, 115}},
    {"Ctrl+Right, kRIT5", In::keyCode(KEY_MAX + 41, "kRIT5"), false, KeyPress{0, 116}},
    {"Ctrl+Home, kHOM5", In::keyCode(KEY_MAX + 42, "kHOM5"), false, KeyPress{0, 119}},
    {"Ctrl+PgUp, kPRV5", In::keyCode(KEY_MAX + 43, "kPRV5"), false, KeyPress{0, 132}},
    {"Alt+Up, kUP3", In::keyCode(KEY_MAX + 44, "kUP3"), false, KeyPress{0, 152}},
    {"Shift+Up, kUP2", In::keyCode(KEY_MAX + 45, "kUP2"), false, KeyPress{0, 72}},
    {"Ctrl+Alt+Del, kDC7", In::keyCode(KEY_MAX + 46, "kDC7"), false, KeyPress{0, 163}},
    {"an unknown extended key", In::keyCode(KEY_MAX + 47, "kXYZ5"), false, std::nullopt},
    {"a key the PC lacks (Print)", In::keyCode(KEY_PRINT), false, std::nullopt},
    {"the mouse", In::keyCode(KEY_MOUSE), false, std::nullopt},
    {"Alt+Q", In::character('q'), true, KeyPress{0, 16}},
    {"Alt+A", In::character('a'), true, KeyPress{0, 30}},
    {"Alt+Z", In::character('z'), true, KeyPress{0, 44}},
    {"Alt+Shift+X", In::character('X'), true, KeyPress{0, 45}},
    {"Alt+P", In::character('p'), true, KeyPress{0, 25}},
    {"Alt+1", In::character('1'), true, KeyPress{0, 120}},
    {"Alt+0", In::character('0'), true, KeyPress{0, 129}},
    {"Alt+=", In::character('='), true, KeyPress{0, 131}},
    {"Alt+Shift+1", In::character('!'), true, KeyPress{0, 120}},
    {"Alt+Enter", In::character('\r'), true, KeyPress{0, 28}},
    {"Alt+Backspace", In::character(127), true, KeyPress{0, 14}},
    {"Alt+u grave: no code", In::character(U'\u00F9'), true, std::nullopt},
    {"Alt+Up, as Esc then the key", In::keyCode(KEY_UP), true, KeyPress{0, 152}},
    {"Alt+F1, as Esc then the key", In::keyCode(KEY_F(1)), true, KeyPress{0, 104}},
    // Modifiers sent with the key's sequence (xterm's 1;5D is Ctrl+Left).
    {"Ctrl+Left, by its modifiers", In::modifiedKey(KEY_LEFT, 4), false, KeyPress{0, 115}},
    {"Shift+Left, by its modifiers", In::modifiedKey(KEY_LEFT, 1), false, KeyPress{0, 75}},
    {"Ctrl+Alt+Del: Alt wins", In::modifiedKey(KEY_DC, 6), false, KeyPress{0, 163}},
    {"Shift+F1, by its modifiers", In::modifiedKey(KEY_F(1), 1), false, KeyPress{0, 84}},
    {"Ctrl+F12, by its modifiers", In::modifiedKey(KEY_F(12), 4), false, KeyPress{0, 138}},
    {"Ctrl+Shift+Tab: Ctrl wins", In::modifiedKey(KEY_BTAB, 4), false, KeyPress{0, 148}},
    {"Alt+Enter, by its modifiers", In::modifiedKey(KEY_ENTER, 2), false, KeyPress{0, 28}},
    {"Ctrl+Enter has no code of its own", In::modifiedKey(KEY_ENTER, 4), false, KeyPress{13, 0}},
    {"modifiers and Alt from Esc", In::modifiedKey(KEY_UP, 4), true, KeyPress{0, 152}},
};

// Curses is never started: the rows need only its KEY_ constants, so this runs without a terminal.
TEST(TerminalKey, EveryKindOfKeyGivesThePcKeyPress) {
  for (const KeyCase& c : kKeyCases) {
    // Comparing the optionals whole checks both whether a press comes and which one. EXPECT rather
    // than ASSERT lets the remaining rows run after a mismatch, so one run shows every broken key.
    EXPECT_EQ(terminalKey(c.input, c.alt), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tavro
