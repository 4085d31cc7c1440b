// The terminal backend in a pseudo-terminal, as a user's terminal runs it: keys typed, the
// program ended by x, by its error report and by signals, and after every end the terminal's
// modes as they were before. The probe drives the backend alone (the program itself never
// fails); the program flies in a small terminal and in one large enough for every pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/terminal_runs.h"

namespace tavro {
namespace {

using testing::lines;
using testing::PtySession;
using testing::sameModes;
using testing::terminalOptions;

const std::string kProbe = TAVRO_BINARY_DIR "/terminal_probe";
const std::string kProgram = TAVRO_BINARY_DIR "/tavro";

// What xterm-256color's terminfo sends to enter and to leave the alternate screen.
const std::string kAlternateScreen = "\x1b[?1049h";
const std::string kMainScreen = "\x1b[?1049l";
const std::string kUpperHalfBlock = "\xe2\x96\x80";

// The cells of block characters in the output: the block elements (U+2580..U+259F) and the
// sextants (U+1FB00..U+1FB3B), from byte `from` on.
std::size_t blockCells(const std::string& out, std::size_t from = 0) {
  std::size_t n = 0;
  for (std::size_t i = from; i + 2 < out.size(); ++i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(out[i + k]); };
    if (b(0) == 0xE2 && b(1) == 0x96 && b(2) >= 0x80 && b(2) <= 0x9F) {
      ++n;
    } else if (i + 3 < out.size() && b(0) == 0xF0 && b(1) == 0x9F && b(2) == 0xAC && b(3) >= 0x80 &&
               b(3) <= 0xBB) {
      ++n;
    }
  }
  return n;
}

// The terminal is on the main screen at the end: it left the alternate screen after it last
// entered it.
bool endsOnMainScreen(const std::string& out) {
  const std::size_t entered = out.rfind(kAlternateScreen);
  const std::size_t left = out.rfind(kMainScreen);
  return entered != std::string::npos && left != std::string::npos && left > entered;
}

// Bytes typed on the terminal and the key presses the backend makes of them.
struct TypedCase {
  const char* what;
  std::string typed;
  std::vector<std::string> keys;  // "CHAR SCAN"
};

const TypedCase kTyped[] = {
    {"a letter", "p", {"112 0"}},
    {"a lone Esc, promptly", "\x1b", {"27 0"}},
    {"Alt+Q: Esc and q at once", "\x1bq", {"0 16"}},
    {"Alt+A", "\033a", {"0 30"}},
    {"Ctrl+C arrives as its code, not as a signal", "\x03", {"3 0"}},
    {"Enter", "\r", {"13 0"}},
    {"Backspace", "\x7f", {"8 0"}},
    {"Tab", "\t", {"9 0"}},
    {"F1", "\x1bOP", {"0 59"}},
    {"F12", "\x1b[24~", {"0 134"}},
    {"Up", "\x1bOA", {"0 72"}},
    {"Del", "\x1b[3~", {"0 83"}},
    {"PgDn", "\x1b[6~", {"0 81"}},
    {"Ctrl+Left", "\x1b[1;5D", {"0 115"}},
    {"u grave in UTF-8", "\xc3\xb9", {"151 0"}},
    {"the euro sign gives nothing", "\u20ACa", {"97 0"}},
    {"an unnamed sequence gives nothing", "\x1b[99;9yb", {"98 0"}},
    // What the terminal sends on its own is swallowed whole: an x in it would end the program.
    {"an X10 mouse report", "\x1b[M xqb", {"98 0"}},
    {"an X10 mouse report far right", "\x1b[M\xff\xc3xb", {"98 0"}},
    {"an SGR mouse report", "\x1b[<0;120;40M\x1b[<0;120;40mb", {"98 0"}},
    {"focus in and out", "\x1b[I\x1b[Ob", {"98 0"}},
    {"an OSC string ended by BEL", "\x1b]0;x\ab", {"98 0"}},
    {"an OSC string ended by ST", "\x1b]11;rgb:xxxx/0000/0000\x1b\\b", {"98 0"}},
    {"a DCS answer (XTVERSION)", "\x1bP>|xterm(379)\x1b\\b", {"98 0"}},
    {"an APC answer (kitty graphics)", "\x1b_Gi=31;OK\x1b\\b", {"98 0"}},
    {"DA1 and a window size answer", "\x1b[?64;4;22c\x1b[8;25;80tb", {"98 0"}},
};

TEST(TerminalProbe, TypedKeysArriveAsThePcGivesThem) {
  PtySession s(kProbe, {"keys"}, terminalOptions(80, 25, true));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.reportsContain("ready\n")) << s.output();
  std::size_t seen = 1;
  for (const TypedCase& c : kTyped) {
    s.send(c.typed);
    ASSERT_TRUE(s.readUntil([&] { return lines(s.reports()).size() >= seen + c.keys.size(); }))
        << c.what;
    const std::vector<std::string> got = lines(s.reports());
    for (std::size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(got[seen + i], c.keys[i]) << c.what;
    seen += c.keys.size();
  }
  s.send("x");
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
  EXPECT_TRUE(endsOnMainScreen(s.output()));
  EXPECT_EQ(lines(s.reports()).size(), seen + 1);  // nothing after x
}

TEST(TerminalProbe, ErrorReportOnTheRestoredMainScreenWithoutALineBreakAfterIt) {
  PtySession s(kProbe, {"error"}, terminalOptions());
  ASSERT_TRUE(s.started());
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  const std::string& out = s.output();
  const std::string report = "Error 5 at pgm-ctr: 4";
  ASSERT_GE(out.size(), report.size()) << out;
  EXPECT_EQ(out.substr(out.size() - report.size()), report) << out;
  EXPECT_TRUE(endsOnMainScreen(out));
  EXPECT_GT(out.rfind(report), out.rfind(kMainScreen));
  // At the start of a line: a carriage return comes right before it.
  EXPECT_EQ(out[out.size() - report.size() - 1], '\r');
  EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
}

struct SignalCase {
  std::string name;
  int signal;
  bool fromOutside;  // else the program raises it itself, as a fault would
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << "SIG" << c.name;
}

// Every signal whose default action ends the process, SIGKILL aside (no program can catch it).
// Those that a fault of the program itself raises come from the program.
std::vector<SignalCase> endingSignals() {
  std::vector<SignalCase> cases = {
      {"TERM", SIGTERM, true},     {"HUP", SIGHUP, true},       {"INT", SIGINT, true},
      {"QUIT", SIGQUIT, true},     {"USR1", SIGUSR1, true},     {"USR2", SIGUSR2, true},
      {"ALRM", SIGALRM, true},     {"PIPE", SIGPIPE, true},     {"XCPU", SIGXCPU, true},
      {"XFSZ", SIGXFSZ, true},     {"VTALRM", SIGVTALRM, true}, {"PROF", SIGPROF, true},
      {"STKFLT", SIGSTKFLT, true}, {"IO", SIGIO, true},         {"PWR", SIGPWR, true},
      {"SEGV", SIGSEGV, false},    {"BUS", SIGBUS, false},      {"FPE", SIGFPE, false},
      {"ILL", SIGILL, false},      {"ABRT", SIGABRT, false},    {"TRAP", SIGTRAP, false},
      {"SYS", SIGSYS, false},
  };
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
    cases.push_back({"RTMIN" + std::to_string(s - SIGRTMIN), s, true});
  }
  return cases;
}

class TerminalSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(TerminalSignals, GiveTheTerminalBackThenEndByTheSameSignal) {
  const SignalCase& c = GetParam();
  PtySession::Options o = terminalOptions(80, 25, true);
  PtySession s(kProbe,
               c.fromOutside ? std::vector<std::string>{"hover"}
                             : std::vector<std::string>{"crash", std::to_string(c.signal)},
               o);
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.reportsContain(c.fromOutside ? "flying\n" : "ready\n")) << s.output();
  ASSERT_TRUE(s.outputContains(kAlternateScreen));
  if (c.fromOutside) {
    // Raw while flying: the check afterwards compares two different sets of modes.
    ASSERT_FALSE(sameModes(s.modesNow(), s.startModes()));
    kill(s.pid(), c.signal);
  }
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status)) << *status;
  EXPECT_EQ(WTERMSIG(*status), c.signal);
  EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
  EXPECT_TRUE(endsOnMainScreen(s.output()));
  // The cursor shown again.
  EXPECT_GT(s.output().rfind("\x1b[?25h"), s.output().rfind(kAlternateScreen));
}

INSTANTIATE_TEST_SUITE_P(EveryEndingSignal, TerminalSignals, ::testing::ValuesIn(endingSignals()),
                         [](const ::testing::TestParamInfo<SignalCase>& p) {
                           return p.param.name;
                         });

// The program itself, in a terminal of each kind of size.
struct SizeCase {
  const char* name;
  int columns;
  int rows;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.columns << "x" << c.rows;
}

class TavroInTerminal : public ::testing::TestWithParam<SizeCase> {
 protected:
  // The program's first picture: the title, drawn in block characters.
  static ::testing::AssertionResult flying(PtySession& s) {
    if (!s.started()) return ::testing::AssertionFailure() << "not started";
    if (s.readUntil([&] { return blockCells(s.output()) > 0; })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no picture: " << s.output();
  }
};

TEST_P(TavroInTerminal, FliesAndEndsWithXGivingTheTerminalBack) {
  PtySession s(kProgram, {}, terminalOptions(GetParam().columns, GetParam().rows));
  ASSERT_TRUE(flying(s));
  for (const char* key : {"p", "p", "q", "q", "o", "a"}) {
    s.send(key);
    s.countBytesFor(std::chrono::milliseconds(50));
  }
  s.send("x");
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
  EXPECT_TRUE(endsOnMainScreen(s.output()));
  EXPECT_EQ(s.output().find("Error "), std::string::npos);
}

TEST_P(TavroInTerminal, EndedBySigtermOrSigintGivesTheTerminalBack) {
  for (const int signal : {SIGTERM, SIGINT}) {
    PtySession s(kProgram, {}, terminalOptions(GetParam().columns, GetParam().rows));
    ASSERT_TRUE(flying(s));
    kill(s.pid(), signal);
    const std::optional<int> status = s.wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << *status;
    EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
    EXPECT_TRUE(endsOnMainScreen(s.output()));
  }
}

// A resize draws the picture again at the new size: from 67 x 25 cells to 280 x 105.
TEST(TavroResize, DrawsThePictureAgainAtTheNewSize) {
  PtySession s(kProgram, {}, terminalOptions(80, 25));
  ASSERT_TRUE(s.readUntil([&] { return blockCells(s.output()) > 0; })) << s.output();
  s.countBytesFor(std::chrono::milliseconds(300));
  const std::size_t small = blockCells(s.output());
  const std::size_t before = s.output().size();
  s.resize(330, 105);
  // Seventeen times the cells: many more of two colours.
  ASSERT_TRUE(s.readUntil([&] { return blockCells(s.output(), before) > 4 * small; }))
      << small << " then " << blockCells(s.output(), before);
  s.send("x");
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
}

// The letters that the output shows, in the order sent: what is left of it without its control
// sequences, the ASCII letters and ù (UTF-8) alone.
std::string shownLetters(const std::string& out) {
  std::string letters;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (c == '\x1b' && i + 1 < out.size()) {
      const char kind = out[++i];
      if (kind == '[') {  // parameters, then a final byte
        while (i + 1 < out.size() && !(out[i + 1] >= 0x40 && out[i + 1] <= 0x7E)) ++i;
        ++i;
      } else if (kind == ']') {  // up to BEL
        while (i + 1 < out.size() && out[i + 1] != '\a') ++i;
      } else if (kind == '(' || kind == ')') {
        ++i;
      }
      continue;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) letters += c;
    if (out.compare(i, 2, "\xc3\xb9") == 0) letters += out.substr(i++, 2);
  }
  return letters;
}

// The title's text comes out as characters only where each of its cells has one terminal cell,
// which keeps the PC's shape where the cells are 1.2 times as tall as wide (40 x 25 cells of
// 10 x 12 pixels), in a UTF-8 locale and in the C locale (ASCII only: the ù of the fifth line
// stays a picture there); anywhere else the characters would stand apart, and the text is
// pixels like the rest.
TEST(TavroTitle, CharactersOneTerminalCellATextCellElsePixels) {
  struct Case {
    int columns, rows, width, height;  // cells, and the kernel's pixels (0: not said)
    const char* locale;
    const char* shown;  // the letters of the help lines, or nothing
  };
  for (const Case c :
       {Case{40, 25, 400, 300, "C.UTF-8", "qsuagi\xc3\xb9xuscita"},
        Case{40, 25, 400, 300, "C", "qsuagixuscita"}, Case{80, 25, 0, 0, "C.UTF-8", ""},
        Case{80, 25, 0, 0, "C", ""}, Case{330, 105, 0, 0, "C.UTF-8", ""}}) {
    const std::string size =
        std::to_string(c.columns) + "x" + std::to_string(c.rows) + " " + c.locale;
    PtySession::Options o = terminalOptions(c.columns, c.rows);
    o.width = c.width;
    o.height = c.height;
    o.environment[1] = {"LANG", c.locale};
    PtySession s(kProgram, {}, o);
    ASSERT_TRUE(s.started()) << size;
    const std::string title = std::string("TavroHelicoptermovingPortedtoCin") + "Controlli";
    const bool characters = *c.shown != '\0';
    if (characters) {
      EXPECT_TRUE(s.readUntil([&] {
        return shownLetters(s.output()).find(title + "osinistrapdestra" + c.shown) !=
               std::string::npos;
      })) << size
          << ": " << shownLetters(s.output());
      EXPECT_EQ(shownLetters(s.output()).find("\xc3\xb9") != std::string::npos,
                std::string(c.shown).find("\xc3\xb9") != std::string::npos)
          << size;
    } else {
      // The picture drawn: block characters, or in the C locale coloured blanks.
      const bool utf8 = std::string(c.locale) == "C.UTF-8";
      ASSERT_TRUE(s.readUntil([&] {
        return utf8 ? blockCells(s.output()) > 100 : s.output().size() > 4000;
      })) << size;
      s.countBytesFor(std::chrono::milliseconds(300));
      EXPECT_EQ(shownLetters(s.output()).find("Tavro"), std::string::npos) << size;
    }
    s.send("x");
    const std::optional<int> status = s.wait();
    ASSERT_TRUE(status.has_value()) << size;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << size;
  }
}

// Terminals of fewer means: 8 colours (xterm), the Linux console, none and no alternate screen
// (vt100); each shows the picture and is given back as it was.
TEST(TavroTerminalTypes, EachShowsThePictureAndIsGivenBack) {
  for (const char* type : {"xterm", "linux", "vt100"}) {
    PtySession::Options o = terminalOptions(80, 25);
    o.environment[0] = {"TERM", type};
    PtySession s(kProgram, {}, o);
    ASSERT_TRUE(s.started());
    EXPECT_TRUE(s.outputContains(kUpperHalfBlock)) << type << ": " << s.output();
    s.send("x");
    const std::optional<int> status = s.wait();
    ASSERT_TRUE(status.has_value()) << type;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << type << ": " << *status;
    EXPECT_TRUE(sameModes(s.modesNow(), s.startModes())) << type;
  }
}

// The colours a direct-colour terminal is sent (ESC [ 38 : 2 : : r : g : b m and the 48 form for
// the background), as 0xRRGGBB.
std::vector<uint32_t> directColours(const std::string& out) {
  std::vector<uint32_t> found;
  for (std::size_t at = out.find("8:2::"); at != std::string::npos;
       at = out.find("8:2::", at + 1)) {
    unsigned r = 0, g = 0, b = 0;
    if (std::sscanf(out.c_str() + at, "8:2::%u:%u:%um", &r, &g, &b) == 3) {
      found.push_back(r << 16 | g << 8 | b);
    }
  }
  return found;
}

// The PC's sixteen colours.
constexpr uint32_t kPcColours[] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Within one level per channel of one of the PC's colours.
bool nearPcColour(uint32_t rgb) {
  for (const uint32_t pc : kPcColours) {
    bool near = true;
    for (int shift : {16, 8, 0}) {
      const int d = static_cast<int>(rgb >> shift & 0xFF) - static_cast<int>(pc >> shift & 0xFF);
      near = near && d >= -1 && d <= 1;
    }
    if (near) return true;
  }
  return false;
}

// Direct-colour terminal types take colour numbers as RGB: they are sent the PC's colours
// themselves (the title's red, grey and black), never palette entries read as RGB.
TEST(TavroTerminalTypes, DirectColourTerminalsGetTrueColour) {
  for (const char* type : {"xterm-direct", "tmux-direct", "xterm-direct256"}) {
    PtySession::Options o = terminalOptions(80, 25);
    o.environment[0] = {"TERM", type};
    PtySession s(kProgram, {}, o);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.outputContains(kUpperHalfBlock)) << type << ": " << s.output();
    s.countBytesFor(std::chrono::milliseconds(200));
    const std::vector<uint32_t> colours = directColours(s.output());
    EXPECT_FALSE(colours.empty()) << type;
    for (const uint32_t c : colours) EXPECT_TRUE(nearPcColour(c)) << type << ": " << std::hex << c;
    EXPECT_NE(std::find(colours.begin(), colours.end(), 0xAA0000u), colours.end()) << type;
    s.send("x");
    const std::optional<int> status = s.wait();
    ASSERT_TRUE(status.has_value()) << type;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << type;
    EXPECT_TRUE(sameModes(s.modesNow(), s.startModes())) << type;
  }
}

// A locale that is not UTF-8 gets no byte above 127: pixels are coloured blanks (no half block
// can be written there), the text plain ASCII, in every kind of terminal and size.
TEST(TavroTerminalTypes, ALocaleNotUtf8GetsColouredBlanksOnly) {
  for (const char* type : {"xterm-256color", "xterm", "xterm-direct"}) {
    for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{330, 105}}) {
      PtySession::Options o = terminalOptions(columns, rows);
      o.environment[0] = {"TERM", type};
      o.environment[1] = {"LANG", "C"};
      PtySession s(kProgram, {}, o);
      ASSERT_TRUE(s.started());
      const std::string where = std::string(type) + " " + std::to_string(columns);
      // The picture's background colour set and blanks written in it.
      EXPECT_TRUE(s.readUntil([&] {
        return s.output().find("8;5;124m ") != std::string::npos ||
               s.output().find("41m ") != std::string::npos ||
               s.output().find(":170:0:0m ") != std::string::npos;
      })) << where
          << ": " << s.output();
      s.countBytesFor(std::chrono::milliseconds(200));
      s.send("x");
      ASSERT_TRUE(s.wait().has_value()) << where;
      const std::string& out = s.output();
      EXPECT_EQ(std::count_if(out.begin(), out.end(), [](char c) { return (c & 0x80) != 0; }), 0)
          << where;
    }
  }
}

// The write calls the program has made so far (the kernel's count).
long writeCalls(pid_t pid) {
  std::FILE* io = std::fopen(("/proc/" + std::to_string(pid) + "/io").c_str(), "r");
  if (io == nullptr) return -1;
  long calls = -1;
  char line[128];
  while (std::fgets(line, sizeof line, io) != nullptr) {
    if (std::sscanf(line, "syscw: %ld", &calls) == 1) break;
  }
  std::fclose(io);
  return calls;
}

// Each refresh whose picture changed reaches the terminal in one write, whose reader then wakes
// once: at most one write a refresh moment while the rotor turns (59.92 a second, with room for
// a late start of the window measured), where a picture sent in pieces takes two or three.
TEST(TavroHovering, EachPictureReachesTheTerminalInOneWrite) {
  PtySession s(kProgram, {}, terminalOptions(200, 60));
  ASSERT_TRUE(s.outputContains(kUpperHalfBlock)) << s.output();
  s.countBytesFor(std::chrono::milliseconds(2000));  // the title behind, hovering
  const long before = writeCalls(s.pid());
  const auto start = std::chrono::steady_clock::now();
  const std::size_t bytes = s.countBytesFor(std::chrono::milliseconds(1500));
  const long after = writeCalls(s.pid());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_GE(before, 0);
  ASSERT_GT(bytes, 0u) << "the rotor's pictures were not sent";
  EXPECT_LE(static_cast<double>(after - before), 59.92 * seconds * 1.2 + 3)
      << (after - before) << " writes in " << seconds << " s, " << bytes << " bytes";
  s.send("x");
  ASSERT_TRUE(s.wait().has_value());
}

// A key typed while the program waits for the next refresh is taken then, not at that refresh:
// typed right after a picture has come, its report comes before the next picture. Were the key
// read only after the refresh, the next picture would come first, every time.
TEST(TerminalProbe, AKeyIsTakenBeforeTheNextPictureComes) {
  PtySession s(kProbe, {"hover", "keys"}, terminalOptions(80, 25, true));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.reportsContain("flying\n")) << s.output();
  constexpr int kKeys = 10;
  int beforeThePicture = 0;
  for (int i = 0; i < kKeys; ++i) {
    const std::size_t shown = s.output().size();
    ASSERT_TRUE(s.readUntil([&] { return s.output().size() > shown; })) << "no picture came";
    const std::size_t sentAt = s.output().size();
    const std::size_t reported = lines(s.reports()).size();
    s.send("p");
    ASSERT_TRUE(s.readUntil([&] { return lines(s.reports()).size() > reported; })) << i;
    EXPECT_EQ(lines(s.reports()).back(), "key 112");
    if (s.output().size() == sentAt) ++beforeThePicture;
  }
  // A busy machine may hold the test itself back for a refresh now and then.
  EXPECT_GE(beforeThePicture, kKeys - 2);
  s.send("x");
  ASSERT_TRUE(s.wait().has_value());
}

INSTANTIATE_TEST_SUITE_P(Sizes, TavroInTerminal,
                         ::testing::Values(SizeCase{"Small80x25", 80, 25},
                                           SizeCase{"Large330x105", 330, 105}),
                         [](const ::testing::TestParamInfo<SizeCase>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
}  // namespace tavro
