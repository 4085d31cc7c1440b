// Arbitrary files as tavro-replay key scripts. A script that does not read names a line of the
// file; one that reads gives one key press for each line that is not skipped, each from pass 1
// on, and the presses written back as a script read the same.
#include <string>
#include <string_view>

#include "tests/fuzz/fuzz_support.h"
#include "tools/key_script.h"

namespace {

using namespace tavro;

std::string keyWord(const KeyPress& k) {
  if (k.character == 0) return "scan:" + std::to_string(k.scanCode);
  if (k.character >= 0x21 && k.character <= 0x7E)
    return std::string(1, static_cast<char>(k.character));
  return "byte:" + std::to_string(k.character);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> lines = scriptLines(text);

  auto parsed = parseKeyScript(text);
  if (const auto* err = std::get_if<ScriptError>(&parsed)) {
    if (err->line < 1 || static_cast<size_t>(err->line) > lines.size()) {
      fuzz::fail("a read error names no line of the file");
    }
    if (err->message.empty()) fuzz::fail("a read error without a message");
    if (isSkippedLine(lines[static_cast<size_t>(err->line) - 1])) {
      fuzz::fail("a read error on a skipped line");
    }
    return 0;
  }
  const auto& keys = std::get<0>(parsed);
  size_t counted = 0;
  for (std::string_view line : lines) counted += isSkippedLine(line) ? 0 : 1;
  if (keys.size() != counted) fuzz::fail("not one key press a line");

  std::string again;
  for (const auto& k : keys) {
    if (k.pass == 0) fuzz::fail("a key press before pass 1");
    // byte:0 reads as the key without a character and with scan code 0.
    if (k.key.character != 0 && k.key.scanCode != 0) fuzz::fail("a key press with both codes");
    again += std::to_string(k.pass) + " " + keyWord(k.key) + "\n";
  }
  auto reread = parseKeyScript(again);
  const auto* same = std::get_if<0>(&reread);
  if (same == nullptr || same->size() != keys.size()) fuzz::fail("the presses do not read back");
  for (size_t i = 0; i < keys.size(); ++i) {
    if ((*same)[i].pass != keys[i].pass || !((*same)[i].key == keys[i].key)) {
      fuzz::fail("a press reads back differently");
    }
  }
  return 0;
}
