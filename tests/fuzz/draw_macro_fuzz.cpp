// Arbitrary bytes as a drawing macro on the four-colour screen, with one string and one numeric
// variable registered so that X and "=" are reached.
//
// Input: byte 0 is the length (mod 64) of the string variable SUB1, byte 1 the type byte
// (mod 9) of the numeric variable NUM1, bytes 2..9 its value; then SUB1's text; the rest is the
// macro.
#include <algorithm>
#include <bit>
#include <cfenv>
#include <cstring>
#include <memory>
#include <string>

#include "platform/headless/headless_platform.h"
#include "screen/screen.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace tavro;

template <typename T>
T fromBytes(const uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

void registerNumber(MacroVariables& vars, uint8_t typeByte, const uint8_t* bytes) {
  const VariableId id = variableId("NUM1");
  long double value = 0;
  switch (static_cast<VariableType>(typeByte)) {
    case VariableType::int64:
      value = static_cast<long double>(fromBytes<int64_t>(bytes));
      break;
    case VariableType::int32:
      value = fromBytes<int32_t>(bytes);
      break;
    case VariableType::int16:
      value = fromBytes<int16_t>(bytes);
      break;
    case VariableType::uint16:
      value = fromBytes<uint16_t>(bytes);
      break;
    case VariableType::uint32:
      value = fromBytes<uint32_t>(bytes);
      break;
    case VariableType::real32:
      value = fromBytes<float>(bytes);
      break;
    case VariableType::real64:
    case VariableType::real80:
      value = fromBytes<double>(bytes);
      break;
    case VariableType::string:
      return;  // no numeric variable this time
  }
  vars.setNumber(id, static_cast<VariableType>(typeByte), value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t header[10] = {};
  const size_t headerBytes = std::min<size_t>(size, sizeof header);
  std::memcpy(header, data, headerBytes);
  size_t at = headerBytes;
  const size_t subBytes = std::min<size_t>(header[0] % 64u, size - at);
  const std::string subText(reinterpret_cast<const char*>(data + at), subBytes);
  at += subBytes;
  const std::string_view macro(reinterpret_cast<const char*>(data + at), size - at);

  static const GlyphSet noGlyphs{};  // nothing here prints text
  HeadlessPlatform platform(noGlyphs);
  auto screen = std::make_unique<Screen>(platform);
  screen->setScreenMode(ModeArgs::leading(1));
  screen->variables().setString(variableId("SUB1"), subText);
  registerNumber(screen->variables(), static_cast<uint8_t>(header[1] % 9u), header + 2);

  std::feclearexcept(FE_ALL_EXCEPT);
  const auto before = std::make_unique<DisplaySurface>(screen->surface());
  try {
    screen->drawMacro(macro);
  } catch (const Error& e) {
    fuzz::checkErrorNumber(e.number());
  }
  fuzz::checkNoArithmeticFault();
  fuzz::checkSurface(*before, screen->surface(), fuzz::Allowed::macroState);
  return 0;
}
