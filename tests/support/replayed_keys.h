// A live run's TAVRO_KEYS_OUT script replayed by tavro-replay: what its end line says, and the
// GIF that the replay records at the run's speed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/tool_runner.h"

namespace tavro::testing {

struct KeysEnd {
  uint64_t passes = 0;
  uint64_t lagged = 0;
};

// The numbers of the script's last line, "# passes=N lagged=K"; none when it has no such end.
inline std::optional<KeysEnd> keysEndOf(const std::string& script) {
  if (script.empty() || script.back() != '\n') return std::nullopt;
  const std::size_t start = script.rfind('\n', script.size() - 2);
  const std::string last = script.substr(start == std::string::npos ? 0 : start + 1);
  unsigned long long passes = 0, lagged = 0;
  int used = 0;
  if (std::sscanf(last.c_str(), "# passes=%llu lagged=%llu\n%n", &passes, &lagged, &used) != 2 ||
      static_cast<std::size_t>(used) != last.size()) {
    return std::nullopt;
  }
  return KeysEnd{passes, lagged};
}

// The keys of a script without their passes, blank-separated: "p p q ...".
inline std::string keysOf(const std::string& script) {
  std::string out;
  std::size_t at = 0;
  while (at < script.size()) {
    std::size_t end = script.find('\n', at);
    if (end == std::string::npos) end = script.size();
    const std::string line = script.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    out += (out.empty() ? "" : " ") + line.substr(line.find(' ') + 1);
  }
  return out;
}

// tavro-replay --keys FILE --gif GIF; the GIF's bytes, empty when the replay failed.
inline std::string replayedGif(const std::string& keys, const std::string& gif,
                               const TempDir& dir) {
  const ToolRun run = runTool("tavro-replay", "--keys '" + keys + "' --gif '" + gif + "'", dir);
  if (run.status != 0) return {};
  return readFile(gif);
}

}  // namespace tavro::testing
