// The terminal's answers to the query burst, as arbitrary bytes in arbitrary pieces, through the
// answer reader, the choice of protocol, the layout in pixels and the picture drawn at the sizes
// read. Checks: pieces read as the whole does; what goes on to the key reader is at most the key
// buffer's worth and one open sequence (the rest is dropped); sixel exactly when a DA1 parameter
// is 4; every size held to a real screen's; the layout inside the terminal, above its last row,
// within the largest picture, at 4:3 as near as whole cells allow; the picture drawn within a few
// MB (the fuzzer's own memory limit catches more).
//
// Input: byte 0 and 1 the terminal's columns and rows (times 16 when byte 2's top bit is set),
// byte 2 the piece size (1 + byte % 64), byte 3 which protocol is forced (low two bits: 0..2
// one, 3 none) and the multiplexer (bits 2-3: 1 tmux, whose answers come in two parts, 2
// screen); the rest the answers.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/video_state.h"
#include "platform/frame.h"
#include "platform/terminal/pixel_layout.h"
#include "platform/terminal/pixel_picture.h"
#include "platform/terminal/terminal_capabilities.h"
#include "platform/terminal/terminal_query.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace tavro;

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
  if (l.width < kLeastPixelWidth || l.height < kLeastPixelHeight) {
    fuzz::fail("a picture in pixels too small to see");
  }
}

// The picture the terminal is sent for these sizes: something, and no more than a few MB.
void checkPicture(int columns, int rows, const TerminalGraphics& g) {
  VideoState video;
  video.adapterMode = adapter::kGraphics320;
  for (std::size_t i = 0; i < kPixelBytes; ++i) video.pixels[i] = static_cast<uint8_t>(i * 37);
  PixelPicture picture(g, columns, rows);
  FrameMaker frames;
  const std::string out = picture.update(frames.take(video));
  if (!picture.layout().shown()) return;
  if (out.empty()) fuzz::fail("a picture in pixels that draws nothing");
  if (out.size() > (32u << 20)) fuzz::fail("the picture takes more than 32 MB");
}

void checkHeld(const TerminalGraphics& g, int columns, int rows) {
  if (g.mostWidth > kMostSixelWidth || g.mostHeight > kMostSixelHeight) {
    fuzz::fail("the largest sixel picture is larger than it is held to");
  }
  if (g.cellWidth < 0 || g.cellHeight < 0 ||
      static_cast<long long>(g.cellWidth) * std::max(columns, 1) > kMostPixels ||
      static_cast<long long>(g.cellHeight) * std::max(rows, 1) > kMostPixels) {
    fuzz::fail("the text area is larger than a real screen");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int scale = (data[2] & 0x80) != 0 ? 16 : 1;
  const int columns = data[0] * scale;
  const int rows = data[1] * scale;
  const std::size_t piece = 1 + data[2] % 64;
  const uint8_t forcedBits = data[3] & 3;
  const auto multiplexer = static_cast<Multiplexer>((data[3] >> 2) % 3);
  const int parts = multiplexer == Multiplexer::tmux ? 2 : 1;
  const std::string_view input(reinterpret_cast<const char*>(data + 4), size - 4);

  AnswerReader whole(parts);
  whole.feed(input);
  const TerminalAnswers wholeAnswers = whole.answers();
  const TerminalAnswers wholeOuter = whole.outerAnswers();
  const std::string wholeLeft = whole.takeLeftover();
  AnswerReader reader(parts);
  for (std::size_t at = 0; at < input.size(); at += piece) reader.feed(input.substr(at, piece));
  if (!(reader.answers() == wholeAnswers) || !(reader.outerAnswers() == wholeOuter)) {
    fuzz::fail("pieces read otherwise");
  }
  const std::string left = reader.takeLeftover();
  if (left != wholeLeft) fuzz::fail("pieces leave otherwise");
  // Fifteen keys of at most a control sequence each, and one open sequence or string.
  if (left.size() > 15 * 66 + 260) fuzz::fail("the key reader gets more than the buffer holds");
  const bool four =
      std::find(wholeAnswers.deviceAttributes.begin(), wholeAnswers.deviceAttributes.end(), 4) !=
      wholeAnswers.deviceAttributes.end();
  if (wholeAnswers.sixel() != (wholeAnswers.deviceAttributesSeen && four)) {
    fuzz::fail("sixel without a 4");
  }
  if (!wholeAnswers.deviceAttributesSeen && !wholeAnswers.deviceAttributes.empty()) {
    fuzz::fail("DA1 unseen");
  }

  std::optional<GraphicsProtocol> forced;
  if (forcedBits < 3) forced = static_cast<GraphicsProtocol>(forcedBits);
  const TerminalGraphics g =
      chooseGraphics(wholeAnswers, TerminalSize{columns, rows, 0, 0}, forced, multiplexer,
                     multiplexer == Multiplexer::tmux ? &wholeOuter : nullptr);
  const TerminalAnswers& drawing =
      multiplexer == Multiplexer::tmux && wholeOuter.deviceAttributesSeen ? wholeOuter
                                                                          : wholeAnswers;
  if (!forced && multiplexer == Multiplexer::screen && g.protocol != GraphicsProtocol::cells) {
    fuzz::fail("a protocol inside screen unforced");
  }
  if (!forced && g.protocol == GraphicsProtocol::sixel && !drawing.sixel()) {
    fuzz::fail("sixel unconfirmed");
  }
  if (!forced && g.protocol == GraphicsProtocol::kitty && !drawing.kittyGraphics) {
    fuzz::fail("kitty unconfirmed");
  }
  if (g.tmuxPassthrough !=
      (multiplexer == Multiplexer::tmux && g.protocol != GraphicsProtocol::cells)) {
    fuzz::fail("the passthrough where there is no tmux");
  }
  checkHeld(g, columns, rows);
  if (g.protocol != GraphicsProtocol::cells) {
    checkLayout(columns, rows, g);
    checkPicture(columns, rows, g);
  }
  return 0;
}
