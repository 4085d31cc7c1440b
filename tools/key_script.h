// The key script of tavro-replay: one key press a line, "PASS KEY".
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "tools/script_text.h"

namespace tavro {

// KEY is one printable ASCII character, "byte:N" for the one-byte text of code N (0..255), or
// "scan:N" for the two-byte text 0, N. PASS counts from 1. Blank lines and '#' lines are skipped.
std::variant<std::vector<HeadlessPlatform::ScriptedKey>, ScriptError> parseKeyScript(
    std::string_view text);

}  // namespace tavro
