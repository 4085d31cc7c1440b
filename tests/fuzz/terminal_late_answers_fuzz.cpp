// The answers to the query burst as a slow or laggy terminal sends them: byte by byte, each after
// a delay the input gives, some before the deadline and some after it, with letters typed between
// them. The bytes that come before the deadline (or until DA1) go through the answer reader, the
// rest through the key reader, which is told that answers may come late, as the backend does;
// the key reader is read every 10 ms. Check: the keys that come out are the letters typed, in
// order (of those typed while the answers were read, the key buffer's 15), never a byte of an
// answer, however the answers were cut.
//
// Input, a step at a time: byte k % 9 chooses an answer (the last one is always DA1) or, for 8, a
// typed letter; then bytes for its numbers or text; then one delay byte for each of its bytes
// (below 160 none, else (b - 160) * 16 ms). Every byte has come 2.2 s after the queries: later
// than that is no answer's.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/terminal_capabilities.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_query.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace tavro;
using namespace std::chrono_literals;
using Clock = TerminalInputReader::Clock;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  std::string number() { return std::to_string(next() * 7 + next()); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

std::string answer(int kind, Input& in) {
  switch (kind) {
    case 0: {
      std::string name;
      for (int n = in.next() % 12; n > 0; --n) name += static_cast<char>('a' + in.next() % 26);
      return "\x1bP>|" + name + "(" + in.number() + ")\x1b\\";
    }
    case 1:
      return in.next() % 2 == 0 ? "\x1b_Gi=31;OK\x1b\\" : "\x1b_Gi=31;ENOENT:x\x1b\\";
    case 2:
      return "\x1b[6;" + in.number() + ";" + in.number() + "t";
    case 3:
      return "\x1b[4;" + in.number() + ";" + in.number() + "t";
    case 4:
      return "\x1b[?2026;" + std::to_string(in.next() % 5) + "$y";
    case 5:
      return "\x1b[?" + std::to_string(in.next() % 32) + "u";
    case 6:
      return "\x1b[?2;0;" + in.number() + ";" + in.number() + "S";
    default:
      return "\x1b]11;rgb:" + in.number() + "/0/0\a";
  }
}

struct Byte {
  char c;
  std::chrono::milliseconds at;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // What the terminal sends, and when, from the queries on.
  std::vector<Byte> bytes;
  std::string typed;
  std::vector<std::size_t> typedAt;  // each letter's place in `bytes`
  std::chrono::milliseconds t{0};
  const auto add = [&](const std::string& text) {
    for (const char c : text) {
      const uint8_t d = in.next();
      if (d >= 160) t += std::chrono::milliseconds((d - 160) * 16);
      t = std::min<std::chrono::milliseconds>(t, 2200ms);
      bytes.push_back({c, t});
    }
  };
  for (int steps = 0; steps < 24 && !in.empty(); ++steps) {
    const int kind = in.next() % 9;
    if (kind == 8) {
      const char letter = static_cast<char>('a' + in.next() % 26);
      typed += letter;
      typedAt.push_back(bytes.size());
      add(std::string(1, letter));
    } else {
      add(answer(kind, in));
    }
  }
  add("\x1b[?62;4c");

  // Detection: until DA1 or the deadline.
  const Clock::time_point start{};
  const std::chrono::milliseconds deadline = kAnswerTimeout;
  AnswerReader reader;
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i].at < deadline && !reader.complete()) {
    reader.feed(std::string(1, bytes[i].c));
    ++i;
  }
  const std::chrono::milliseconds ended = reader.complete() && i > 0 ? bytes[i - 1].at : deadline;
  // The letters the answer reader saw: it holds fifteen of them.
  std::string expected;
  std::size_t held = 0;
  for (std::size_t k = 0; k < typedAt.size(); ++k) {
    if (typedAt[k] < i) {
      if (held++ < AnswerReader::kHeldKeys) expected += typed[k];
    } else {
      expected += typed[k];
    }
  }
  TerminalInputReader keys(-1, true);
  std::vector<KeyEvent> events;
  if (!reader.complete()) keys.expectLateAnswers(start + ended);
  keys.take(reader.takeLeftover(), events, start + ended);
  // Then the key reader, read every 10 ms, each read taking the bytes that have come by then.
  for (std::chrono::milliseconds now = ended; now <= 5000ms; now += 10ms) {
    std::string got;
    while (i < bytes.size() && bytes[i].at <= now) got += bytes[i++].c;
    keys.take(got, events, start + now);
  }
  std::string out;
  for (const KeyEvent& e : events) {
    if (e.kind == KeyEventKind::release || e.kind == KeyEventKind::releaseAll) continue;
    if (e.key.scanCode != 0 || e.key.character < 'a' || e.key.character > 'z') {
      fuzz::fail("a byte of an answer came out as a key");
    }
    out += static_cast<char>(e.key.character);
  }
  if (out != expected) fuzz::fail("the letters typed are not the keys that came out");
  return 0;
}
