// The terminal backend's keys on arbitrary input, read two ways.
//
// As what a terminal sends, byte by byte, through the reader that tokenizes it
// (TerminalInputReader), in reads split where the input says:
// - every key press must make a valid key text for the poll: one byte other than 0, or 0 and a
//   scan code other than 0;
// - the keys must not depend on where the reads split the bytes (only on when they came);
// - the input's bytes wrapped as each kind of report that the terminal sends on its own (OSC,
//   DCS and APC strings, an X10 mouse report, a control sequence with a private marker),
//   followed by a letter, must give that letter alone.
//
// As a list of inputs for the key mapping (terminalKey), an operation at a time (missing bytes
// read as 0):
//   op & 1 == 0  a character: op bit 1 set takes one byte, else four (little-endian)
//   op & 1 == 1  a key code, 16-bit, with the modifiers of the next byte (its low 3 bits); then
//                a name: byte n, n < 24 one of xterm's modified-key names, n < 32 none, else
//                (n & 7) bytes of the input
//   op bit 2     with Alt
// Every key press must make a valid key text; a printable character without Alt is itself.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "flight/key_poll.h"
#include "platform/headless/headless_platform.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_keys.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace tavro;
using Clock = TerminalInputReader::Clock;

constexpr std::array<std::string_view, 24> kNames = {
    "kUP3",  "kUP5",  "kDN2",  "kDN7",   "kLFT5", "kLFT3", "kRIT6", "kRIT8",
    "kHOM2", "kHOM5", "kEND3", "kEND8",  "kNXT5", "kPRV2", "kIC3",  "kDC5",
    "kDC9",  "kUP1",  "kLFT",  "kRIT55", "kUP",   "kxIN",  "kxOUT", "kDN"};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t bytes(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
    return v;
  }
  std::string_view text(size_t n) {
    n = std::min(n, size_ - std::min(at_, size_));
    const std::string_view t(reinterpret_cast<const char*>(data_) + at_, n);
    at_ += n;
    return t;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

TerminalInput readInput(Reader& in, uint8_t op) {
  if ((op & 1) == 1) {
    const uint32_t code = in.bytes(2);
    TerminalInput input = TerminalInput::modifiedKey(code, in.byte() & 7u);
    const uint8_t n = in.byte();
    if (n < kNames.size()) {
      input.name = kNames[n];
    } else if (n >= 32) {
      input.name = in.text(n & 7u);
    }
    return input;
  }
  return TerminalInput::character((op & 2) != 0 ? in.byte() : in.bytes(4));
}

// The key text the poll makes of a key press must be one the program can meet.
void checkKeyText(HeadlessPlatform& platform, const KeyPress& key) {
  if (!platform.press(key)) fuzz::fail("the poll's queue was not empty");
  const KeyText text = pollKey(platform);
  if (text.length == 1 && text.bytes[0] != 0) return;
  if (text.length == 2 && text.bytes[0] == 0 && text.bytes[1] != 0) return;
  fuzz::fail("a key press that makes no valid key text");
}

void checkMapping(HeadlessPlatform& platform, const uint8_t* data, size_t size) {
  Reader in(data, size);
  while (!in.done()) {
    const uint8_t op = in.byte();
    const TerminalInput input = readInput(in, op);
    const bool alt = (op & 4) != 0;
    const std::optional<KeyPress> key = terminalKey(input, alt);
    if (key) checkKeyText(platform, *key);
    const bool printable = input.kind == TerminalInput::Kind::character && input.value >= 0x20 &&
                           input.value <= 0x7E && input.modifiers == 0;
    if (printable && !alt && !(key == KeyPress{static_cast<uint8_t>(input.value), 0})) {
      fuzz::fail("a printable character is not itself");
    }
  }
}

// The key presses the reader makes of `bytes`, read in pieces that end where `cuts` says (a
// piece ends after byte i when cuts[i] is odd), all at one moment; then the rest is overdue.
std::vector<KeyPress> readerKeys(HeadlessPlatform& platform, std::string_view bytes,
                                 std::string_view cuts) {
  TerminalInputReader reader(-1, true);
  KeyQueue queue;
  std::vector<KeyPress> keys;
  const auto drain = [&] {
    // Only up to 15 presses wait in the queue: drained after every read of at most 16 bytes
    // here, it never fills.
    while (const std::optional<KeyPress> k = queue.pop()) {
      checkKeyText(platform, *k);
      keys.push_back(*k);
    }
  };
  const Clock::time_point start{};
  std::size_t from = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool cut = (i < cuts.size() && (cuts[i] & 1) != 0) || i + 1 - from == 15;
    if (i + 1 == bytes.size() || cut) {
      reader.take(bytes.substr(from, i + 1 - from), queue, start);
      drain();
      from = i + 1;
    }
  }
  reader.take({}, queue, start + std::chrono::seconds(1));
  drain();
  if (keys.size() > bytes.size()) fuzz::fail("more key presses than bytes");
  return keys;
}

// The bytes that are in [low, high], or not in `enders`.
std::string within(std::string_view bytes, uint8_t low, uint8_t high) {
  std::string out;
  for (const char c : bytes) {
    if (static_cast<uint8_t>(c) >= low && static_cast<uint8_t>(c) <= high) out += c;
  }
  return out;
}
std::string without(std::string_view bytes, std::string_view enders) {
  std::string out;
  for (const char c : bytes) {
    if (enders.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

void checkTerminalBytes(HeadlessPlatform& platform, const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string cuts(bytes.rbegin(), bytes.rend());
  if (readerKeys(platform, bytes, {}) != readerKeys(platform, bytes, cuts)) {
    fuzz::fail("the keys depend on where the reads split the bytes");
  }
  // BEL, CAN, SUB and Esc end a string.
  const std::string body = without(bytes, std::string_view("\x07\x18\x1a\x1b", 4));
  const std::string params = within(bytes, 0x30, 0x3F);
  const char final = static_cast<char>(0x40 + (size > 0 ? data[0] % 0x3F : 0));
  std::string mouse(bytes.substr(0, std::min<size_t>(size, 3)));
  mouse.resize(3, ' ');
  const std::array<std::string, 6> reports = {
      "\x1b]" + body + "\a",     "\x1b]" + body + "\x1b\\", "\x1bP" + body + "\x1b\\",
      "\x1b_" + body + "\x1b\\", "\x1b[M" + mouse,          "\x1b[?" + params + final,
  };
  const std::vector<KeyPress> letter = {{'p', 0}};
  for (const std::string& report : reports) {
    if (readerKeys(platform, report + "p", cuts) != letter) {
      fuzz::fail("a report that the terminal sends on its own gave a key press");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const GlyphSet noGlyphs{};
  HeadlessPlatform platform(noGlyphs);
  checkMapping(platform, data, size);
  checkTerminalBytes(platform, data, size);
  return 0;
}
