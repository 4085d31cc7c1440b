#include "platform/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cwchar>

#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/terminal/number_fields.h"

namespace tavro {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCan = 0x18;  // CAN and SUB cancel a sequence
constexpr uint8_t kSub = 0x1A;
constexpr uint8_t kBel = 0x07;
// Longer parameters are no key's: the sequence is still swallowed whole, but not kept.
constexpr std::size_t kMostParameterBytes = 32;
// Bytes read per poll at most, so that a flood of input cannot hold the program.
constexpr int kMostReadsPerPoll = 64;

// Parameters of a control sequence: numbers split by ';' (an empty one is 0); nothing when
// they hold anything else (a private marker, a sub-parameter, an intermediate byte): no key's.
std::optional<std::vector<unsigned>> numbers(std::string_view params) {
  std::vector<unsigned> out;
  if (params.empty()) return out;
  unsigned n = 0;
  for (const char c : params) {
    if (c == ';') {
      out.push_back(n);
      n = 0;
    } else if (c >= '0' && c <= '9') {
      n = n * 10 + static_cast<unsigned>(c - '0');
      if (n > 1000) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  out.push_back(n);
  return out;
}

// The modifiers of a key's parameter as xterm sends it (2 Shift, 3 Alt, 5 Ctrl ... 8), less
// one. Nothing for Meta (9 and on), which the PC lacks, or a value that no key sends.
std::optional<uint8_t> modifiersOf(unsigned parameter) {
  if (parameter < 1 || parameter > 8) return std::nullopt;
  return static_cast<uint8_t>(parameter - 1);
}

// Finals shared by CSI and SS3: the cursor keys, the keypad's 5, and F1 to F4.
std::optional<uint32_t> letterKey(uint8_t final) {
  switch (final) {
    case 'A':
      return KEY_UP;
    case 'B':
      return KEY_DOWN;
    case 'C':
      return KEY_RIGHT;
    case 'D':
      return KEY_LEFT;
    case 'H':
      return KEY_HOME;
    case 'F':
      return KEY_END;
    case 'E':
      return KEY_B2;
    case 'P':
      return KEY_F(1);
    case 'Q':
      return KEY_F(2);
    case 'R':
      return KEY_F(3);
    case 'S':
      return KEY_F(4);
    default:
      return std::nullopt;
  }
}

// The VT220's numbered keys, CSI n ~ (1 Find and 4 Select are Home and End on the Linux console,
// 7 and 8 on rxvt; F13 and on as terminfo numbers them, Shift+F1 ...).
struct NumberedKey {
  unsigned number;
  uint32_t code;
};
constexpr std::array<NumberedKey, 28> kNumberedKeys = {{
    {1, KEY_HOME},   {2, KEY_IC},     {3, KEY_DC},     {4, KEY_END},    {5, KEY_PPAGE},
    {6, KEY_NPAGE},  {7, KEY_HOME},   {8, KEY_END},    {11, KEY_F(1)},  {12, KEY_F(2)},
    {13, KEY_F(3)},  {14, KEY_F(4)},  {15, KEY_F(5)},  {17, KEY_F(6)},  {18, KEY_F(7)},
    {19, KEY_F(8)},  {20, KEY_F(9)},  {21, KEY_F(10)}, {23, KEY_F(11)}, {24, KEY_F(12)},
    {25, KEY_F(13)}, {26, KEY_F(14)}, {28, KEY_F(15)}, {29, KEY_F(16)}, {31, KEY_F(17)},
    {32, KEY_F(18)}, {33, KEY_F(19)}, {34, KEY_F(20)},
}};

std::optional<uint32_t> numberedKey(unsigned number) {
  for (const NumberedKey& k : kNumberedKeys) {
    if (k.number == number) return k.code;
  }
  return std::nullopt;
}

// The keypad in application mode, SS3 and a letter: its keys without a character.
std::optional<uint32_t> keypadKey(uint8_t final) {
  switch (final) {
    case 'M':
      return KEY_ENTER;
    case 'p':
      return KEY_IC;
    case 'q':
      return KEY_C1;
    case 'r':
      return KEY_DOWN;
    case 's':
      return KEY_C3;
    case 't':
      return KEY_LEFT;
    case 'u':
      return KEY_B2;
    case 'v':
      return KEY_RIGHT;
    case 'w':
      return KEY_A1;
    case 'x':
      return KEY_UP;
    case 'y':
      return KEY_A3;
    case 'n':
      return KEY_DC;
    default:
      return std::nullopt;
  }
}

// The keypad's characters in application mode.
std::optional<char32_t> keypadCharacter(uint8_t final) {
  switch (final) {
    case 'j':
      return U'*';
    case 'k':
      return U'+';
    case 'l':
      return U',';
    case 'm':
      return U'-';
    case 'o':
      return U'/';
    case 'X':
      return U'=';
    default:
      return std::nullopt;
  }
}

// rxvt's arrows with Shift (CSI a to d) and with Ctrl (SS3 a to d).
std::optional<uint32_t> rxvtArrow(uint8_t final) {
  switch (final) {
    case 'a':
      return KEY_UP;
    case 'b':
      return KEY_DOWN;
    case 'c':
      return KEY_RIGHT;
    case 'd':
      return KEY_LEFT;
    default:
      return std::nullopt;
  }
}

// Kitty's numbers for the keypad and the keys beyond a character (its private-use codes): what
// the PC has of them. Modifier keys alone, the locks, F13 and on and the media keys: nothing.
struct KittyKey {
  uint32_t number;
  bool character;  // else a key code
  uint32_t value;
};
constexpr std::array<KittyKey, 29> kKittyKeys = {{
    {57399, true, '0'},       {57400, true, '1'},        {57401, true, '2'},
    {57402, true, '3'},       {57403, true, '4'},        {57404, true, '5'},
    {57405, true, '6'},       {57406, true, '7'},        {57407, true, '8'},
    {57408, true, '9'},       {57409, true, '.'},        {57410, true, '/'},
    {57411, true, '*'},       {57412, true, '-'},        {57413, true, '+'},
    {57414, true, '\r'},      {57415, true, '='},        {57416, true, ','},
    {57417, false, KEY_LEFT}, {57418, false, KEY_RIGHT}, {57419, false, KEY_UP},
    {57420, false, KEY_DOWN}, {57421, false, KEY_PPAGE}, {57422, false, KEY_NPAGE},
    {57423, false, KEY_HOME}, {57424, false, KEY_END},   {57425, false, KEY_IC},
    {57426, false, KEY_DC},   {57427, false, KEY_B2},
}};

// Kitty's private-use area: keys without a character of their own.
constexpr uint32_t kKittyPrivateFirst = 57344;
constexpr uint32_t kKittyPrivateLast = 63743;

// One field of kitty's sequence: numbers split by ':', an empty one absent (0).
std::optional<std::vector<unsigned>> kittyField(std::string_view field) {
  return numberFields(field, ':', 0x10FFFFu);
}

// The character a text key gives with its modifiers (kitty's, less one: Shift 1, Alt 2, Ctrl 4,
// Caps Lock 64), as a legacy terminal would have sent it; Alt is left to the input's modifiers.
char32_t kittyCharacter(uint32_t code, uint32_t shifted, unsigned modifiers) {
  const bool shift = (modifiers & 1) != 0;
  const bool capsLock = (modifiers & 64) != 0;
  char32_t c = code;
  if (shift && shifted != 0) {
    c = shifted;
  } else if (shift != capsLock && c >= 'a' && c <= 'z') {
    c = c - 'a' + 'A';
  }
  if ((modifiers & 4) != 0) {
    if ((c >= '@' && c <= '_') || (c >= 'a' && c <= 'z')) return c & 0x1F;
    if (c == ' ') return 0;
  }
  return c;
}

bool isStringOpener(uint8_t b) {
  return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X';
}

}  // namespace

void TerminalInputTokenizer::feed(std::string_view bytes, std::vector<TerminalInput>& out) {
  for (const char c : bytes) byte(static_cast<uint8_t>(c), out);
}

void TerminalInputTokenizer::emit(TerminalInput input, std::vector<TerminalInput>& out) {
  if (alt_) input.modifiers |= 2;
  alt_ = false;
  out.push_back(input);
}

void TerminalInputTokenizer::byte(uint8_t b, std::vector<TerminalInput>& out) {
  step(b, out);
  // An Esc before a sequence that was swallowed whole was an Esc of its own.
  if (alt_ && state_ == State::ground && utf8Need_ == 0) {
    alt_ = false;
    emit(TerminalInput::character(kEsc), out);
  }
}

void TerminalInputTokenizer::step(uint8_t b, std::vector<TerminalInput>& out) {
  switch (state_) {
    case State::ground:
      ground(b, out);
      return;
    case State::escape:
      escape(b, out);
      return;
    case State::csi:
      csi(b, out);
      return;
    case State::ss3:
      ss3(b, out);
      return;
    case State::x10Mouse:
      // Button, column and row, each a byte of any value.
      if (--mouseLeft_ == 0) state_ = State::ground;
      return;
    case State::linuxF:
      state_ = State::ground;
      if (b >= 'A' && b <= 'E') emit(TerminalInput::keyCode(KEY_F(1 + (b - 'A'))), out);
      return;
    case State::string:
      if (b == kBel || b == kCan || b == kSub) {
        state_ = State::ground;
      } else if (b == kEsc) {
        state_ = State::stringEscape;
      } else {
        stringEmpty_ = false;
        // A string that never ends is cut here and dropped, with the rest that still comes.
        if (++stringBytes_ >= TerminalInputReader::kLongestAnswer) state_ = State::discard;
      }
      return;
    case State::discard:
      if (b == kBel || b == kCan || b == kSub) {
        state_ = State::ground;
      } else if (b == kEsc) {
        state_ = State::discardEscape;
      }
      return;
    case State::discardEscape:
      // ST ends what was cut off; anything else is more of it.
      state_ = b == '\\' ? State::ground : b == kEsc ? State::discardEscape : State::discard;
      return;
    case State::stringEscape:
      // ST ends the string; any other Esc cuts it off and opens a sequence of its own.
      if (b == '\\') {
        state_ = State::ground;
      } else {
        state_ = State::escape;
        escape(b, out);
      }
      return;
  }
}

void TerminalInputTokenizer::ground(uint8_t b, std::vector<TerminalInput>& out) {
  if (utf8Need_ > 0) {
    if ((b & 0xC0) == 0x80) {
      utf8Code_ = utf8Code_ << 6 | (b & 0x3Fu);
      if (--utf8Need_ == 0 && utf8Code_ >= utf8Least_ && utf8Code_ <= 0x10FFFF &&
          (utf8Code_ < 0xD800 || utf8Code_ > 0xDFFF)) {
        emit(TerminalInput::character(utf8Code_), out);
      }
      return;
    }
    utf8Need_ = 0;  // a character cut short: dropped, and this byte stands on its own
  }
  if (b == kEsc) {
    state_ = State::escape;
    return;
  }
  if (b < 0x80) {
    emit(TerminalInput::character(b), out);
    return;
  }
  if (!utf8_) {
    const wint_t c = btowc(b);
    if (c != WEOF) emit(TerminalInput::character(static_cast<char32_t>(c)), out);
    return;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    utf8Code_ = b & 0x1Fu, utf8Need_ = 1, utf8Least_ = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    utf8Code_ = b & 0x0Fu, utf8Need_ = 2, utf8Least_ = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    utf8Code_ = b & 0x07u, utf8Need_ = 3, utf8Least_ = 0x10000;
  }
  // Any other byte is no character's start: dropped.
}

void TerminalInputTokenizer::escape(uint8_t b, std::vector<TerminalInput>& out) {
  opener_ = b;
  params_.clear();
  tooLong_ = false;
  if (b == '[') {
    state_ = State::csi;
  } else if (b == 'O') {
    state_ = State::ss3;
  } else if (isStringOpener(b)) {
    state_ = State::string;
    stringEmpty_ = true;
    stringBytes_ = 0;
  } else if (b == kEsc) {
    // Esc Esc: the first stands before what follows (Alt+Esc, or Alt with a key's sequence); a
    // third Esc after two is Alt+Esc and an Esc of its own.
    if (alt_) {
      emit(TerminalInput::character(kEsc), out);
    } else {
      alt_ = true;
    }
  } else {
    alt_ = true;
    state_ = State::ground;
    ground(b, out);
  }
}

void TerminalInputTokenizer::csi(uint8_t b, std::vector<TerminalInput>& out) {
  if (b == kEsc) {
    state_ = State::escape;  // cut off: dropped
    return;
  }
  if (b == kCan || b == kSub) {
    state_ = State::ground;
    return;
  }
  if (b < 0x20 || b > 0x7E) {
    state_ = State::ground;  // no sequence holds this byte: the sequence is dropped
    ground(b, out);
    return;
  }
  // rxvt's Shift with a numbered key ends on '$', which is an intermediate byte elsewhere.
  const bool rxvtShift =
      b == '$' && !params_.empty() && params_.find_first_not_of("0123456789") == std::string::npos;
  if (b <= 0x3F && !rxvtShift) {
    if (params_.size() < kMostParameterBytes) {
      params_ += static_cast<char>(b);
    } else {
      tooLong_ = true;
    }
    return;
  }
  state_ = State::ground;
  if (params_.empty() && b == 'M') {
    state_ = State::x10Mouse;
    mouseLeft_ = 3;
  } else if (params_.empty() && b == '[') {
    state_ = State::linuxF;
  } else if (!tooLong_) {
    endCsi(b, out);
  }
}

void TerminalInputTokenizer::ss3(uint8_t b, std::vector<TerminalInput>& out) {
  if (b == kEsc) {
    state_ = State::escape;
    return;
  }
  if (b >= '0' && b <= '9' && params_.size() < 2) {
    params_ += static_cast<char>(b);  // an old form of the modifiers: ESC O 5 A
    return;
  }
  state_ = State::ground;
  if (b >= 0x40 && b <= 0x7E) {
    endSs3(b, out);
  } else if (b < 0x20 || b > 0x7E) {
    ground(b, out);
  }
  // Any other byte ends an SS3 that is no key.
}

void TerminalInputTokenizer::endCsi(uint8_t final, std::vector<TerminalInput>& out) {
  if (kittyKey(final, out)) return;
  if (final == 'O' && params_.empty()) {
    // Focus out (mode 1004): whatever was held came up.
    TerminalInput lost = TerminalInput::keyCode(0);
    lost.event = KeyEventKind::releaseAll;
    out.push_back(lost);
    alt_ = false;
    return;
  }
  const std::optional<std::vector<unsigned>> p = numbers(params_);
  if (!p || p->size() > 2) return;  // a report, or no key's
  uint8_t modifiers = 0;
  if (p->size() == 2) {
    const std::optional<uint8_t> m = modifiersOf((*p)[1]);
    if (!m) return;
    modifiers = *m;
  }
  const auto push = [&](uint32_t code, uint8_t m) {
    emit(TerminalInput::modifiedKey(code, m), out);
  };
  if (const std::optional<uint32_t> code = letterKey(final)) {
    // No parameters, or 1 and the modifiers. A cursor position report (row; column R) is taken
    // for F3 only at row 1: the program never asks for one.
    if (p->empty() || (p->size() == 2 && (*p)[0] == 1)) push(*code, modifiers);
    return;
  }
  if (final == 'Z') {
    if (p->empty() || (p->size() == 2 && (*p)[0] == 1)) push(KEY_BTAB, modifiers);
    return;
  }
  if (const std::optional<uint32_t> code = rxvtArrow(final)) {
    if (p->empty()) push(*code, 1);
    return;
  }
  if (p->empty()) return;
  const std::optional<uint32_t> code = numberedKey((*p)[0]);
  if (!code) return;
  switch (final) {
    case '~':
      push(*code, modifiers);
      return;
    case '$':  // rxvt: Shift, Ctrl, Ctrl+Shift
      if (p->size() == 1) push(*code, 1);
      return;
    case '^':
      if (p->size() == 1) push(*code, 4);
      return;
    case '@':
      if (p->size() == 1) push(*code, 5);
      return;
    default:
      return;
  }
}

bool TerminalInputTokenizer::kittyKey(uint8_t final, std::vector<TerminalInput>& out) {
  const bool legacyFinal = final == '~' || letterKey(final).has_value();
  if (final != 'u' && !(legacyFinal && params_.find(':') != std::string::npos)) return false;
  std::vector<std::vector<unsigned>> fields;
  for (std::size_t start = 0; start <= params_.size();) {
    const std::size_t end = std::min(params_.find(';', start), params_.size());
    const std::optional<std::vector<unsigned>> f =
        kittyField(std::string_view(params_).substr(start, end - start));
    if (!f) return true;  // a private answer (CSI ? flags u) or no key's: swallowed
    fields.push_back(*f);
    start = end + 1;
  }
  const unsigned code = fields[0][0];
  const unsigned shifted = fields[0].size() > 1 ? fields[0][1] : 0;
  const unsigned modifierField = fields.size() > 1 ? fields[1][0] : 1;
  const unsigned eventField = fields.size() > 1 && fields[1].size() > 1 ? fields[1][1] : 1;
  if (modifierField < 1 || eventField < 1 || eventField > 3) return true;
  const unsigned modifiers = modifierField - 1;
  if ((modifiers & (8 | 16 | 32)) != 0) return true;  // Super, Hyper, Meta: the PC has none
  const auto held = static_cast<uint8_t>(modifiers & 7);
  const auto event = static_cast<KeyEventKind>(eventField - 1);
  const auto push = [&](TerminalInput in) {
    in.event = event;
    emit(in, out);
  };
  if (final != 'u') {
    // The legacy keys with an event: CSI 1 ; modifiers : event A, CSI number ; ... ~.
    if (final == '~') {
      if (const std::optional<uint32_t> key = numberedKey(code)) {
        push(TerminalInput::modifiedKey(*key, held));
      }
    } else if (code <= 1) {
      push(TerminalInput::modifiedKey(*letterKey(final), held));
    }
    return true;
  }
  for (const KittyKey& k : kKittyKeys) {
    if (k.number != code) continue;
    if (k.character) {
      TerminalInput in = TerminalInput::character(kittyCharacter(k.value, 0, modifiers));
      in.modifiers = held & 2;
      push(in);
    } else {
      push(TerminalInput::modifiedKey(k.value, held));
    }
    return true;
  }
  if (code >= kKittyPrivateFirst && code <= kKittyPrivateLast) return true;
  if (code == '\t' && (held & 1) != 0) {
    push(TerminalInput::modifiedKey(KEY_BTAB, static_cast<uint8_t>(held & ~1)));
    return true;
  }
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return true;
  TerminalInput in = TerminalInput::character(kittyCharacter(code, shifted, modifiers));
  in.modifiers = held & 2;  // a character has only Alt
  push(in);
  return true;
}

void TerminalInputTokenizer::endSs3(uint8_t final, std::vector<TerminalInput>& out) {
  uint8_t modifiers = 0;
  if (!params_.empty()) {
    unsigned n = 0;
    for (const char c : params_) n = n * 10 + static_cast<unsigned>(c - '0');
    const std::optional<uint8_t> m = modifiersOf(n);
    if (!m) return;
    modifiers = *m;
  }
  if (const std::optional<uint32_t> code = letterKey(final)) {
    emit(TerminalInput::modifiedKey(*code, modifiers), out);
  } else if (const std::optional<uint32_t> keypad = keypadKey(final)) {
    emit(TerminalInput::modifiedKey(*keypad, modifiers), out);
  } else if (const std::optional<char32_t> c = keypadCharacter(final)) {
    if (modifiers == 0) emit(TerminalInput::character(*c), out);
  } else if (const std::optional<uint32_t> arrow = rxvtArrow(final)) {
    if (modifiers == 0) emit(TerminalInput::modifiedKey(*arrow, 4), out);
  }
}

void TerminalInputTokenizer::discard() {
  drop();
  state_ = State::discard;
}

void TerminalInputTokenizer::drop() {
  state_ = State::ground;
  alt_ = false;
  utf8Need_ = 0;
}

void TerminalInputTokenizer::flush(std::vector<TerminalInput>& out) {
  // An opener alone: Alt with that character.
  const auto altWithOpener = [&] {
    if (alt_) emit(TerminalInput::character(kEsc), out);
    alt_ = true;
    emit(TerminalInput::character(opener_), out);
  };
  switch (state_) {
    case State::escape:
      emit(TerminalInput::character(kEsc), out);  // with Alt after another Esc
      break;
    case State::csi:
    case State::ss3:
      if (params_.empty()) altWithOpener();
      break;
    case State::string:
      if (stringEmpty_) altWithOpener();
      break;
    case State::ground:
    case State::x10Mouse:
    case State::linuxF:
    case State::stringEscape:
    case State::discard:
    case State::discardEscape:
      break;
  }
  if (alt_) {
    alt_ = false;  // an Esc before what was dropped
    emit(TerminalInput::character(kEsc), out);
  }
  state_ = State::ground;
  utf8Need_ = 0;
}

void TerminalInputReader::read(std::vector<KeyEvent>& out, Clock::time_point now) {
  char buffer[256];
  std::string got;
  for (int i = 0; i < kMostReadsPerPoll; ++i) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) break;
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  take(got, out, now);
}

void TerminalInputReader::take(std::string_view bytes, std::vector<KeyEvent>& out,
                               Clock::time_point now) {
  // The rest of an answer given up on is over once the terminal has paused: what comes now is
  // new.
  if (tokens_.discarding() && lastByte_ && now - *lastByte_ >= kKeyRest) {
    tokens_.drop();
    lastByte_.reset();
  }
  const bool wasOpen = tokens_.open();
  if (!bytes.empty()) {
    tokens_.feed(bytes, inputs_);
    lastByte_ = now;
  }
  if (tokens_.discarding()) {
    // The rest of an answer given up on: over once the terminal pauses.
    if (!lastByte_) lastByte_ = now;
    if (now - *lastByte_ >= kKeyRest) {
      tokens_.drop();
      lastByte_.reset();
    }
    openSince_.reset();
  } else if (tokens_.open()) {
    if (!wasOpen || !openSince_) openSince_ = now;
    if (!lastByte_) lastByte_ = now;
    // An answer's string or parameters: waited for, and dropped when they do not end. Opened
    // while late answers may come (an Esc alone): waited for as long, then a key if it is one.
    const bool answer = tokens_.inString() || tokens_.inParameters();
    const bool late = *openSince_ < lateUntil_;
    const auto rest = answer || late ? kAnswerRest : kKeyRest;
    if (now - *lastByte_ >= rest || now - *openSince_ >= kAnswerRest) {
      if (answer && now - *lastByte_ < kKeyRest) {
        tokens_.discard();  // still coming: its rest is dropped too
      } else if (answer) {
        tokens_.drop();
      } else {
        tokens_.flush(inputs_);
      }
      lastByte_.reset();
      openSince_.reset();
    }
  } else {
    lastByte_.reset();
    openSince_.reset();
  }
  for (const TerminalInput& in : inputs_) {
    if (in.event == KeyEventKind::releaseAll) {
      out.push_back({KeyPress{}, in.event});
    } else if (const std::optional<KeyPress> key = terminalKey(in, false)) {
      out.push_back({*key, in.event});
    }
  }
  inputs_.clear();
}

void TerminalInputReader::take(std::string_view bytes, KeyQueue& out, Clock::time_point now) {
  std::vector<KeyEvent> events;
  take(bytes, events, now);
  for (const KeyEvent& e : events) {
    if (e.kind == KeyEventKind::press || e.kind == KeyEventKind::repeat) out.push(e.key);
  }
}

}  // namespace tavro
