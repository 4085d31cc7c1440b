/*
 * Parses screen scripts and runs their operations on a Screen. A line goes through tokenize,
 * knownOperation and readArguments, where a LineReader takes the tokens in order, and ends up as a
 * ScreenCommand. parseScreenScript returns the commands themselves, while readScreenScript keeps
 * the checked text, which the runner parses again line by line. ScreenScriptRunner sends block and
 * output operations to their own methods and the rest to draw. Its block storages last as long as
 * the runner, so a block captured in one run can be placed in a later one.
 */
#include "tools/screen_script.h"

#include <bit>
#include <cstdio>
#include <span>

#include "screen/blocks.h"
#include "tools/picture_files.h"
#include "tools/shown_text.h"

namespace tavro {
namespace {

using Op = ScreenCommand::Op;

struct OpWord {
  std::string_view word;
  Op op;
};
// One entry for each Op. A new operation needs an entry here, a case in readArguments and one in
// runOne or draw; without the last it would parse and then do nothing. The array size must grow
// with it.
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

// Hands out the arguments of one line in order, with errors that stick: after the first failure
// the readers return zero, empty or nullopt, and the first message stays. Callers can thus read a
// whole argument list and test bad() once. The operation's word is held as a view and must outlive
// the reader.
class LineReader {
 public:
  LineReader(std::vector<Token> tokens, std::string_view word)
      : tokens_(std::move(tokens)), word_(word) {}

  bool bad() const { return !message_.empty(); }
  const std::string& message() const { return message_; }

  // An integer argument in [low, high]; `optional` allows "_" and a missing trailing argument.
  std::optional<int64_t> integer(const char* what, int64_t low, int64_t high, bool optional) {
    const Token* t = next(what, optional);
    // A quoted "_" is a string, not the mark for an absent argument, and fails below as a
    // non-integer.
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
  // Token 0 is the operation's word.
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
      // The first argument has the highest of the count bits. For "setColors _ 2", count is 3 and
      // the 2 is read at i = 1, so ints[1] is 2 and presence is 1 << 1 = 2. An absent argument
      // leaves its int at 0, and the bit tells that apart from a written 0.
      c.presence |= 1u << (count - 1 - i);
    }
  }
}

constexpr int64_t kMin16 = -32768;
constexpr int64_t kMax16 = 65535;  // 32768 and above stand for the negative 16-bit values

int32_t int32(std::optional<int64_t> v, int32_t absent = 0) {
  return static_cast<int32_t>(v.value_or(absent));
}

void plotLineArgs(LineReader& r, ScreenCommand& c) {
  static constexpr std::array<const char*, 5> kNames = {"X1", "Y1", "X2", "Y2", "COLOUR"};
  for (size_t i = 0; i < 5; ++i) c.ints[i] = int32(r.integer(kNames[i], kMin16, kMax16, false));
  // A missing STYLE becomes 0xFFFF, which draw passes on as the same 16 bits as a written -1.
  c.ints[5] = int32(r.integer("STYLE", kMin16, kMax16, true), 0xFFFF);
}

void captureBlockArgs(LineReader& r, ScreenCommand& c) {
  // A braced list is evaluated left to right, so the four calls take their tokens in script order;
  // as arguments of a plain function call they might not.
  c.reals = {r.real("X1"), r.real("Y1"), r.real("X2"), r.real("Y2")};
  c.ints[0] = int32(r.integer("FLAGS", kMin16, kMax16, false));
  c.ints[1] = int32(r.integer("CAPACITY", 0, 1 << 20, false));
  c.name = r.word("NAME");
}

void placeBlockArgs(LineReader& r, ScreenCommand& c) {
  c.reals[0] = r.real("X");
  c.reals[1] = r.real("Y");
  c.name = r.word("NAME");
  c.ints[0] = int32(r.integer("ACTION", kMin16, kMax16, false));
}

// The arguments that follow the operation's word.
void readArguments(LineReader& r, ScreenCommand& c) {
  switch (c.op) {
    case Op::setScreenMode:
      return optionalArgs(r, c, 4);
    case Op::setColors:
      return optionalArgs(r, c, 3);
    case Op::clearScreen:
    case Op::hideKeyLine:
    case Op::endLine:
    case Op::state:
      return;
    case Op::drawMacro:
    case Op::printText:
      c.text = r.string("text");
      return;
    case Op::plotLine:
      return plotLineArgs(r, c);
    case Op::captureBlock:
      return captureBlockArgs(r, c);
    case Op::placeBlock:
      return placeBlockArgs(r, c);
    case Op::dump:
    case Op::png:
      c.text = r.word("FILE");
      return;
    case Op::block:
      c.name = r.word("NAME");
      return;
  }
}

// A quoted first word is refused even when its text matches. The result points into kOps, so it
// stays valid when the tokens are moved away.
const OpWord* knownOperation(const Token& first) {
  if (first.quoted) return nullptr;
  for (const OpWord& s : kOps) {
    if (first.text == s.word) return &s;
  }
  return nullptr;
}

// Fills err and returns nullopt on failure. Callers must drop skipped lines first: a blank line
// would give no tokens, and front() needs one.
std::optional<ScreenCommand> parseLine(std::string_view line, int number, ScriptError& err) {
  std::string message;
  std::optional<std::vector<Token>> tokens = tokenize(line, message);
  if (!tokens) {
    err = {number, message};
    return std::nullopt;
  }
  const OpWord* known = knownOperation(tokens->front());
  if (known == nullptr) {
    err = {number, "unknown operation '" + shown(tokens->front().text) + "'"};
    return std::nullopt;
  }
  ScreenCommand c;
  c.op = known->op;
  c.line = number;
  LineReader r(std::move(*tokens), known->word);
  readArguments(r, c);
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
  // The cast folds 32768 to 65535 onto the negative values: 65535 becomes -1 and 32768 becomes
  // -32768.
  for (size_t i = 0; i < N; ++i) a.value[i] = static_cast<int16_t>(c.ints[i]);
  a.presence = c.presence;
  return a;
}

// Each byte comes out as a blank and two digits, so bytes 0 and 255 give " 00 ff". buf has room
// for those three characters and the terminating zero.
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
  ScriptReader reader(text);
  while (const std::optional<std::string_view> line = reader.next()) {
    if (isSkippedLine(*line)) continue;
    ScriptError err;
    std::optional<ScreenCommand> c = parseLine(*line, reader.line(), err);
    if (!c) return err;
    commands.push_back(std::move(*c));
  }
  // The loop also ends on a reading problem, and then the commands read so far must not be
  // returned as a whole script.
  if (reader.problem()) return *reader.problem();
  return commands;
}

std::variant<HeldScript, ScriptError> readScreenScript(ScriptReader& reader) {
  HeldScript script;
  // Reserved, not touched: only what the script fills is ever in memory, and it never moves.
  script.text_.reserve(kMostHeldScriptBytes);
  while (const std::optional<std::string_view> line = reader.next()) {
    const bool skipped = isSkippedLine(*line);
    if (!skipped) {
      ScriptError err;
      // The command is parsed just to check it and then dropped; run parses the text again.
      if (!parseLine(*line, reader.line(), err)) return err;
    }
    // The extra byte is the line feed. A skipped line costs this one byte, which keeps the later
    // line numbers equal to those of the source. Testing before the append keeps text_ within its
    // reserved room.
    const size_t held = (skipped ? 0 : line->size()) + 1;
    if (script.text_.size() + held > kMostHeldScriptBytes) {
      return ScriptError{reader.line(), "the script holds more than " +
                                            std::to_string(kMostHeldScriptBytes >> 20) +
                                            " MB of operations"};
    }
    if (!skipped) script.text_.append(*line);
    script.text_.push_back('\n');
  }
  if (reader.problem()) return *reader.problem();
  return script;
}

std::string stateLine(const DisplaySurface& s) {
  char buf[512];
  // angleBits shows the exact bits of the float, so a difference that decimal rounding would hide
  // is visible.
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
    if (std::optional<ScriptError> err = runCaught(c, out)) return err;
  }
  return std::nullopt;
}

std::optional<ScriptError> ScreenScriptRunner::run(const HeldScript& script, std::ostream& out) {
  ScriptReader reader(script.text());
  while (const std::optional<std::string_view> line = reader.next()) {
    // An empty line stands for a skipped one of the source; it is passed over here, but the reader
    // has counted it.
    if (line->empty()) continue;
    ScriptError err;
    const std::optional<ScreenCommand> c = parseLine(*line, reader.line(), err);
    if (!c) return err;  // cannot happen: every line was checked when it was read
    if (std::optional<ScriptError> failed = runCaught(*c, out)) return failed;
  }
  return std::nullopt;
}

// Separates two kinds of failure. An Error thrown by an operation becomes an "error N" line and
// nullopt, so the script goes on; a returned ScriptError passes through and stops it.
std::optional<ScriptError> ScreenScriptRunner::runCaught(const ScreenCommand& c,
                                                         std::ostream& out) {
  try {
    return runOne(c, out);
  } catch (const Error& e) {
    out << "error " << e.number() << '\n';
    return std::nullopt;
  }
}

std::optional<ScriptError> ScreenScriptRunner::runOne(const ScreenCommand& c, std::ostream& out) {
  switch (c.op) {
    case Op::captureBlock:
      return capture(c);
    case Op::placeBlock:
      return place(c);
    case Op::dump:
    case Op::png:
      return writePicture(c);
    case Op::state:
      out << stateLine(screen_.surface()) << '\n';
      return std::nullopt;
    case Op::block:
      return printBlock(c, out);
    default:
      draw(c);
      return std::nullopt;
  }
}

void ScreenScriptRunner::draw(const ScreenCommand& c) {
  Screen& screen = screen_.at(c.line);  // the script line is the place of every error
  const auto i16 = [&](size_t i) { return static_cast<int16_t>(c.ints[i]); };
  switch (c.op) {
    case Op::setScreenMode:
      return screen.setScreenMode(toArgs<4>(c));
    case Op::setColors:
      return screen.setColors(toArgs<3>(c));
    case Op::clearScreen:
      return screen.clearScreen();
    case Op::hideKeyLine:
      return screen.hideKeyLine();
    case Op::endLine:
      return screen.endLine();
    case Op::drawMacro:
      return screen.drawMacro(c.text);
    case Op::printText:
      return screen.printText(c.text);
    // Coordinates are passed signed, colour and style unsigned: 65535 in the script arrives as -1
    // for X1 but as 65535 for COLOUR.
    case Op::plotLine:
      return screen.plotLine(i16(0), i16(1), i16(2), i16(3), static_cast<uint16_t>(c.ints[4]),
                             static_cast<uint16_t>(c.ints[5]));
    default:
      return;  // not a drawing: runOne runs it
  }
}

std::optional<ScriptError> ScreenScriptRunner::capture(const ScreenCommand& c) {
  // CAPACITY counts only when the name is new. A later capture under the same name reuses the
  // storage made first and adds nothing to storageBytes_.
  auto it = storages_.find(c.name);
  if (it == storages_.end()) {
    const auto capacity = static_cast<size_t>(c.ints[1]);
    if (storages_.size() == kMostStorages || storageBytes_ + capacity > kMostStorageBytes) {
      return ScriptError{c.line, "captureBlock: more than " +
                                     std::to_string(kMostStorageBytes >> 20) +
                                     " MB of block storage or " + std::to_string(kMostStorages) +
                                     " storages in all"};
    }
    storageBytes_ += capacity;
    // The storage starts as zeros and is kept even if the capture below throws.
    it = storages_.try_emplace(c.name, capacity, 0).first;
  }
  screen_.at(c.line).captureBlock(c.reals[0], c.reals[1], c.reals[2], c.reals[3], c.ints[0],
                                  it->second);
  return std::nullopt;
}

// Unlike capture, this never creates a storage: an unknown name ends the script.
std::optional<ScriptError> ScreenScriptRunner::place(const ScreenCommand& c) {
  const auto it = storages_.find(c.name);
  if (it == storages_.end()) {
    return ScriptError{c.line, "placeBlock: no block storage '" + shown(c.name) + "'"};
  }
  screen_.at(c.line).placeBlock(c.reals[0], c.reals[1], it->second, c.ints[0]);
  return std::nullopt;
}

std::optional<ScriptError> ScreenScriptRunner::writePicture(const ScreenCommand& c) {
  const DisplaySurface& surface = screen_.surface();
  const std::optional<std::string> problem =
      c.op == Op::dump ? writePictureDump(surface, c.text) : writePicturePng(surface, c.text);
  if (!problem) return std::nullopt;
  return ScriptError{c.line, "cannot write '" + shown(c.text, kShownPathBytes) + "': " + *problem};
}

std::optional<ScriptError> ScreenScriptRunner::printBlock(const ScreenCommand& c,
                                                          std::ostream& out) {
  const auto it = storages_.find(c.name);
  if (it == storages_.end()) {
    return ScriptError{c.line, "block: no block storage '" + shown(c.name) + "'"};
  }
  std::span<const uint8_t> bytes = it->second;
  size_t used = bytes.size();
  if (bytes.size() >= kBlockHeaderBytes) {
    // The size comes from the block's own header, which could describe more than the storage
    // holds, so min keeps first() within bytes. A storage too short for a header is printed whole.
    used = std::min(used, blockBytes(blockWidth(bytes), blockHeight(bytes)));
  }
  out << c.name << ':' << hexBytes(bytes.first(used)) << '\n';
  return std::nullopt;
}

}  // namespace tavro
