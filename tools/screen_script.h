// The script of tavro-screen: screen-layer operations, one a line.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "screen/screen.h"
#include "tools/script_text.h"

namespace tavro {

struct ScreenCommand {
  enum class Op {
    setScreenMode,
    setColors,
    clearScreen,
    hideKeyLine,
    endLine,
    drawMacro,
    plotLine,
    captureBlock,
    placeBlock,
    printText,
    dump,
    png,
    state,
    block,
  };
  Op op = Op::state;
  int line = 0;
  std::array<int32_t, 6> ints{};  // integer arguments, in order
  unsigned presence = 0;          // of the optional arguments, the first in the highest bit
  std::array<float, 4> reals{};   // coordinates of the block operations
  std::string text;               // a string argument, or a file
  std::string name;               // a block storage
};

// Reads the whole script before anything runs: either every command, or the first bad line.
std::variant<std::vector<ScreenCommand>, ScriptError> parseScreenScript(std::string_view text);

// Runs the commands on `screen`, writing `state`, `block` and `error N` lines to `out`. Returns
// the first command whose file could not be written, as a ScriptError; nullopt when all ran.
class ScreenScriptRunner {
 public:
  explicit ScreenScriptRunner(Screen& screen) : screen_(screen) {}
  std::optional<ScriptError> run(const std::vector<ScreenCommand>& commands, std::ostream& out);

 private:
  std::optional<ScriptError> runOne(const ScreenCommand& c, std::ostream& out);
  Screen& screen_;
  std::map<std::string, std::vector<uint8_t>> storages_;
};

// The `state` line of the surface.
std::string stateLine(const DisplaySurface& s);

}  // namespace tavro
