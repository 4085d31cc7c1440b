// What the terminal sends, read byte by byte: the keys typed, and everything the terminal sends
// on its own (answers to queries, mouse and focus reports, strings), which must never become a
// key press.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_queue.h"
#include "platform/terminal/terminal_keys.h"

namespace tavro {

// Splits the bytes into inputs for the key decoder: characters (UTF-8 in a UTF-8 locale, else
// the locale's single bytes) and keys sent as escape sequences (as xterm, the VT220, rxvt and the
// Linux console send them, modifiers included); an Esc that stands right before another input
// gives it Alt (the terminal's way of sending Alt, modifier 2), else it is an Esc of its own.
// Swallowed whole, however they are split across reads: every control sequence that is not a key
// (answers with parameters, SGR and urxvt mouse reports, focus in and out), X10 mouse reports (ESC
// [ M and three bytes of any value), and OSC, DCS, APC, PM and SOS strings up to BEL or ST.
class TerminalInputTokenizer {
 public:
  explicit TerminalInputTokenizer(bool utf8 = true) : utf8_(utf8) {}

  void feed(std::string_view bytes, std::vector<TerminalInput>& out);
  // A sequence or a character has begun and not ended: its rest may come in the next read.
  bool open() const { return state_ != State::ground || utf8Need_ > 0; }
  // Within a control sequence that has parameters: no key's, which comes in one write, but an
  // answer's, whose rest may come late.
  bool inParameters() const { return state_ == State::csi && !params_.empty(); }
  // Within a string that has begun: its end may come a good while later. (Only its opener, as
  // Alt+Shift+P sends ESC P, is a key's if nothing follows at once.)
  bool inString() const {
    return (state_ == State::string || state_ == State::stringEscape) && !stringEmpty_;
  }
  // What is open ends here and is dropped: the rest of an answer that never came.
  void drop();
  // An answer given up on while its bytes still come: everything up to its end (BEL or ST) or to
  // a pause of the terminal is its rest, and is dropped.
  void discard();
  bool discarding() const { return state_ == State::discard || state_ == State::discardEscape; }
  // The rest did not come in time, and what is open ends here. An Esc alone is an Esc, and an
  // Esc with only the byte that would open a sequence (ESC [, ESC O, ESC P, ESC ]...) is that
  // byte with Alt; a sequence cut short is dropped, as is a character cut short.
  void flush(std::vector<TerminalInput>& out);

 private:
  enum class State : uint8_t {
    ground,
    escape,
    csi,
    ss3,
    x10Mouse,  // ESC [ M: three bytes follow
    linuxF,    // ESC [ [: the Linux console's F1 to F5, one letter follows
    string,    // OSC, DCS, APC, PM or SOS
    stringEscape,
    discard,  // the rest of a string cut off: dropped up to its end or a pause
    discardEscape,
  };

  void emit(TerminalInput input, std::vector<TerminalInput>& out);
  void byte(uint8_t b, std::vector<TerminalInput>& out);
  void step(uint8_t b, std::vector<TerminalInput>& out);
  void ground(uint8_t b, std::vector<TerminalInput>& out);
  void escape(uint8_t b, std::vector<TerminalInput>& out);
  void csi(uint8_t b, std::vector<TerminalInput>& out);
  void ss3(uint8_t b, std::vector<TerminalInput>& out);
  void endCsi(uint8_t final, std::vector<TerminalInput>& out);
  void endSs3(uint8_t final, std::vector<TerminalInput>& out);
  // Kitty's keyboard protocol: CSI code[:shifted[:base]] ; modifiers[:event] [; text] u, and the
  // legacy finals with an event. False where the sequence is not in its form.
  bool kittyKey(uint8_t final, std::vector<TerminalInput>& out);

  bool utf8_;
  State state_ = State::ground;
  bool alt_ = false;    // an Esc stands before the next input: Alt with it
  std::string params_;  // the open sequence's parameter and intermediate bytes
  bool tooLong_ = false;
  uint8_t opener_ = 0;  // the byte after Esc that opened the sequence or string
  bool stringEmpty_ = true;
  std::size_t stringBytes_ = 0;
  int mouseLeft_ = 0;
  uint32_t utf8Code_ = 0;
  int utf8Need_ = 0;
  uint32_t utf8Least_ = 0;
};

// A key press, repeat or release, as the terminal reported it.
struct KeyEvent {
  KeyPress key;
  KeyEventKind kind = KeyEventKind::press;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Reads the terminal without waiting and turns what it sent into key events. A sequence open
// at the end of what was there waits for its rest: 25 ms for a key's sequence (the terminal
// sends one in a single write; an Esc alone is then a lone Esc); an answer's string or
// parameters, however late their rest, up to 2 s from their start or 64 kB, and are then
// dropped, never typed, with whatever of them still streams in until the terminal pauses for
// 25 ms or the string ends. Where the reads split the bytes never matters, only when they came.
class TerminalInputReader {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kKeyRest{25};
  static constexpr std::chrono::milliseconds kAnswerRest{2000};
  static constexpr std::size_t kLongestAnswer = 64 * 1024;

  TerminalInputReader(int fd, bool utf8) : fd_(fd), tokens_(utf8) {}
  void read(std::vector<KeyEvent>& out, Clock::time_point now);
  // The same for bytes that are given, not read.
  void take(std::string_view bytes, std::vector<KeyEvent>& out, Clock::time_point now);
  // Presses and repeats alone, into a key queue (for tests).
  void take(std::string_view bytes, KeyQueue& out, Clock::time_point now);
  // Answers asked for did not all come: for the next 2 s whatever opens (an Esc alone
  // included) may be the start of one and waits as long for its rest; an Esc that stays alone
  // is then a key.
  void expectLateAnswers(Clock::time_point now) { lateUntil_ = now + kAnswerRest; }

 private:
  int fd_;
  TerminalInputTokenizer tokens_;
  std::vector<TerminalInput> inputs_;
  std::optional<Clock::time_point> lastByte_;   // while a sequence is open
  std::optional<Clock::time_point> openSince_;  // when it opened
  Clock::time_point lateUntil_{};
};

}  // namespace tavro
