#include "platform/terminal/terminal_query.h"

#include <algorithm>
#include <optional>

#include "platform/terminal/number_fields.h"

namespace tavro {
namespace {

constexpr char kEsc = '\x1b';
// Longer than any answer of the burst and any key's sequence.
constexpr std::size_t kLongestControl = 64;
constexpr std::size_t kLongestString = 256;
// Larger numbers are no size that any answer gives.
constexpr int kLargestNumber = 100000;

// Numbers separated by ';', each of digits only (an empty one is 0); empty when anything else
// is in `text` or a number is too large.
std::optional<std::vector<int>> numbers(std::string_view text) {
  return numberFields(text, ';', kLargestNumber);
}

}  // namespace

std::string tmuxPassthrough(std::string_view bytes) {
  std::string out = "\x1bPtmux;";
  for (const char c : bytes) {
    if (c == kEsc) out += kEsc;  // every Esc doubled inside
    out += c;
  }
  return out + "\x1b\\";
}

std::string tmuxOuterQueries() {
  // The queries of the burst that tell what the outer terminal draws; its DA1 last.
  std::string out;
  for (const std::string_view q : {std::string_view("\x1b[>0q"),
                                   std::string_view("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"),
                                   std::string_view("\x1b[16t"), std::string_view("\x1b[?2026$p"),
                                   std::string_view("\x1b[c")}) {
    out += tmuxPassthrough(q);
  }
  return out;
}

bool TerminalAnswers::sixel() const {
  return deviceAttributesSeen &&
         std::find(deviceAttributes.begin(), deviceAttributes.end(), 4) != deviceAttributes.end();
}

void AnswerReader::feed(std::string_view bytes) {
  for (const char c : bytes) feedByte(c);
}

std::string AnswerReader::takeLeftover() {
  // Whatever is open goes on to the key reader, which reads on from there: a key's sequence not
  // all here, or an answer cut at the deadline whose rest it swallows when it comes, however
  // late. A string too long to keep goes on as its opener alone.
  if (state_ != State::ground) {
    std::string open = dropping_ ? sequence_.substr(0, 2) + '.' : sequence_;
    if (state_ == State::stringEscape) open += kEsc;
    leftover_ += open;
  }
  state_ = State::ground;
  sequence_.clear();
  dropping_ = false;
  held_ = 0;
  holding_ = true;
  std::string out;
  out.swap(leftover_);
  return out;
}

void AnswerReader::keep(std::string_view bytes, bool key) {
  if (key) {
    holding_ = held_ < kHeldKeys;
    if (holding_) ++held_;
  }
  if (holding_) leftover_ += bytes;
}

void AnswerReader::feedByte(char c) {
  switch (state_) {
    case State::ground:
      if (c == kEsc) {
        sequence_.assign(1, c);
        state_ = State::escape;
      } else {
        // A UTF-8 character's later bytes go on the key its first byte began.
        keep(std::string_view(&c, 1), (static_cast<unsigned char>(c) & 0xC0) != 0x80);
      }
      return;
    case State::escape:
      if (c == '[') {
        sequence_ += c;
        state_ = State::csi;
      } else if (c == 'P' || c == '_' || c == ']' || c == 'X' || c == '^') {
        sequence_ += c;
        state_ = State::string;
      } else if (c == kEsc) {
        keep(sequence_, true);  // a lone Esc, typed
      } else {
        // Alt and a key, or the start of a key's sequence (SS3): the key reader's.
        keep(sequence_ + c, true);
        sequence_.clear();
        state_ = State::ground;
      }
      return;
    case State::csi:
      if (c == kEsc) {
        if (!dropping_) keep(sequence_, true);
        dropping_ = false;
        sequence_.assign(1, c);
        state_ = State::escape;
        return;
      }
      if (!dropping_) sequence_ += c;
      if (sequence_.size() > kLongestControl) dropping_ = true;
      if (c >= 0x40 && c <= 0x7E) endSequence();
      return;
    case State::string:
      if (c == kEsc) {
        state_ = State::stringEscape;
        return;
      }
      if (c == '\a' && sequence_.size() > 1 && sequence_[1] == ']') {
        endSequence();
        return;
      }
      if (!dropping_) sequence_ += c;
      if (sequence_.size() > kLongestString) dropping_ = true;
      return;
    case State::stringEscape:
      if (c == '\\') {
        endSequence();
        return;
      }
      // Esc and anything but '\' cuts the string off: it is dropped, and a new sequence begins.
      dropping_ = false;
      sequence_.assign(1, kEsc);
      state_ = State::escape;
      feedByte(c);
      return;
  }
}

void AnswerReader::endSequence() {
  if (!dropping_) {
    if (state_ == State::csi) {
      csiAnswer();
    } else {
      stringAnswer();
    }
  }
  dropping_ = false;
  sequence_.clear();
  state_ = State::ground;
}

void AnswerReader::csiAnswer() {
  // sequence_ is Esc, '[', the parameters and intermediates, the final byte.
  const std::string_view body(sequence_.data() + 2, sequence_.size() - 3);
  const char final = sequence_.back();
  const bool privateMark = !body.empty() && (body[0] == '?' || body[0] == '>');
  if (final == 'c' && !body.empty() && body[0] == '?') {
    if (const auto n = numbers(body.substr(1))) {
      current().deviceAttributes = *n;
      current().deviceAttributesSeen = true;
      ++seen_;
    }
    return;
  }
  if (final == 'u' && !body.empty() && body[0] == '?') {
    if (numbers(body.substr(1))) current().kittyKeyboard = true;
    return;
  }
  if (final == 't' && !privateMark) {
    const auto n = numbers(body);
    if (n && n->size() == 3 && (*n)[1] > 0 && (*n)[2] > 0) {
      if ((*n)[0] == 6) {
        current().cellHeight = (*n)[1];
        current().cellWidth = (*n)[2];
      } else if ((*n)[0] == 4) {
        current().areaHeight = (*n)[1];
        current().areaWidth = (*n)[2];
      }
    }
    return;  // an answer, known or not: never a key
  }
  if (final == 'S' && !body.empty() && body[0] == '?') {
    const auto n = numbers(body.substr(1));
    if (n && n->size() == 4 && (*n)[0] == 2 && (*n)[1] == 0) {
      current().sixelMostWidth = (*n)[2];
      current().sixelMostHeight = (*n)[3];
    }
    return;
  }
  if (final == 'y' && body.size() >= 2 && body[0] == '?' && body.back() == '$') {
    const auto n = numbers(body.substr(1, body.size() - 2));
    if (n && n->size() == 2 && (*n)[0] == 2026) {
      current().synchronizedOutput = (*n)[1] >= 1 && (*n)[1] <= 3;
    }
    return;
  }
  // No answer of the burst. Private sequences are answers to something else; the rest may be
  // keys (cursor keys, function keys) and go to the key reader.
  if (!privateMark) keep(sequence_, true);
}

void AnswerReader::stringAnswer() {
  // sequence_ is Esc, the introducer, the text (the terminator is not kept).
  const char kind = sequence_[1];
  const std::string_view text(sequence_.data() + 2, sequence_.size() - 2);
  if (kind == 'P' && text.size() >= 2 && text[0] == '>' && text[1] == '|') {
    current().version.clear();
    for (const char c : text.substr(2)) {
      if (c >= 0x20 && c < 0x7F) current().version += c;
    }
    return;
  }
  if (kind == '_' && !text.empty() && text[0] == 'G') {
    const std::size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) return;
    const std::string_view keys = text.substr(1, semicolon - 1);
    const std::string_view message = text.substr(semicolon + 1);
    const std::string id = "i=" + std::to_string(kKittyQueryId);
    bool ours = false;
    for (std::size_t start = 0; start <= keys.size();) {
      const std::size_t comma = std::min(keys.find(',', start), keys.size());
      if (keys.substr(start, comma - start) == id) ours = true;
      start = comma + 1;
    }
    if (ours) current().kittyGraphics = message == "OK";
  }
  // Other strings (OSC reports, other DCS answers) are dropped whole.
}

TerminalAnswers readAnswers(std::string_view bytes, std::string* leftover) {
  AnswerReader reader;
  reader.feed(bytes);
  std::string rest = reader.takeLeftover();
  if (leftover != nullptr) *leftover = std::move(rest);
  return reader.answers();
}

}  // namespace tavro
