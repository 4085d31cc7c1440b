// What ncurses can deliver, in arbitrary order and bursts, through the terminal backend's key
// mapping: characters (any 32-bit value, as get_wch returns them with OK), key codes (with
// KEY_CODE_YES; those above KEY_MAX with a terminfo name), and the ends of bursts (nothing more
// waiting: the moment an open Esc becomes a lone Esc). Every key press that comes out must make a
// valid key text for the poll: one byte other than 0, or 0 and a scan code other than 0. A
// printable character alone in a burst comes out as itself.
//
// Input, an operation at a time (missing bytes read as 0):
//   op & 3 == 0  a character: op bit 2 set takes one byte, else four (little-endian)
//   op & 3 == 1  a key code, 16-bit; then a name: byte n, n < 24 one of xterm's modified-key
//                names, n < 32 none, else (n & 7) bytes of the input
//   op & 3 == 2  the end of a burst
//   op & 3 == 3  the mapping alone (terminalKey) of the next character or key code, with Alt
//                from op bit 3
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "flight/key_poll.h"
#include "platform/headless/headless_platform.h"
#include "platform/terminal/terminal_keys.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace tavro;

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
  if ((op & 3) == 1) {
    const uint32_t code = in.bytes(2);
    const uint8_t n = in.byte();
    std::string_view name;
    if (n < kNames.size())
      name = kNames[n];
    else if (n >= 32)
      name = in.text(n & 7u);
    return TerminalInput::keyCode(code, name);
  }
  return TerminalInput::character((op & 4) != 0 ? in.byte() : in.bytes(4));
}

// The key text the poll makes of a key press must be one the program can meet.
void checkKeyText(HeadlessPlatform& platform, const KeyPress& key) {
  if (!platform.press(key)) fuzz::fail("the poll's queue was not empty");
  const KeyText text = pollKey(platform);
  if (text.length == 1 && text.bytes[0] != 0) return;
  if (text.length == 2 && text.bytes[0] == 0 && text.bytes[1] != 0) return;
  fuzz::fail("a key press that makes no valid key text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const GlyphSet noGlyphs{};
  HeadlessPlatform platform(noGlyphs);
  TerminalKeyDecoder decoder;
  KeyQueue out;
  Reader in(data, size);

  // The inputs of the burst so far, and whether the burst began from a clean state.
  std::vector<TerminalInput> burst;
  std::vector<KeyPress> burstKeys;
  bool fresh = true;
  const auto drain = [&] {
    while (const std::optional<KeyPress> k = out.pop()) {
      checkKeyText(platform, *k);
      burstKeys.push_back(*k);
    }
  };
  const auto endBurst = [&] {
    decoder.endOfInput(out);
    drain();
    if (fresh && burst.size() == 1 && burst[0].kind == TerminalInput::Kind::character &&
        burst[0].value >= 0x20 && burst[0].value <= 0x7E) {
      const KeyPress itself{static_cast<uint8_t>(burst[0].value), 0};
      if (burstKeys.size() != 1 || !(burstKeys[0] == itself)) {
        fuzz::fail("a printable character alone is not itself");
      }
    }
    // Each input gives one key press at most, and the end of a burst one more.
    if (burstKeys.size() > burst.size() + 1) fuzz::fail("more key presses than inputs");
    burst.clear();
    burstKeys.clear();
    fresh = true;  // the end of a burst leaves no sequence open
  };

  while (!in.done()) {
    const uint8_t op = in.byte();
    switch (op & 3) {
      case 0:
      case 1: {
        const TerminalInput input = readInput(in, op);
        decoder.feed(input, out);
        burst.push_back(input);
        drain();
        break;
      }
      case 2:
        endBurst();
        break;
      case 3: {
        const uint8_t what = in.byte();
        const TerminalInput input = readInput(in, what);
        if (const std::optional<KeyPress> k = terminalKey(input, (op & 8) != 0)) {
          checkKeyText(platform, *k);
        }
        break;
      }
    }
    // Only up to 15 presses wait in the queue: drained after every input, it never fills.
    if (!out.empty()) fuzz::fail("presses left in the queue");
    if (burst.size() > 64) {
      // A long burst: count afresh (an open sequence may still be pending in the decoder).
      burst.clear();
      burstKeys.clear();
      fresh = false;
    }
  }
  endBurst();
  return 0;
}
