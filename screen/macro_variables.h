// The host program's variables that drawing macros can reference (X and "=").
#pragma once

namespace tavro {

struct MacroVariables {};

}  // namespace tavro
