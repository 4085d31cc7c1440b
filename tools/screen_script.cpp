#include "tools/screen_script.h"

#include <bit>
#include <cstdio>
#include <span>

#include "screen/blocks.h"
#include "tools/picture_files.h"

namespace tavro {
namespace {

using Op = ScreenCommand::Op;

struct OpWord {
  std::string_view word;
  Op op;
};
constexpr std::array<OpWord, 14> kOps = {{
    {"setScreenMode", Op::setScreenMode},
    {"setColors", Op::setColors},
    {"clearScreen", Op::clearScreen},
    {"hideKeyLine", Op::hideKeyLine},
    {"endLine", Op::endLine},
    {"drawMacro", Op::drawMacro},
    {"plotLine", Op::plotLine},
    {"captureBlock", Op::captureBlock},
    {"placeBlock", Op::placeBlock},
    {"printText", Op::printText},
    {"dump", Op::dump},
    {"png", Op::png},
    {"state", Op::state},
    {"block", Op::block},
}};

class LineReader {
 public:
  LineReader(std::vector<Token> tokens, std::string_view word)
      : tokens_(std::move(tokens)), word_(word) {}

  bool bad() const { return !message_.empty(); }
  const std::string& message() const { return message_; }

  // An integer argument in [low, high]; `optional` allows "_" and a missing trailing argument.
  std::optional<int64_t> integer(const char* what, int64_t low, int64_t high, bool optional) {
    const Token* t = next(what, optional);
    if (t == nullptr || (optional && !t->quoted && t->text == "_")) return std::nullopt;
    const std::optional<int64_t> v = t->quoted ? std::nullopt : parseInteger(t->text);
    if (!v || *v < low || *v > high) {
      fail(std::string(what) + " must be an integer from " + std::to_string(low) + " to " +
           std::to_string(high));
      return std::nullopt;
    }
    return v;
  }
  float real(const char* what) {
    const Token* t = next(what, false);
    if (t == nullptr) return 0;
    const std::optional<float> v = t->quoted ? std::nullopt : parseReal(t->text);
    if (!v) fail(std::string(what) + " must be a decimal number");
    return v.value_or(0);
  }
  std::string string(const char* what) {
    const Token* t = next(what, false);
    if (t == nullptr) return {};
    if (!t->quoted) fail(std::string(what) + " must be a string in double quotes");
    return t->text;
  }
  // A file or storage name: a bare word or a string.
  std::string word(const char* what) {
    const Token* t = next(what, false);
    if (t == nullptr) return {};
    if (t->text.empty()) fail(std::string(what) + " must not be empty");
    return t->text;
  }
  void end() {
    if (!bad() && index_ < tokens_.size()) fail("too many arguments");
  }
  void fail(std::string message) {
    if (message_.empty()) message_ = std::string(word_) + ": " + std::move(message);
  }

 private:
  const Token* next(const char* what, bool optional) {
    if (bad()) return nullptr;
    if (index_ >= tokens_.size()) {
      if (!optional) fail(std::string("missing ") + what);
      return nullptr;
    }
    return &tokens_[index_++];
  }

  std::vector<Token> tokens_;
  std::string_view word_;
  size_t index_ = 1;
  std::string message_;
};

// Reads the optional 16-bit arguments of a mode or colour operation into ints and presence.
void optionalArgs(LineReader& r, ScreenCommand& c, int count) {
  static constexpr std::array<const char*, 4> kNames = {"first argument", "second argument",
                                                        "third argument", "fourth argument"};
  for (int i = 0; i < count; ++i) {
    const std::optional<int64_t> v = r.integer(kNames[static_cast<size_t>(i)], -32768, 65535, true);
    if (v) {
      c.ints[static_cast<size_t>(i)] = static_cast<int32_t>(*v);
      c.presence |= 1u << (count - 1 - i);
    }
  }
}

std::optional<ScreenCommand> parseLine(std::string_view line, int number, ScriptError& err) {
  std::string message;
  std::optional<std::vector<Token>> tokens = tokenize(line, message);
  if (!tokens) {
    err = {number, message};
    return std::nullopt;
  }
  const Token& first = tokens->front();
  const OpWord* known = nullptr;
  for (const OpWord& s : kOps) {
    if (!first.quoted && first.text == s.word) known = &s;
  }
  if (known == nullptr) {
    err = {number, "unknown operation '" + first.text + "'"};
    return std::nullopt;
  }
  ScreenCommand c;
  c.op = known->op;
  c.line = number;
  LineReader r(std::move(*tokens), known->word);
  constexpr int64_t kMin16 = -32768;
  constexpr int64_t kMax16 = 65535;  // 32768 and above stand for the negative 16-bit values
  switch (c.op) {
    case Op::setScreenMode:
      optionalArgs(r, c, 4);
      break;
    case Op::setColors:
      optionalArgs(r, c, 3);
      break;
    case Op::clearScreen:
    case Op::hideKeyLine:
    case Op::endLine:
    case Op::state:
      break;
    case Op::drawMacro:
    case Op::printText:
      c.text = r.string("text");
      break;
    case Op::plotLine: {
      static constexpr std::array<const char*, 5> kNames = {"X1", "Y1", "X2", "Y2", "COLOUR"};
      for (size_t i = 0; i < 5; ++i) {
        c.ints[i] = static_cast<int32_t>(r.integer(kNames[i], kMin16, kMax16, false).value_or(0));
      }
      c.ints[5] = static_cast<int32_t>(r.integer("STYLE", kMin16, kMax16, true).value_or(0xFFFF));
      break;
    }
    case Op::captureBlock:
      c.reals = {r.real("X1"), r.real("Y1"), r.real("X2"), r.real("Y2")};
      c.ints[0] = static_cast<int32_t>(r.integer("FLAGS", kMin16, kMax16, false).value_or(0));
      c.ints[1] = static_cast<int32_t>(r.integer("CAPACITY", 0, 1 << 20, false).value_or(0));
      c.name = r.word("NAME");
      break;
    case Op::placeBlock:
      c.reals[0] = r.real("X");
      c.reals[1] = r.real("Y");
      c.name = r.word("NAME");
      c.ints[0] = static_cast<int32_t>(r.integer("ACTION", kMin16, kMax16, false).value_or(0));
      break;
    case Op::dump:
    case Op::png:
      c.text = r.word("FILE");
      break;
    case Op::block:
      c.name = r.word("NAME");
      break;
  }
  r.end();
  if (r.bad()) {
    err = {number, r.message()};
    return std::nullopt;
  }
  return c;
}

template <int N>
OptionalArgs<N> toArgs(const ScreenCommand& c) {
  OptionalArgs<N> a;
  for (size_t i = 0; i < N; ++i) a.value[i] = static_cast<int16_t>(c.ints[i]);
  a.presence = c.presence;
  return a;
}

std::string hexBytes(std::span<const uint8_t> bytes) {
  std::string out;
  char buf[4];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, " %02x", b);
    out += buf;
  }
  return out;
}

}  // namespace

std::variant<std::vector<ScreenCommand>, ScriptError> parseScreenScript(std::string_view text) {
  std::vector<ScreenCommand> commands;
  int number = 0;
  for (std::string_view line : scriptLines(text)) {
    ++number;
    if (isSkippedLine(line)) continue;
    ScriptError err;
    std::optional<ScreenCommand> c = parseLine(line, number, err);
    if (!c) return err;
    commands.push_back(std::move(*c));
  }
  return commands;
}

std::string stateLine(const DisplaySurface& s) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "mode=%d adapter=%d lastPoint=%d,%d drawColor=%u textColor=%u textCursor=%d,%d "
                "background=%u palette=%u bright=%d burstOff=%d angle=%d angleBits=%08x scale=%u "
                "window=%d,%d,%d,%d",
                s.screenMode, s.adapterMode, s.lastPoint.x, s.lastPoint.y, s.drawColor, s.textColor,
                s.textCursor.row, s.textCursor.column, s.backgroundColor, s.paletteSelect,
                s.brightPalette ? 1 : 0, s.colorBurstOff ? 1 : 0, s.macro.angleDegrees,
                std::bit_cast<uint32_t>(s.macro.angleRadians), s.macro.scale, s.graphicsWindow.left,
                s.graphicsWindow.right, s.graphicsWindow.top, s.graphicsWindow.bottom);
  return buf;
}

std::optional<ScriptError> ScreenScriptRunner::run(const std::vector<ScreenCommand>& commands,
                                                   std::ostream& out) {
  for (const ScreenCommand& c : commands) {
    try {
      if (std::optional<ScriptError> err = runOne(c, out)) return err;
    } catch (const Error& e) {
      out << "error " << e.number() << '\n';
    }
  }
  return std::nullopt;
}

std::optional<ScriptError> ScreenScriptRunner::runOne(const ScreenCommand& c, std::ostream& out) {
  Screen& screen = screen_.at(c.line);  // the script line is the place of every error
  const auto i16 = [&](size_t i) { return static_cast<int16_t>(c.ints[i]); };
  switch (c.op) {
    case Op::setScreenMode:
      screen.setScreenMode(toArgs<4>(c));
      break;
    case Op::setColors:
      screen.setColors(toArgs<3>(c));
      break;
    case Op::clearScreen:
      screen.clearScreen();
      break;
    case Op::hideKeyLine:
      screen.hideKeyLine();
      break;
    case Op::endLine:
      screen.endLine();
      break;
    case Op::drawMacro:
      screen.drawMacro(c.text);
      break;
    case Op::printText:
      screen.printText(c.text);
      break;
    case Op::plotLine:
      screen.plotLine(i16(0), i16(1), i16(2), i16(3), static_cast<uint16_t>(c.ints[4]),
                      static_cast<uint16_t>(c.ints[5]));
      break;
    case Op::captureBlock: {
      auto [it, created] = storages_.try_emplace(c.name, static_cast<size_t>(c.ints[1]), 0);
      screen.captureBlock(c.reals[0], c.reals[1], c.reals[2], c.reals[3], c.ints[0], it->second);
      break;
    }
    case Op::placeBlock: {
      const auto it = storages_.find(c.name);
      if (it == storages_.end())
        return ScriptError{c.line, "placeBlock: no block storage '" + c.name + "'"};
      screen.placeBlock(c.reals[0], c.reals[1], it->second, c.ints[0]);
      break;
    }
    case Op::dump:
    case Op::png: {
      const bool ok = c.op == Op::dump ? writePictureDump(screen.surface(), c.text)
                                       : writePicturePng(screen.surface(), c.text);
      if (!ok) return ScriptError{c.line, "cannot write '" + c.text + "'"};
      break;
    }
    case Op::state:
      out << stateLine(screen.surface()) << '\n';
      break;
    case Op::block: {
      const auto it = storages_.find(c.name);
      if (it == storages_.end())
        return ScriptError{c.line, "block: no block storage '" + c.name + "'"};
      std::span<const uint8_t> bytes = it->second;
      size_t used = bytes.size();
      if (bytes.size() >= kBlockHeaderBytes) {
        used = std::min(used, blockBytes(blockWidth(bytes), blockHeight(bytes)));
      }
      out << c.name << ':' << hexBytes(bytes.first(used)) << '\n';
      break;
    }
  }
  return std::nullopt;
}

}  // namespace tavro
