// Arbitrary files as tavro-screen scripts: read, and when they read, run on a fresh headless
// screen. Pictures go to /dev/null, so the writers run but nothing lands on disk. A script that
// does not read names a line of the file; one that reads runs without any exception but the
// screen layer's own errors (which the runner prints), and leaves the picture's slack alone.
#include <algorithm>
#include <cfenv>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>

#include "platform/glyphs.h"
#include "platform/headless/headless_platform.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/screen_script.h"

namespace {

using namespace tavro;
using Op = ScreenCommand::Op;

// Block storages a script may ask for, in all: more than this is the script's own demand for
// memory, not a fault, and is not run.
constexpr size_t kMaxStorageBytes = size_t{64} << 20;

bool lineInFile(int line, size_t lineCount) {
  return line >= 1 && static_cast<size_t>(line) <= lineCount;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const GlyphSet glyphs = loadPcGlyphs();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t lineCount = scriptLines(text).size();

  auto parsed = parseScreenScript(text);
  if (const auto* err = std::get_if<ScriptError>(&parsed)) {
    if (!lineInFile(err->line, lineCount)) fuzz::fail("a read error names no line of the file");
    if (err->message.empty()) fuzz::fail("a read error without a message");
    return 0;
  }
  auto& commands = std::get<std::vector<ScreenCommand>>(parsed);
  int previous = 0;
  std::map<std::string, size_t> capacities;
  for (ScreenCommand& c : commands) {
    if (!lineInFile(c.line, lineCount) || c.line <= previous) fuzz::fail("a command's line");
    previous = c.line;
    if (c.op == Op::dump || c.op == Op::png) c.text = "/dev/null";
    if (c.op == Op::captureBlock) capacities.try_emplace(c.name, static_cast<size_t>(c.ints[1]));
  }
  size_t storageBytes = 0;
  for (const auto& [name, capacity] : capacities) storageBytes += capacity;
  if (storageBytes > kMaxStorageBytes) return 0;

  HeadlessPlatform platform(glyphs);
  auto screen = std::make_unique<Screen>(platform);
  ScreenScriptRunner runner(*screen);
  std::ostringstream out;
  std::feclearexcept(FE_ALL_EXCEPT);
  const std::optional<ScriptError> err = runner.run(commands, out);
  fuzz::checkNoArithmeticFault();
  if (err) {
    const auto it = std::find_if(commands.begin(), commands.end(),
                                 [&](const ScreenCommand& c) { return c.line == err->line; });
    // Only a storage never captured into, or storages over the runner's limits, stop a run that
    // read well (/dev/null takes any picture).
    const bool overLimits = storageBytes > kMostStorageBytes || capacities.size() > kMostStorages;
    const bool mayStop = it != commands.end() && (it->op == Op::placeBlock || it->op == Op::block ||
                                                  (it->op == Op::captureBlock && overLimits));
    if (!mayStop) {
      fuzz::fail("a run stopped on a line that cannot stop it");
    }
  }
  const auto& pixels = screen->surface().pixels;
  if (!std::all_of(pixels.begin() + kPixelBytes, pixels.end(), [](uint8_t b) { return b == 0; })) {
    fuzz::fail("a byte after the picture was written");
  }
  return 0;
}
