#include "platform/terminal/terminal_query.h"

#include <algorithm>
#include <optional>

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
  std::vector<int> out{0};
  for (const char c : text) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      out.back() = out.back() * 10 + (c - '0');
      if (out.back() > kLargestNumber) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace

bool TerminalAnswers::sixel() const {
  return deviceAttributesSeen &&
         std::find(deviceAttributes.begin(), deviceAttributes.end(), 4) != deviceAttributes.end();
}

void AnswerReader::feed(std::string_view bytes) {
  for (const char c : bytes) feedByte(c);
}

std::string AnswerReader::takeLeftover() {
  // An open control sequence may be a key's that is not all here; an open string is a cut
  // answer, whose text must never be read as keys.
  if ((state_ == State::escape || state_ == State::csi) && !dropping_) leftover_ += sequence_;
  state_ = State::ground;
  sequence_.clear();
  dropping_ = false;
  std::string out;
  out.swap(leftover_);
  return out;
}

void AnswerReader::feedByte(char c) {
  switch (state_) {
    case State::ground:
      if (c == kEsc) {
        sequence_.assign(1, c);
        state_ = State::escape;
      } else {
        leftover_ += c;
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
        leftover_ += sequence_;  // a lone Esc, typed
      } else {
        // Alt and a key, or the start of a key's sequence (SS3): the key reader's.
        leftover_ += sequence_;
        leftover_ += c;
        sequence_.clear();
        state_ = State::ground;
      }
      return;
    case State::csi:
      if (c == kEsc) {
        if (!dropping_) leftover_ += sequence_;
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
      answers_.deviceAttributes = *n;
      answers_.deviceAttributesSeen = true;
    }
    return;
  }
  if (final == 't' && !privateMark) {
    const auto n = numbers(body);
    if (n && n->size() == 3 && (*n)[1] > 0 && (*n)[2] > 0) {
      if ((*n)[0] == 6) {
        answers_.cellHeight = (*n)[1];
        answers_.cellWidth = (*n)[2];
      } else if ((*n)[0] == 4) {
        answers_.areaHeight = (*n)[1];
        answers_.areaWidth = (*n)[2];
      }
    }
    return;  // an answer, known or not: never a key
  }
  if (final == 'S' && !body.empty() && body[0] == '?') {
    const auto n = numbers(body.substr(1));
    if (n && n->size() == 4 && (*n)[0] == 2 && (*n)[1] == 0) {
      answers_.sixelMostWidth = (*n)[2];
      answers_.sixelMostHeight = (*n)[3];
    }
    return;
  }
  if (final == 'y' && body.size() >= 2 && body[0] == '?' && body.back() == '$') {
    const auto n = numbers(body.substr(1, body.size() - 2));
    if (n && n->size() == 2 && (*n)[0] == 2026) {
      answers_.synchronizedOutput = (*n)[1] >= 1 && (*n)[1] <= 3;
    }
    return;
  }
  // No answer of the burst. Private sequences are answers to something else; the rest may be
  // keys (cursor keys, function keys) and go to the key reader.
  if (!privateMark) leftover_ += sequence_;
}

void AnswerReader::stringAnswer() {
  // sequence_ is Esc, the introducer, the text (the terminator is not kept).
  const char kind = sequence_[1];
  const std::string_view text(sequence_.data() + 2, sequence_.size() - 2);
  if (kind == 'P' && text.size() >= 2 && text[0] == '>' && text[1] == '|') {
    answers_.version.clear();
    for (const char c : text.substr(2)) {
      if (c >= 0x20 && c < 0x7F) answers_.version += c;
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
    if (ours) answers_.kittyGraphics = message == "OK";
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
