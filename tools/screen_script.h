// The script of tavro-screen: screen-layer operations, one a line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "screen/screen.h"
#include "tools/script_reader.h"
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

// Held at most of a script read from a file: its text, each line checked, in one buffer.
inline constexpr std::size_t kMostHeldScriptBytes = std::size_t{32} << 20;
// Block storages a script may create, in bytes and in number.
inline constexpr std::size_t kMostStorageBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMostStorages = std::size_t{1} << 16;

// A script read and checked line by line, held as its text (a skipped line as an empty one), so
// that holding it takes no more than the script itself.
class HeldScript {
 public:
  // The lines, each ended by a line feed.
  const std::string& text() const { return text_; }

 private:
  friend std::variant<HeldScript, ScriptError> readScreenScript(ScriptReader& reader);
  std::string text_;
};
std::variant<HeldScript, ScriptError> readScreenScript(ScriptReader& reader);

// Runs the commands on `screen`, writing `state`, `block` and `error N` lines to `out`. Returns
// the first command that could not run (a file not written, a storage missing or too large) as
// a ScriptError; nullopt when all ran.
class ScreenScriptRunner {
 public:
  explicit ScreenScriptRunner(Screen& screen) : screen_(screen) {}
  std::optional<ScriptError> run(const std::vector<ScreenCommand>& commands, std::ostream& out);
  std::optional<ScriptError> run(const HeldScript& script, std::ostream& out);

 private:
  std::optional<ScriptError> runCaught(const ScreenCommand& c, std::ostream& out);
  std::optional<ScriptError> runOne(const ScreenCommand& c, std::ostream& out);
  void draw(const ScreenCommand& c);
  std::optional<ScriptError> capture(const ScreenCommand& c);
  std::optional<ScriptError> place(const ScreenCommand& c);
  std::optional<ScriptError> writePicture(const ScreenCommand& c);
  std::optional<ScriptError> printBlock(const ScreenCommand& c, std::ostream& out);
  Screen& screen_;
  std::map<std::string, std::vector<uint8_t>> storages_;
  std::size_t storageBytes_ = 0;
};

// The `state` line of the surface.
std::string stateLine(const DisplaySurface& s);

}  // namespace tavro
