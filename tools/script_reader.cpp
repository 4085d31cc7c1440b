/*
 * Delivers a script line by line, from memory or from a file descriptor. next() searches rest_ for
 * a line feed, calls fill() for more bytes when there is none, and has take() count the line and
 * cut it off. A failure is stored in problem_, after which next() returns nothing more.
 */
#include "tools/script_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavro {
namespace {

std::string sizeText(std::size_t bytes) {
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

int openScript(const std::string& path) {
  if (path == "-") return STDIN_FILENO;
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

// Returns false at the end, on a read error and for text in memory. It moves the contents of
// buffer_, which ends the validity of lines already returned.
bool ScriptReader::fill() {
  if (inMemory_ || atEnd_) return false;
  // What is left of the buffer moves to its front, then one more block is read after it.
  buffer_.erase(0, buffer_.size() - rest_.size());
  const std::size_t kept = buffer_.size();
  buffer_.resize(kept + limits_.readBytes);
  ssize_t n = 0;
  do {
    n = ::read(fd_, buffer_.data() + kept, limits_.readBytes);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    problem_ = ScriptError{0, std::string("cannot read the script: ") + std::strerror(errno)};
  }
  buffer_.resize(kept + static_cast<std::size_t>(n > 0 ? n : 0));
  rest_ = buffer_;
  if (n <= 0) atEnd_ = true;
  return n > 0;
}

std::optional<std::string_view> ScriptReader::take(std::size_t end, std::size_t skip) {
  if (line_ == limits_.mostLines) {
    problem_ = ScriptError{
        line_ + 1, "the script has more than " + std::to_string(limits_.mostLines) + " lines"};
    return std::nullopt;
  }
  ++line_;
  const std::string_view out = rest_.substr(0, end);
  rest_.remove_prefix(end + skip);
  return out;
}

std::optional<std::string_view> ScriptReader::next() {
  if (problem_) return std::nullopt;
  std::size_t searched = 0;
  while (true) {
    const std::size_t end = rest_.find('\n', searched);
    if (end != std::string_view::npos && end <= limits_.longestLine) return take(end, 1);
    if (rest_.size() > limits_.longestLine) {
      problem_ = ScriptError{line_ + 1, "the line is longer than " + sizeText(limits_.longestLine)};
      return std::nullopt;
    }
    // The bytes searched so far hold no line feed, so the next search starts after them. Without
    // this a long line would be searched from its start again after each block.
    searched = rest_.size();
    if (!fill()) {
      if (problem_) return std::nullopt;
      if (rest_.empty()) return std::nullopt;
      return take(rest_.size(), 0);  // the last line, without a line end
    }
  }
}

}  // namespace tavro
