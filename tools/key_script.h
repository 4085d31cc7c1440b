// The key script of tavro-replay: one key press a line, "PASS KEY".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "tools/script_reader.h"
#include "tools/script_text.h"

namespace tavro {

// KEY is one printable ASCII character, "byte:N" for the one-byte text of code N (0..255), or
// "scan:N" for the two-byte text 0, N. PASS counts from 1. Blank lines and '#' lines are skipped.
// Presses at `dropFrom` or later are checked but not kept: they would never be delivered.
std::variant<std::vector<ReplayKey>, ScriptError> parseKeyScript(
    ScriptReader& reader, std::optional<uint64_t> dropFrom = std::nullopt);
std::variant<std::vector<ReplayKey>, ScriptError> parseKeyScript(std::string_view text);

}  // namespace tavro
