// The terminal's answers to the query burst, as arbitrary bytes in arbitrary pieces, through the
// answer reader, the choice of protocol and the layout in pixels. Checks: pieces read as the
// whole does; what goes on to the key reader is taken from the input in order (a subsequence),
// never more; sixel exactly when a DA1 parameter is 4; the layout inside the terminal, above its
// last row, within the largest picture, at 4:3 as near as whole cells allow.
//
// Input: byte 0 and 1 the terminal's columns and rows, byte 2 the piece size (1 + byte % 64),
// byte 3 which protocol is forced (0..2 one, else none); the rest the answers.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/terminal/pixel_layout.h"
#include "platform/terminal/terminal_capabilities.h"
#include "platform/terminal/terminal_query.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace tavro;

bool subsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (const char c : part) {
    at = whole.find(c, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

void checkLayout(int columns, int rows, const TerminalGraphics& g) {
  const PixelLayout l = layoutPixels(columns, rows, g);
  if (!l.shown()) return;
  if (l.column < 0 || l.row < 0 || l.column + l.columns > columns || l.row + l.rows > rows - 1) {
    fuzz::fail("the picture leaves the terminal or reaches its last row");
  }
  if (l.width > l.columns * g.cellWidth || l.height > l.rows * g.cellHeight) {
    fuzz::fail("the picture is larger than its cells");
  }
  if (g.mostWidth > 0 && (l.width > g.mostWidth || l.height > g.mostHeight)) {
    fuzz::fail("the picture is larger than the terminal draws");
  }
  // 4:3 within a cell's rounding (kitty) or a pixel's (sixel).
  const long long slack = g.protocol == GraphicsProtocol::kitty ? 4LL * g.cellWidth : 4;
  if (std::llabs(3LL * l.width - 4LL * l.height) > slack * 3) fuzz::fail("not 4:3");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int columns = data[0];
  const int rows = data[1];
  const std::size_t piece = 1 + data[2] % 64;
  const uint8_t forcedByte = data[3];
  const std::string_view input(reinterpret_cast<const char*>(data + 4), size - 4);

  std::string wholeLeft;
  const TerminalAnswers whole = readAnswers(input, &wholeLeft);
  AnswerReader reader;
  for (std::size_t at = 0; at < input.size(); at += piece) reader.feed(input.substr(at, piece));
  const std::string left = reader.takeLeftover();
  if (!(reader.answers() == whole) || left != wholeLeft) fuzz::fail("pieces read otherwise");
  if (left.size() > input.size() || !subsequence(left, input)) {
    fuzz::fail("the key reader gets bytes that were not typed");
  }
  const bool four = std::find(whole.deviceAttributes.begin(), whole.deviceAttributes.end(), 4) !=
                    whole.deviceAttributes.end();
  if (whole.sixel() != (whole.deviceAttributesSeen && four)) fuzz::fail("sixel without a 4");
  if (!whole.deviceAttributesSeen && !whole.deviceAttributes.empty()) fuzz::fail("DA1 unseen");

  std::optional<GraphicsProtocol> forced;
  if (forcedByte < 3) forced = static_cast<GraphicsProtocol>(forcedByte);
  const TerminalGraphics g = chooseGraphics(whole, TerminalSize{columns, rows, 0, 0}, forced);
  if (!forced && g.protocol == GraphicsProtocol::sixel && !whole.sixel()) {
    fuzz::fail("sixel unconfirmed");
  }
  if (!forced && g.protocol == GraphicsProtocol::kitty && !whole.kittyGraphics) {
    fuzz::fail("kitty unconfirmed");
  }
  if (g.protocol != GraphicsProtocol::cells) checkLayout(columns, rows, g);
  return 0;
}
