// Code page 437 text for the host: the PC's bytes as the current locale writes them.
#pragma once

#include <string>
#include <string_view>

#include "pc/code_page_437.h"

namespace tavro {

// Text of code page 437 bytes as the current locale (LC_CTYPE) writes it, for a terminal: the
// printable ASCII characters and the controls CR, LF, BS and BEL as they are, every other code
// as the character it shows, "?" where the locale has none.
std::string cp437ToLocaleText(std::string_view text);

}  // namespace tavro
