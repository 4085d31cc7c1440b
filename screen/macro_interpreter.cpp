// The drawing-macro interpreter: one-letter commands with decimal numbers that move a pen over
// the four-colour picture and plot a stroke for every move.
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "pc/bits.h"
#include "screen/line_plot.h"
#include "screen/region_fill.h"
#include "screen/rounding.h"
#include "screen/screen.h"

namespace tavro {
namespace {

bool isBlank(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool isDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}
uint8_t foldCase(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c;
}
bool fitsInt16(int32_t v) {
  return v >= -32768 && v <= 32767;
}

// π × degrees / 180 in extended precision, stored in single precision.
float radiansOf(int degrees) {
  return static_cast<float>(std::numbers::pi_v<long double> * degrees / 180.0L);
}

// Where reading stands in one string: the macro itself, or a substring read in place by X
// (`source` is then its variable, null for the macro; the registry does not change while a
// macro is read, so the variable stays where it is).
struct Cursor {
  const uint8_t* next = nullptr;
  std::size_t left = 0;
  const MacroVariables::Entry* source = nullptr;
};

class MacroInterpreter {
 public:
  MacroInterpreter(Screen& screen, std::string_view text)
      : screen_(screen),
        s_(screen.surface()),
        cur_{reinterpret_cast<const uint8_t*>(text.data()), text.size(), nullptr} {}

  void run() {
    for (;;) {
      blind_ = false;
      noUpdate_ = false;
      uint8_t command = 0;
      for (;;) {
        skipBlanks();
        if (cur_.left == 0) {
          if (suspended_.empty()) {
            screen_.platform().surfaceWritten(bytes_);
            return;  // prefixes still pending are dropped
          }
          cur_ = suspended_.back();  // the prefixes carry into the enclosing string
          suspended_.pop_back();
          continue;
        }
        command = foldCase(take());
        if (command == ',' || command == ';') continue;
        if (command == 'B') {
          blind_ = true;
        } else if (command == 'N') {
          noUpdate_ = true;
        } else {
          break;
        }
      }
      carryOut(command);
    }
  }

 private:
  // Stops the call: what was drawn so far is reported to the display first.
  [[noreturn]] void fail(int number) {
    screen_.platform().surfaceWritten(bytes_);
    screen_.raise(number);
  }

  // Reading.
  uint8_t peek() const { return *cur_.next; }
  uint8_t take() {
    --cur_.left;
    return *cur_.next++;
  }
  void skipBlanks() {
    while (cur_.left > 0 && isBlank(peek())) take();
  }
  bool nextIs(uint8_t c) {
    skipBlanks();
    if (cur_.left == 0 || peek() != c) return false;
    take();
    return true;
  }

  // Decimal digits while the value stays within 0..65535; the digit that would pass it is
  // consumed and the number fails. No digit at all fails too.
  std::optional<int32_t> readDigits() {
    if (cur_.left == 0 || !isDigit(peek())) return std::nullopt;
    int32_t value = 0;
    while (cur_.left > 0 && isDigit(peek())) {
      value = value * 10 + (take() - '0');
      if (value > 65535) return std::nullopt;
    }
    return value;
  }

  // The value of a numeric variable after "=": the type byte and the 4-byte id. Fails when
  // fewer than 5 bytes remain or the value lies outside low..high (compared before rounding);
  // a reference to no numeric variable of that type is an illegal call.
  std::optional<int32_t> readReference(int32_t low, int32_t high) {
    skipBlanks();
    if (cur_.left < 5) return std::nullopt;
    const uint8_t type = take();
    VariableId id{};
    for (uint8_t& b : id) b = take();
    const std::optional<long double> value = screen_.variables().findNumber(id, type);
    if (!value) fail(error::kIllegalCall);
    if (!std::isgreaterequal(*value, static_cast<long double>(low)) ||
        !std::islessequal(*value, static_cast<long double>(high))) {
      return std::nullopt;  // NaN included
    }
    return static_cast<int32_t>(std::nearbyint(*value));  // halves to even
  }

  // An optional "+" or "-" right before the digits; -32768..32767.
  std::optional<int32_t> readSigned() {
    skipBlanks();
    if (cur_.left == 0) return std::nullopt;
    if (peek() == '=') {
      take();
      return readReference(-32768, 32767);
    }
    bool negative = false;
    if (peek() == '+' || peek() == '-') negative = take() == '-';
    const std::optional<int32_t> digits = readDigits();
    if (!digits) return std::nullopt;  // a sign alone is no number
    const int32_t value = negative ? -*digits : *digits;
    if (!fitsInt16(value)) return std::nullopt;
    return value;
  }

  // Digits only, 0..65535; a sign makes it fail.
  std::optional<int32_t> readUnsigned() {
    skipBlanks();
    if (cur_.left == 0) return std::nullopt;
    if (peek() == '=') {
      take();
      return readReference(0, 65535);
    }
    return readDigits();
  }

  int32_t requireUnsigned() {
    const std::optional<int32_t> n = readUnsigned();
    if (!n) fail(error::kIllegalCall);
    return *n;
  }
  int32_t requireSigned() {
    const std::optional<int32_t> n = readSigned();
    if (!n) fail(error::kIllegalCall);
    return *n;
  }
  void requireComma() {
    if (!nextIs(',')) fail(error::kIllegalCall);
  }

  // Commands.
  void carryOut(uint8_t command) {
    switch (command) {
      case 'U':
      case 'D':
      case 'L':
      case 'R':
      case 'E':
      case 'F':
      case 'G':
      case 'H':
        return letterMove(command);
      case 'M':
        return moveCommand();
      case 'T':
        return turnCommand();
      case 'A': {
        const int32_t n = requireUnsigned();
        if (n > 3) fail(error::kIllegalCall);
        setAngle(static_cast<int16_t>(90 * n));
        return;
      }
      case 'C':
        s_.drawColor = static_cast<uint16_t>(requireUnsigned() & s_.colorMask);
        return;
      case 'S': {
        const int32_t n = requireUnsigned();
        if (n < 1 || n > 255) fail(error::kIllegalCall);
        s_.macro.scale = static_cast<uint16_t>(n);
        return;
      }
      case 'P':
        return fillCommand();
      case 'X':
        return substringCommand();
      default:
        fail(error::kIllegalCall);  // digits, a carriage return, any other byte
    }
  }

  void setAngle(int16_t degrees) {
    s_.macro.angleDegrees = degrees;
    s_.macro.angleRadians = radiansOf(degrees);
  }

  void turnCommand() {
    skipBlanks();
    if (cur_.left == 0 || foldCase(take()) != 'A') fail(error::kIllegalCall);
    const int32_t n = requireSigned();
    if (n < -360 || n > 360) fail(error::kIllegalCall);
    if (n == 360 || n == -360) {
      s_.macro.angleDegrees = 0;  // a full turn turns nothing; the radians stay as they were
    } else {
      setAngle(static_cast<int16_t>(n));
    }
  }

  // A failed or missing length is 1: move lengths never fail.
  void letterMove(uint8_t letter) {
    const int32_t n = readSigned().value_or(1);
    switch (letter) {
      case 'U':
        return moveBy(0, -n);
      case 'D':
        return moveBy(0, n);
      case 'L':
        return moveBy(-n, 0);
      case 'R':
        return moveBy(n, 0);
      case 'E':
        return moveBy(n, -n);
      case 'F':
        return moveBy(n, n);
      case 'G':
        return moveBy(-n, n);
      default:  // 'H'
        return moveBy(-n, -n);
    }
  }

  void moveCommand() {
    skipBlanks();
    if (cur_.left == 0) fail(error::kIllegalCall);
    if (peek() == '+' || peek() == '-') {
      // Relative: turned and scaled like a letter move.
      const bool negateX = take() == '-';
      const int32_t x = requireSigned();
      requireComma();
      skipBlanks();
      if (cur_.left == 0) fail(error::kIllegalCall);
      bool negateY = false;
      if (peek() == '+' || peek() == '-') negateY = take() == '-';
      const int32_t y = requireSigned();
      return moveBy(negateX ? -x : x, negateY ? -y : y);
    }
    // Absolute: the point itself, neither turned nor scaled.
    const int32_t x = requireSigned();
    requireComma();
    const int32_t y = requireSigned();
    strokeTo(static_cast<int16_t>(x), static_cast<int16_t>(y));
  }

  // The move steps: turn, scale, end point, stroke, pen. Every limit is checked before anything
  // is drawn; a value that leaves the 16-bit range is an overflow.
  void moveBy(int32_t dx, int32_t dy) {
    if (!fitsInt16(dx) || !fitsInt16(dy)) fail(error::kOverflow);  // negated -32768
    if (s_.macro.angleDegrees != 0) {
      using LD = long double;
      const auto [cosine, sine] = turnOf(s_.macro.angleRadians);
      const LD x = dx;
      const LD y = dy;
      const LD turnedX = x * cosine + (y * sine) * LD{s_.aspectYtoX};
      const LD turnedY = y * cosine + ((-x) * sine) * LD{s_.aspectXtoY};
      const std::optional<int16_t> rx = roundToInt16(turnedX);
      const std::optional<int16_t> ry = roundToInt16(turnedY);
      if (!rx || !ry) fail(error::kOverflow);
      dx = *rx;
      dy = *ry;
    }
    // 32-bit products, divided with truncation towards zero.
    const int32_t scale = s_.macro.scale;
    dx = dx * scale / 4;
    dy = dy * scale / 4;
    if (!fitsInt16(dx) || !fitsInt16(dy)) fail(error::kOverflow);
    const int32_t endX = s_.lastPoint.x + dx;
    const int32_t endY = s_.lastPoint.y + dy;
    if (!fitsInt16(endX) || !fitsInt16(endY)) fail(error::kOverflow);
    strokeTo(static_cast<int16_t>(endX), static_cast<int16_t>(endY));
  }

  // cos and sin of the single-precision angle in extended precision, kept while the angle
  // stays (a macro turns all its moves by the same angle).
  std::pair<long double, long double> turnOf(float radians) {
    const uint32_t bits = bitCast<uint32_t>(radians);
    if (!turnKnown_ || turnBits_ != bits) {
      turnKnown_ = true;
      turnBits_ = bits;
      cosine_ = std::cos(static_cast<long double>(radians));
      sine_ = std::sin(static_cast<long double>(radians));
    }
    return {cosine_, sine_};
  }

  // Plots from the pen to (x, y) unless blind, then moves the pen there unless told not to;
  // the pen goes to the computed point whatever the clip does to the stroke.
  void strokeTo(int16_t x, int16_t y) {
    if (!blind_) {
      const int32_t fromX = s_.lastPoint.x + s_.viewportOrigin.x;
      const int32_t fromY = s_.lastPoint.y + s_.viewportOrigin.y;
      const int32_t toX = x + s_.viewportOrigin.x;
      const int32_t toY = y + s_.viewportOrigin.y;
      if (!fitsInt16(fromX) || !fitsInt16(fromY) || !fitsInt16(toX) || !fitsInt16(toY)) {
        fail(error::kOverflow);
      }
      bytes_ += plotLineOn(s_, static_cast<int16_t>(fromX), static_cast<int16_t>(fromY),
                           static_cast<int16_t>(toX), static_cast<int16_t>(toY), s_.drawColor);
    }
    if (!noUpdate_) s_.lastPoint = {x, y};
  }

  // P fill,border: prefixes have no effect on it and the pen stays.
  void fillCommand() {
    const int32_t fill = requireUnsigned();
    requireComma();
    const int32_t border = requireUnsigned();
    const FillOutcome outcome = fillRegion(
        s_, s_.lastPoint.x + s_.viewportOrigin.x, s_.lastPoint.y + s_.viewportOrigin.y,
        static_cast<uint8_t>(fill & s_.colorMask), static_cast<uint8_t>(border & s_.colorMask));
    bytes_ += outcome.bytesWritten;
    if (!outcome.complete) fail(error::kFillSpace);
  }

  // X: the string variable is read in place. A string that is being read already (this one or
  // one it is nested in) would be read again and again without end, so a reference back to it
  // is an illegal call; nesting is therefore bounded by the number of string variables.
  void substringCommand() {
    skipBlanks();
    if (cur_.left < 5 || peek() != static_cast<uint8_t>(VariableType::string)) {
      fail(error::kIllegalCall);
    }
    VariableId id{};
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = cur_.next[i + 1];
    const MacroVariables::Entry* sub = screen_.variables().findString(id);
    if (sub == nullptr || isBeingRead(sub)) fail(error::kIllegalCall);
    cur_.next += 5;
    cur_.left -= 5;
    suspended_.push_back(cur_);
    cur_ = {reinterpret_cast<const uint8_t*>(sub->text.data()), sub->text.size(), sub};
  }
  bool isBeingRead(const MacroVariables::Entry* sub) const {
    if (cur_.source == sub) return true;
    for (const Cursor& c : suspended_) {
      if (c.source == sub) return true;
    }
    return false;
  }

  Screen& screen_;
  DisplaySurface& s_;
  Cursor cur_;
  std::vector<Cursor> suspended_;  // the enclosing strings, innermost last
  bool blind_ = false;
  bool noUpdate_ = false;
  std::size_t bytes_ = 0;
  bool turnKnown_ = false;
  uint32_t turnBits_ = 0;
  long double cosine_ = 1;
  long double sine_ = 0;
};

}  // namespace

// Macros draw where lines are drawn: in the four-colour mode. The 640 x 200 graphics mode has
// no line drawing here, so a macro there is refused like one in a text mode, before anything is
// read.
void Screen::drawMacro(std::string_view text) {
  if (!isFourColourMode(surface_)) raise(error::kIllegalCall);
  MacroInterpreter(*this, text).run();
}

}  // namespace tavro
