// One key as scripts and page addresses write it: a printable character, "byte:N" or "scan:N".
#pragma once

#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace tavro {

// A printable ASCII character other than blank (p, X), "byte:N" for the one-byte text of code N
// (decimal, 0..255), or "scan:N" for the two-byte text 0, N. Anything else is no key.
std::optional<KeyPress> parseKeyForm(std::string_view key);

}  // namespace tavro
