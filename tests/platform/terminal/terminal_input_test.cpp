// What the terminal sends, byte by byte, and the key presses made of it: keys in every form that
// terminals send them, and everything the terminal sends on its own swallowed whole, however the
// reads split it and whatever it holds (an x in it would end the program).
#include "platform/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro {
namespace {

using namespace std::chrono_literals;
using Clock = TerminalInputReader::Clock;

// A read: its bytes, and the time it came, from the first.
struct Read {
  std::string bytes;
  std::chrono::milliseconds at = 0ms;
};

struct InputCase {
  const char* what;
  std::vector<Read> reads;
  std::vector<KeyPress> expected;
};

// Letters after a report show that the report ended where it should.
const InputCase kInputCases[] = {
    // Keys.
    {"letters", {{"pq"}}, {{'p', 0}, {'q', 0}}},
    {"Enter and Backspace", {{"\r\x7f"}}, {{13, 0}, {8, 0}}},
    {"u grave in UTF-8", {{"\xc3\xb9"}}, {{0x97, 0}}},
    {"u grave split across reads", {{"\xc3"}, {"\xb9", 1ms}}, {{0x97, 0}}},
    {"a byte that starts no character",
     {{"\xff"
       "p"}},
     {{'p', 0}}},
    {"a character cut short by a letter",
     {{"\xe2\x82"
       "p"}},
     {{'p', 0}}},
    {"an overlong encoding",
     {{"\xc0\xaf"
       "p"}},
     {{'p', 0}}},
    {"Up, normal and application cursor", {{"\x1b[A\x1bOA"}}, {{0, 72}, {0, 72}}},
    {"Ctrl+Left", {{"\x1b[1;5D"}}, {{0, 115}}},
    {"Alt+Up as modifiers", {{"\x1b[1;3A"}}, {{0, 152}}},
    {"Home and End, xterm, VT220 and rxvt",
     {{"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}},
     {{0, 71}, {0, 79}, {0, 71}, {0, 79}, {0, 71}, {0, 79}}},
    {"Ins, Del, PgUp, PgDn",
     {{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}},
     {{0, 82}, {0, 83}, {0, 73}, {0, 81}}},
    {"Ctrl+Del", {{"\x1b[3;5~"}}, {{0, 147}}},
    {"F1 to F4, SS3 and CSI forms",
     {{"\x1bOP\x1bOS\x1b[11~\x1b[14~"}},
     {{0, 59}, {0, 62}, {0, 59}, {0, 62}}},
    {"F5, F10, F11, F12",
     {{"\x1b[15~\x1b[21~\x1b[23~\x1b[24~"}},
     {{0, 63}, {0, 68}, {0, 133}, {0, 134}}},
    {"Shift+F1 and Ctrl+F12", {{"\x1b[1;2P\x1b[24;5~"}}, {{0, 84}, {0, 138}}},
    {"the Linux console's F1 and F5", {{"\x1b[[A\x1b[[E"}}, {{0, 59}, {0, 63}}},
    {"Shift+Tab", {{"\x1b[Z"}}, {{0, 15}}},
    {"keypad 5", {{"\x1b[E\x1bOu"}}, {{0, 76}, {0, 76}}},
    {"keypad in application mode: Enter, Home, *",
     {{"\x1bOM\x1bOw\x1bOj"}},
     {{13, 0}, {0, 71}, {'*', 0}}},
    {"rxvt: Shift+Right, Ctrl+Up, Ctrl+Del, Shift+Ins",
     {{"\x1b[c\x1bOa\x1b[3^\x1b[2$"}},
     {{0, 77}, {0, 141}, {0, 147}, {0, 82}}},
    {"a key's sequence split across reads", {{"\x1b["}, {"1;5", 2ms}, {"D", 4ms}}, {{0, 115}}},
    // Esc and Alt.
    {"a lone Esc, once the rest is overdue", {{"\x1b"}, {"", 30ms}}, {{27, 0}}},
    {"Esc, then a letter too late for Alt",
     {{"\x1b"}, {"", 30ms}, {"q", 40ms}},
     {{27, 0}, {'q', 0}}},
    {"Alt+Q: Esc and q at once", {{"\x1bq"}}, {{0, 16}}},
    {"Alt+Q: q a moment after Esc", {{"\x1b"}, {"q", 5ms}}, {{0, 16}}},
    {"Alt+Esc", {{"\x1b\x1b"}, {"", 30ms}}, {{0, 1}}},
    {"Alt+Up: Esc before the key's sequence", {{"\x1b\x1b[A"}}, {{0, 152}}},
    {"Alt+[ and Alt+O: nothing after them",
     {{"\x1b["}, {"", 30ms}, {"\x1bO", 40ms}, {"", 70ms}},
     {{0, 26}, {0, 24}}},
    {"Alt+Shift+P and Alt+]: a string's opener with nothing after it",
     {{"\x1bP"}, {"", 30ms}, {"\x1b]", 40ms}, {"", 70ms}},
     {{0, 25}, {0, 27}}},
    {"two Escs, each alone",
     {{"\x1b"}, {"", 30ms}, {"\x1b", 40ms}, {"", 70ms}},
     {{27, 0}, {27, 0}}},
    {"Alt+Left", {{"\x1b\x1b[D"}}, {{0, 155}}},
    {"an Esc before a report that is swallowed is an Esc", {{"\x1b\x1b[Ip"}}, {{27, 0}, {'p', 0}}},
    {"keys around a character outside code page 437",
     {{"a\xe2\x82\xac"
       "b"}},
     {{'a', 0}, {'b', 0}}},
    // Sequences that are no key's, dropped whole.
    {"an unnamed control sequence", {{"\x1b[1;9Zp"}}, {{'p', 0}}},
    {"an unnamed SS3 key", {{"\x1bOzp"}}, {{'p', 0}}},
    // Parameters are no key's (a key's sequence comes in one write) but an answer's, whose
    // rest is swallowed however late it comes, within 2 s.
    {"an answer's parameters, their rest late",
     {{"\x1b[?6"}, {"4;4", 1s}, {"cp", 1900ms}},
     {{'p', 0}}},
    {"an unfinished control sequence, given up after 2 s",
     {{"\x1b[2"}, {"", 2s}, {"a", 2010ms}},
     {{'a', 0}}},
    {"a sequence cut short by a key's", {{"\x1b[\x1bOP"}}, {{0, 59}}},
    // Reports, swallowed whole.
    {"an X10 mouse report", {{"\x1b[M xqp"}}, {{'p', 0}}},
    {"an X10 mouse report with bytes above 127", {{"\x1b[M\xe0\xff\x80p"}}, {{'p', 0}}},
    {"an X10 mouse report split across reads", {{"\x1b[M"}, {" x", 1ms}, {"qp", 2ms}}, {{'p', 0}}},
    {"SGR mouse press and release", {{"\x1b[<0;120;40M\x1b[<0;120;40mp"}}, {{'p', 0}}},
    {"urxvt mouse", {{"\x1b[32;120;40Mp"}}, {{'p', 0}}},
    {"focus in and out", {{"\x1b[I\x1b[Op"}}, {{'p', 0}}},
    {"DA1",
     {{"\x1b[?64;1;2;4;6;9;15;18;21;22c"
       "p"}},
     {{'p', 0}}},
    {"DA2", {{"\x1b[>41;379;0cp"}}, {{'p', 0}}},
    {"the cell and window size in pixels", {{"\x1b[6;20;10t\x1b[4;500;800tp"}}, {{'p', 0}}},
    {"the sixel geometry", {{"\x1b[?2;0;1000;1000Sp"}}, {{'p', 0}}},
    {"a mode report", {{"\x1b[?2026;2$yp"}}, {{'p', 0}}},
    {"a cursor position report", {{"\x1b[12;40Rp"}}, {{'p', 0}}},
    {"colon sub-parameters", {{"\x1b[38:2::1:2:3xp"}}, {{'p', 0}}},
    {"OSC ended by BEL", {{"\x1b]0;x\ap"}}, {{'p', 0}}},
    {"OSC ended by ST", {{"\x1b]11;rgb:ffff/0000/0000\x1b\\p"}}, {{'p', 0}}},
    {"XTVERSION (DCS)", {{"\x1bP>|xterm(379)\x1b\\p"}}, {{'p', 0}}},
    {"kitty graphics (APC)", {{"\x1b_Gi=31;OK\x1b\\p"}}, {{'p', 0}}},
    {"PM and SOS", {{"\x1b^xx\x1b\\\x1bXxx\x1b\\p"}}, {{'p', 0}}},
    {"a string split across reads",
     {{"\x1b]0;x"}, {"xx", 100ms}, {"\a", 200ms}, {"p", 210ms}},
     {{'p', 0}}},
    {"XTVERSION cut, its rest late: no x of it is a key",
     {{"\x1bP>|"}, {"xterm(", 300ms}, {"379)\x1b\\p", 1500ms}},
     {{'p', 0}}},
    {"a string whose end never came: given up after 2 s, keys after it count",
     {{"\x1b]0;x"}, {"xx", 1s}, {"", 2s}, {"p", 2010ms}},
     {{'p', 0}}},
    {"a string that never ends: cut after 64 kB (its introducer's parameter included), and what "
     "still streams in dropped until the terminal pauses",
     {{"\x1b]0;" + std::string(64 * 1024 - 2, 'x') + "pxxxx"}, {"xxxx", 10ms}, {"p", 40ms}},
     {{'p', 0}}},
    {"a string cut after 64 kB whose end then comes: keys after its end count",
     {{"\x1b]0;" + std::string(64 * 1024, 'x') + "xx\x1b\\p"}},
     {{'p', 0}}},
    {"a string cut off by a key's sequence", {{"\x1b]0;x\x1b[Ap"}}, {{0, 72}, {'p', 0}}},
    {"CAN cancels a sequence", {{"\x1b[1;\x18p"}}, {{'p', 0}}},
    {"a sequence with very long parameters",
     {{"\x1b[" + std::string(200, '1') + "~p"}},
     {{'p', 0}}},
    {"a late answer between keys", {{"q\x1b[?64;4cp"}}, {{'q', 0}, {'p', 0}}},
};

// The key presses made of `reads`; `lateAnswers`: after queries not all answered in time.
std::vector<KeyPress> keysOf(const std::vector<Read>& reads, bool lateAnswers = false) {
  TerminalInputReader reader(-1, true);
  const Clock::time_point start{};
  if (lateAnswers) reader.expectLateAnswers(start);
  KeyQueue queue;
  std::vector<KeyPress> got;
  for (const Read& r : reads) {
    reader.take(r.bytes, queue, start + r.at);
    while (const std::optional<KeyPress> k = queue.pop()) got.push_back(*k);
  }
  return got;
}

TEST(TerminalInput, KeysInEveryFormAndEveryReportSwallowedWhole) {
  for (const InputCase& c : kInputCases) EXPECT_EQ(keysOf(c.reads), c.expected) << c.what;
}

// In a locale that is not UTF-8 each byte is the locale's character (here the C locale's ASCII);
// a byte above 127 is none.
// A terminal streaming a string that never ends: given up after 2 s, and what still comes is
// dropped until the terminal pauses; no x of it ends the program.
TEST(TerminalInput, AStringStillStreamingWhenGivenUpIsDroppedToThePause) {
  std::vector<Read> reads{{"\x1bP>|"}};
  for (int t = 10; t <= 2500; t += 10) reads.push_back({"x", std::chrono::milliseconds(t)});
  reads.push_back({"p", 2540ms});
  EXPECT_EQ(keysOf(reads), (std::vector<KeyPress>{{'p', 0}}));
}

TEST(TerminalInput, SingleBytesOutsideUtf8) {
  TerminalInputReader reader(-1, false);
  KeyQueue queue;
  reader.take(
      "a\xf9"
      "b\x1b[A",
      queue, {});
  std::vector<KeyPress> got;
  while (const std::optional<KeyPress> k = queue.pop()) got.push_back(*k);
  EXPECT_EQ(got, (std::vector<KeyPress>{{'a', 0}, {'b', 0}, {0, 72}}));
}

// After queries that were not all answered in time, what opens may be the start of a late answer:
// an Esc alone waits for its rest, and is a key only if none comes.
TEST(TerminalInput, AfterUnansweredQueriesAnEscWaitsForTheAnswersRest) {
  const InputCase cases[] = {
      {"an Esc, then DA1's rest late", {{"\x1b"}, {"[?62;4c", 300ms}, {"p", 310ms}}, {{'p', 0}}},
      {"an Esc, then XTVERSION's rest late",
       {{"\x1b"}, {"P>|xterm(379)\x1b\\", 1500ms}, {"p", 1510ms}},
       {{'p', 0}}},
      {"an Esc alone is still a key, later", {{"\x1b"}, {"", 100ms}, {"", 2s}}, {{27, 0}}},
      {"keys come at once", {{"pq"}}, {{'p', 0}, {'q', 0}}},
  };
  for (const InputCase& c : cases) EXPECT_EQ(keysOf(c.reads, true), c.expected) << c.what;
}

// Kitty's keyboard protocol with every key an escape code: presses, repeats and releases, the
// character each key gives with its modifiers, the keypad, and keys the PC lacks.
TEST(TerminalInput, KittyKeyEvents) {
  using K = KeyEventKind;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<KeyEvent> expected;
  };
  const Case cases[] = {
      {"press, repeat, release of p",
       "\x1b[112u\x1b[112;1:2u\x1b[112;1:3u",
       {{{'p', 0}, K::press}, {{'p', 0}, K::repeat}, {{'p', 0}, K::release}}},
      {"Shift+x with its shifted key", "\x1b[120:88;2u", {{{'X', 0}, K::press}}},
      {"Shift+x without it", "\x1b[120;2u", {{{'X', 0}, K::press}}},
      {"Caps Lock and a", "\x1b[97;65u", {{{'A', 0}, K::press}}},
      {"Ctrl+C", "\x1b[99;5u", {{{3, 0}, K::press}}},
      {"Alt+Q", "\x1b[113;3u", {{{0, 16}, K::press}}},
      {"Esc, Enter, Backspace",
       "\x1b[27u\x1b[13u\x1b[127u",
       {{{27, 0}, K::press}, {{13, 0}, K::press}, {{8, 0}, K::press}}},
      {"Shift+Tab", "\x1b[9;2u", {{{0, 15}, K::press}}},
      {"Up pressed, then released",
       "\x1b[A\x1b[1;1:3A",
       {{{0, 72}, K::press}, {{0, 72}, K::release}}},
      {"Ctrl+Left repeated", "\x1b[1;5:2D", {{{0, 115}, K::repeat}}},
      {"Del pressed", "\x1b[3;1:1~", {{{0, 83}, K::press}}},
      {"the keypad's 0 and Up",
       "\x1b[57399u\x1b[57419u",
       {{{'0', 0}, K::press}, {{0, 72}, K::press}}},
      {"Shift alone, Super+a, an unknown event: nothing",
       "\x1b[57441;2u\x1b[97;9u\x1b[112;1:4u",
       {}},
      {"the answer to the flags query is no key", "\x1b[?15u", {}},
      {"focus lost: every key up; focus back: nothing", "\x1b[O\x1b[I", {{{}, K::releaseAll}}},
  };
  for (const Case& c : cases) {
    TerminalInputReader reader(-1, true);
    std::vector<KeyEvent> got;
    reader.take(c.bytes, got, Clock::time_point{});
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tavro
