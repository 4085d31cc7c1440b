// Arbitrary bytes read as a script line by line, from a pipe in small reads and from memory, with
// small limits chosen by the input: both readers give the same lines and the same problem, every
// line is within the limits and without a line end, and the lines with their line ends are the
// input up to where reading stopped.
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tools/script_reader.h"

namespace {

using namespace tavro;

struct Read {
  std::vector<std::string> lines;
  std::optional<ScriptError> problem;
};

Read readAll(ScriptReader& reader) {
  Read out;
  while (const std::optional<std::string_view> line = reader.next()) {
    out.lines.emplace_back(*line);
    if (reader.line() != static_cast<int>(out.lines.size())) fuzz::fail("a line's number");
  }
  out.problem = reader.problem();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 60000) return 0;  // the whole input must fit the pipe
  ScriptLimits limits;
  limits.longestLine = 1 + data[0] % 64;
  limits.mostLines = 1 + data[1] % 64;
  limits.readBytes = 1 + data[2] % 16;
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);

  ScriptReader inMemory(text, limits);
  const Read a = readAll(inMemory);

  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return 0;
  if (write(pipeEnds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    fuzz::fail("the pipe took less than the input");
  }
  close(pipeEnds[1]);
  ScriptReader fromPipe(pipeEnds[0], limits);
  const Read b = readAll(fromPipe);
  close(pipeEnds[0]);

  if (a.lines != b.lines) fuzz::fail("a pipe and memory give different lines");
  if (a.problem.has_value() != b.problem.has_value() ||
      (a.problem &&
       (a.problem->line != b.problem->line || a.problem->message != b.problem->message))) {
    fuzz::fail("a pipe and memory give different problems");
  }
  std::string again;
  for (const std::string& line : a.lines) {
    if (line.size() > limits.longestLine) fuzz::fail("a line over the limit");
    if (line.find('\n') != std::string::npos) fuzz::fail("a line end inside a line");
    again += line + '\n';
  }
  if (a.lines.size() > static_cast<size_t>(limits.mostLines)) fuzz::fail("more lines than allowed");
  if (!a.problem) {
    // All of it: the last line may lack its line end.
    if (again != text && again != std::string(text) + '\n') fuzz::fail("lines lost or added");
  } else if (text.substr(0, again.size()) != again) {
    fuzz::fail("the lines are not the input's start");
  }
  return 0;
}
