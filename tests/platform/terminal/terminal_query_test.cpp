// The answers to the query burst as the reader takes them, and the protocol chosen from them.
#include "platform/terminal/terminal_query.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/terminal_capabilities.h"

namespace tavro {
namespace {

// Size reports give height before width: 6;18;9 is a cell 9 wide and 18 high, 4;450;720 a text
// area 720 wide and 450 high. The two agree on an 80 x 25 window, since 720 / 80 = 9 and 450 / 25
// = 18. The device attributes (DA1) come last and here end in an empty parameter.
const std::string kKittyAnswers =
    "\x1bP>|kitty(0.26.5)\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[6;18;9t\x1b[4;450;720t"
    "\x1b[?2026;2$y\x1b[?62;c";
// Again the area fits the cell at 80 x 25: 640 / 80 = 8, 425 / 25 = 17. Unlike the height-first
// reports, the sixel limit after ?2;0 gives width first, 2000 x 1500. The 4 in the DA1 list is
// what announces sixel.
const std::string kXtermAnswers =
    "\x1bP>|XTerm(379)\x1b\\\x1b[6;17;8t\x1b[4;425;640t\x1b[?2;0;2000;1500S"
    "\x1b[?63;1;2;4;6;9;15;16;22;28c";

TEST(AnswerReader, ReadsEachAnswerOfTheBurst) {
  std::string left;
  const TerminalAnswers kitty = readAnswers(kKittyAnswers, &left);
  EXPECT_EQ(kitty.version, "kitty(0.26.5)");
  EXPECT_TRUE(kitty.kittyGraphics);
  EXPECT_EQ(kitty.cellWidth, 9);
  EXPECT_EQ(kitty.cellHeight, 18);
  EXPECT_EQ(kitty.areaWidth, 720);
  EXPECT_EQ(kitty.areaHeight, 450);
  // Status 2 means the mode is known but currently reset, which is enough to count as support.
  // Status 0, unknown mode, must not set this, as GarbageAnswersSetNothing shows.
  EXPECT_TRUE(kitty.synchronizedOutput);
  EXPECT_TRUE(kitty.deviceAttributesSeen);
  EXPECT_FALSE(kitty.sixel());
  EXPECT_EQ(left, "");

  const TerminalAnswers xterm = readAnswers(kXtermAnswers, &left);
  EXPECT_EQ(xterm.version, "XTerm(379)");
  EXPECT_FALSE(xterm.kittyGraphics);
  EXPECT_EQ(xterm.sixelMostWidth, 2000);
  EXPECT_EQ(xterm.sixelMostHeight, 1500);
  EXPECT_FALSE(xterm.synchronizedOutput);
  EXPECT_TRUE(xterm.sixel());
  EXPECT_EQ(left, "");
}

// Reads from a terminal can end at any byte, so the reader has to carry a half-read sequence from
// one feed to the next. Here the xterm burst is cut at each inner position and must give what one
// uncut read gives.
TEST(AnswerReader, AnswersSplitAnywhereReadTheSame) {
  const TerminalAnswers whole = readAnswers(kXtermAnswers + kKittyAnswers);
  // Running from 1 to size - 1 keeps at least one byte on both sides of the cut.
  for (std::size_t cut = 1; cut < kXtermAnswers.size(); ++cut) {
    AnswerReader reader;
    reader.feed(std::string_view(kXtermAnswers).substr(0, cut));
    reader.feed(std::string_view(kXtermAnswers).substr(cut));
    reader.feed(kKittyAnswers);
    EXPECT_EQ(reader.answers(), whole) << cut;
    // An empty leftover shows that no half of a cut answer was handed on as typed keys.
    EXPECT_EQ(reader.takeLeftover(), "") << cut;
  }
}

struct SixelCase {
  const char* what;
  std::string da1;
  bool sixel;
};

// Parameters are compared as whole numbers, not searched as text: 04 counts as 4, while 14, 40 and
// the leading class 64 do not. In the case with a letter inside, the a is itself a final byte and
// ends the sequence, so no DA1 is seen.
TEST(AnswerReader, SixelOnlyWithADeviceAttributeOfExactlyFour) {
  const SixelCase cases[] = {
      {"4 among others", "\x1b[?62;4;22c", true},
      {"4 last", "\x1b[?65;1;4c", true},
      {"64 is not 4", "\x1b[?64;1;2c", false},
      {"14 and 40 are not 4", "\x1b[?62;14;40c", false},
      {"4 with a leading zero", "\x1b[?62;04c", true},
      {"the class alone", "\x1b[?1;2c", false},
      {"a letter inside: no answer", "\x1b[?62;4a;1c", false},
      {"not private: no answer", "\x1b[62;4c", false},
  };
  for (const SixelCase& c : cases) EXPECT_EQ(readAnswers(c.da1).sixel(), c.sixel) << c.what;
}

// One input and the bytes that must remain once the answers are taken out.
struct LeftoverCase {
  const char* what;
  std::string input;
  std::string leftover;  // what the key reader gets
};

// A sequence's form decides its fate: CSI ending in A or ~ and SS3 are keys and pass unchanged,
// while OSC, DCS and private or window reports vanish even when nothing is learned from them.
// Bytes that pass keep their order, so p, an answer and q leave pq. An unfinished sequence at the
// end is kept, because its rest may still arrive.
TEST(AnswerReader, KeysPassAndEveryOtherReportIsSwallowedWhole) {
  // The 500 and 5000 byte inputs exceed what the reader keeps of one sequence or string. A
  // finished one disappears up to its end, leaving just the x or q behind it; an unfinished string
  // leaves its opener and a single dot, so that the key reader still sees an open string.
  const LeftoverCase cases[] = {
      {"typed letters around the answers", "p\x1b[?62;4cq", "pq"},
      {"a cursor key", "\x1b[A\x1b[?62c", "\x1b[A"},
      {"a function key", "\x1b[24~", "\x1b[24~"},
      {"Alt+x, SS3", "\x1bx\x1bOP", "\x1bx\x1bOP"},
      {"a lone Esc and another", "\x1b\x1b[B", "\x1b\x1b[B"},
      {"a colour report (OSC, BEL)", "\x1b]11;rgb:0000/0000/0000\x07x", "x"},
      {"an OSC ended by ST", "\x1b]0;x\x1b\\", ""},
      {"kitty's error", "\x1b_Gi=31;ENOENT:x\x1b\\", ""},
      {"another DCS answer", "\x1bP1$r0m\x1b\\", ""},
      {"a private report of something else", "\x1b[?1;0;256S\x1b[>1;2;3c", ""},
      {"an unknown window report", "\x1b[8;25;80t", ""},
      // The key reader reads on from an open string and swallows its rest when it comes.
      {"a cut string goes on to the key reader", "\x1bP>|xterm(", "\x1bP>|xterm("},
      {"a string cut before its ST's backslash", "\x1b_Gi=31;OK\x1b", "\x1b_Gi=31;OK\x1b"},
      {"a cut string too long to keep goes on as its opener", "\x1bP" + std::string(5000, 'x'),
       "\x1bP."},
      {"a cut answer's parameters", "\x1b[?6", "\x1b[?6"},
      {"a cut key sequence is kept", "\x1b[1;5", "\x1b[1;5"},
      {"a string cut by Esc and a key", "\x1b]0;xx\x1b[A", "\x1b[A"},
      {"too long a sequence is dropped whole", "\x1b[" + std::string(500, '1') + "Ax", "x"},
      {"too long a string is dropped whole", "\x1bP>|" + std::string(5000, 'x') + "\x1b\\q", "q"},
  };
  for (const LeftoverCase& c : cases) {
    // Declared inside the loop so that no case can pass on the leftover of the one before.
    std::string left;
    readAnswers(c.input, &left);
    EXPECT_EQ(left, c.leftover) << c.what;
  }
}

// Typing, or a paste, while the answers are read: what the PC's key buffer holds is kept, the
// rest dropped as that buffer drops it; the partial answer at the end is kept whole.
TEST(AnswerReader, HoldsFifteenKeysAndOnePartialAnswer) {
  // The limit counts keys, not bytes: two cursor sequences take two of the fifteen places and
  // leave room for 13 letters. An answer between keys takes none, so 10 p and 5 q remain.
  const LeftoverCase cases[] = {
      {"a flood of letters", std::string(100000, 'a'), std::string(15, 'a')},
      {"letters between answers", std::string(10, 'p') + "\x1b[?62c" + std::string(10, 'q'),
       std::string(10, 'p') + std::string(5, 'q')},
      {"keys' sequences", "\x1b[A\x1b[B" + std::string(20, 'a'),
       "\x1b[A\x1b[B" + std::string(13, 'a')},
      {"then a cut answer", std::string(100, 'a') + "\x1bP>|xte",
       std::string(15, 'a') + "\x1bP>|xte"},
  };
  for (const LeftoverCase& c : cases) {
    std::string left;
    readAnswers(c.input, &left);
    EXPECT_EQ(left, c.leftover) << c.what;
  }
  // Each of the 20 characters is two bytes in UTF-8 and counts as one key, so 15 keys are 30
  // bytes. A limit in bytes would cut the eighth character in half.
  std::string u;
  for (int i = 0; i < 20; ++i) u += "\xc3\xb9";
  std::string left;
  readAnswers(u, &left);
  EXPECT_EQ(left, u.substr(0, 30));
}

// Inside tmux: its own answers first, then, through the passthrough, the outer terminal's; the
// outer DA1 ends the burst.
TEST(AnswerReader, TmuxsAnswersThenTheOuterTerminals) {
  // The argument is the number of bursts to wait for, each ended by its DA1. After tmux's own DA1
  // the reader is therefore not yet complete.
  AnswerReader reader(2);
  reader.feed("\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c");
  EXPECT_FALSE(reader.complete());
  reader.feed(kKittyAnswers);
  EXPECT_TRUE(reader.complete());
  EXPECT_EQ(reader.answers().version, "tmux 3.3a");
  // The outer terminal's OK must stay out of tmux's own answers, or tmux itself would seem to draw
  // kitty pictures.
  EXPECT_FALSE(reader.answers().kittyGraphics);
  EXPECT_EQ(reader.outerAnswers(), readAnswers(kKittyAnswers));
  // Any reply to the keyboard query shows support, even one reporting flags of 0.
  EXPECT_TRUE(readAnswers("\x1b[?0u\x1b[?62c").kittyKeyboard);
  EXPECT_FALSE(readAnswers("\x1b[?62c").kittyKeyboard);
}

// Each report is close to a valid one but breaks a single rule: a letter or zero for a size, a
// parameter too many or too few, a huge number, a failure status, a foreign id, or no OK. The
// result must equal a default TerminalAnswers, so a bad report leaves its fields untouched.
TEST(AnswerReader, GarbageAnswersSetNothing) {
  const TerminalAnswers a = readAnswers(
      "\x1b[6;x;9t\x1b[6;0;9t\x1b[6;18;9;1t\x1b[4;999999999;1t\x1b[?2;1;2000;2000S"
      "\x1b[?2026;0$y\x1b_Gi=32;OK\x1b\\\x1b_Gi=31\x1b\\\x1b[?2;0;800S");
  EXPECT_EQ(a, TerminalAnswers{});
}

// The id is matched whole and may follow other keys, so 311 fails although it starts with 31. The
// message must be exactly OK.
TEST(AnswerReader, KittysAnswerCountsOnlyForItsQuery) {
  EXPECT_TRUE(readAnswers("\x1b_Gi=31;OK\x1b\\").kittyGraphics);
  EXPECT_TRUE(readAnswers("\x1b_Gq=0,i=31;OK\x1b\\").kittyGraphics);
  EXPECT_FALSE(readAnswers("\x1b_Gi=311;OK\x1b\\").kittyGraphics);
  EXPECT_FALSE(readAnswers("\x1b_Gi=31;OKAY\x1b\\").kittyGraphics);
}

// In the expected value the numbers are cell width and height, then the largest sixel picture,
// which is 0 x 0 unless sixel is chosen. An empty forced leaves the choice to the answers.
struct ChoiceCase {
  const char* what;
  std::string answers;
  TerminalSize window;
  std::optional<GraphicsProtocol> forced;
  TerminalGraphics expected;
};

// Without any size the cell is taken as 10 x 20, which is enough for cells or a forced sixel but
// not for choosing sixel from the answers. A sixel limit that was not reported becomes 1000 x
// 1000. Forcing cells still keeps the measured 9 x 18.
TEST(ChooseGraphics, ConfirmedProtocolsOnly) {
  // 80 columns by 25 rows, with 0 x 0 pixels: the kernel reports no pixel size. The case with 800
  // x 500 gives 800 / 80 = 10 and 500 / 25 = 20, the same as the fallback cell, so there it is the
  // choice of sixel that proves the pixels were used.
  const TerminalSize plain{80, 25, 0, 0};
  // Left without a DA1 so that each case can append its own, with or without the 4.
  const std::string konsole = "\x1bP>|Konsole 22.12.3\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t";
  const ChoiceCase cases[] = {
      {"kitty", kKittyAnswers, plain, {}, {GraphicsProtocol::kitty, true, true, 9, 18, 0, 0}},
      {"xterm",
       kXtermAnswers,
       plain,
       {},
       {GraphicsProtocol::sixel, true, false, 8, 17, 2000, 1500}},
      {"konsole with sixel: sixel, kitty's edits being ignored",
       konsole + "\x1b[?62;4c",
       plain,
       {},
       {GraphicsProtocol::sixel, false, false, 10, 20, 1000, 1000}},
      {"konsole without sixel: kitty, whole pictures",
       konsole + "\x1b[?62c",
       plain,
       {},
       {GraphicsProtocol::kitty, false, false, 10, 20, 0, 0}},
      {"no protocol",
       "\x1b[6;17;8t\x1b[?62;22c",
       plain,
       {},
       {GraphicsProtocol::cells, true, false, 8, 17, 0, 0}},
      {"nothing answered", "", plain, {}, {GraphicsProtocol::cells, true, false, 10, 20, 0, 0}},
      {"sixel without a cell size: cells",
       "\x1b[?62;4c",
       plain,
       {},
       {GraphicsProtocol::cells, true, false, 10, 20, 0, 0}},
      {"the cell from the text area",
       "\x1b[4;425;640t\x1b[?62;4c",
       plain,
       {},
       {GraphicsProtocol::sixel, true, false, 8, 17, 1000, 1000}},
      {"the cell from the kernel's pixels",
       "\x1b[?62;4c",
       TerminalSize{80, 25, 800, 500},
       {},
       {GraphicsProtocol::sixel, true, false, 10, 20, 1000, 1000}},
      {"forced sixel",
       "",
       plain,
       GraphicsProtocol::sixel,
       {GraphicsProtocol::sixel, true, false, 10, 20, 1000, 1000}},
      {"forced cells",
       kKittyAnswers,
       plain,
       GraphicsProtocol::cells,
       {GraphicsProtocol::cells, true, true, 9, 18, 0, 0}},
  };
  for (const ChoiceCase& c : cases) {
    EXPECT_EQ(chooseGraphics(readAnswers(c.answers), c.window, c.forced), c.expected) << c.what;
  }
}

// Sizes from outside held to what a real screen has (16384 pixels, 4096 cells each way, the
// sixel picture to 2560 x 1920); too small a picture in pixels gives cells.
TEST(ChooseGraphics, SizesFromOutsideHeldToARealScreen) {
  const TerminalSize plain{80, 25, 0, 0};
  const std::string xterm = "\x1bP>|XTerm(379)\x1b\\";
  const std::string da1Sixel = "\x1b[?63;4c";
  const std::string kitty = "\x1bP>|kitty(0.26.5)\x1b\\\x1b_Gi=31;OK\x1b\\";
  const ChoiceCase cases[] = {
      {"a sixel cell and limit of 100000",
       xterm + "\x1b[6;100000;100000t\x1b[?2;0;100000;100000S" + da1Sixel,
       plain,
       {},
       {GraphicsProtocol::sixel, true, false, 204, 655, 2560, 1920}},
      {"a text area of 100000",
       xterm + "\x1b[4;100000;100000t" + da1Sixel,
       plain,
       {},
       {GraphicsProtocol::sixel, true, false, 204, 655, 1000, 1000}},
      {"kitty's cell of 100000",
       kitty + "\x1b[6;100000;100000t\x1b[?62c",
       plain,
       {},
       {GraphicsProtocol::kitty, true, false, 204, 655, 0, 0}},
      {"a sixel limit of 1 x 1: cells",
       xterm + "\x1b[6;17;8t\x1b[?2;0;1;1S" + da1Sixel,
       plain,
       {},
       {GraphicsProtocol::cells, true, false, 8, 17, 0, 0}},
      {"a sixel limit of 640 x 1: cells",
       xterm + "\x1b[6;17;8t\x1b[?2;0;640;1S" + da1Sixel,
       plain,
       {},
       {GraphicsProtocol::cells, true, false, 8, 17, 0, 0}},
      {"a sixel cell of 1 x 100000: cells",
       xterm + "\x1b[6;100000;1t" + da1Sixel,
       plain,
       {},
       {GraphicsProtocol::cells, true, false, 1, 655, 0, 0}},
      {"a kitty cell of 1 x 100000: cells",
       kitty + "\x1b[6;100000;1t\x1b[?62c",
       plain,
       {},
       {GraphicsProtocol::cells, true, false, 1, 655, 0, 0}},
      {"a forced sixel where the limit is 1 x 1: cells",
       "\x1b[6;17;8t\x1b[?2;0;1;1S\x1b[?62c",
       plain,
       GraphicsProtocol::sixel,
       {GraphicsProtocol::cells, true, false, 8, 17, 0, 0}},
  };
  for (const ChoiceCase& c : cases) {
    EXPECT_EQ(chooseGraphics(readAnswers(c.answers), c.window, c.forced), c.expected) << c.what;
  }
}

// The arguments have the form of TMUX, STY and TERM. An empty value counts as unset, and a set
// TMUX or STY decides even when TERM says plain xterm; otherwise the start of TERM does.
TEST(Multiplexer, FromTheEnvironment) {
  EXPECT_EQ(multiplexerFrom(nullptr, nullptr, "xterm-256color"), Multiplexer::none);
  EXPECT_EQ(multiplexerFrom("", "", ""), Multiplexer::none);
  EXPECT_EQ(multiplexerFrom("/tmp/tmux-0/default,12,0", nullptr, "xterm"), Multiplexer::tmux);
  EXPECT_EQ(multiplexerFrom(nullptr, nullptr, "tmux-256color"), Multiplexer::tmux);
  EXPECT_EQ(multiplexerFrom(nullptr, "123.pts-0.host", "xterm"), Multiplexer::screen);
  EXPECT_EQ(multiplexerFrom(nullptr, nullptr, "screen.xterm-256color"), Multiplexer::screen);
  // Inside the passthrough each Esc of the payload is doubled, so that tmux does not take it for
  // the start of the closing ST.
  EXPECT_EQ(tmuxPassthrough("\x1b[c"), "\x1bPtmux;\x1b\x1b[c\x1b\\");
}

// Inside a multiplexer a protocol only when forced, or confirmed by the terminal outside tmux
// through its passthrough; the picture then goes through it.
TEST(ChooseGraphics, InsideAMultiplexer) {
  const TerminalSize plain{80, 25, 0, 0};
  const TerminalAnswers tmux = readAnswers("\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c");
  const TerminalAnswers kitty = readAnswers(kKittyAnswers);
  const TerminalAnswers silent;  // the passthrough is off: nothing came from outside
  // The outer answers are held by pointer, null for screen, where there is no passthrough to ask
  // through.
  struct Case {
    const char* what;
    Multiplexer multiplexer;
    const TerminalAnswers* outer;
    std::optional<GraphicsProtocol> forced;
    GraphicsProtocol protocol;
    bool passthrough;
  };
  const Case cases[] = {
      {"tmux, passthrough off", Multiplexer::tmux, &silent, {}, GraphicsProtocol::cells, false},
      {"tmux, kitty outside", Multiplexer::tmux, &kitty, {}, GraphicsProtocol::kitty, true},
      {"tmux, forced kitty", Multiplexer::tmux, &silent, GraphicsProtocol::kitty,
       GraphicsProtocol::kitty, true},
      {"screen, kitty's answers", Multiplexer::screen, nullptr, {}, GraphicsProtocol::cells, false},
      {"screen, forced sixel", Multiplexer::screen, nullptr, GraphicsProtocol::sixel,
       GraphicsProtocol::sixel, false},
  };
  for (const Case& c : cases) {
    // For screen, its own answers are kitty's full set, to show that even a confirmed protocol is
    // not used there unless forced.
    const TerminalAnswers& own = c.multiplexer == Multiplexer::screen ? kitty : tmux;
    const TerminalGraphics g = chooseGraphics(own, plain, c.forced, c.multiplexer, c.outer);
    EXPECT_EQ(g.protocol, c.protocol) << c.what;
    // Only tmux wraps the picture: a protocol forced under screen is sent without the passthrough,
    // and one forced under tmux uses it even though nothing answered from outside.
    EXPECT_EQ(g.tmuxPassthrough, c.passthrough) << c.what;
  }
}

// An unset or empty setting forces nothing and is no error. Names must match exactly, so a capital
// or a trailing space makes the setting invalid, with a message naming the variable and the
// accepted values.
TEST(GraphicsSetting, NamesAProtocolOrNothing) {
  EXPECT_FALSE(parseGraphicsSetting(nullptr).forced);
  EXPECT_TRUE(parseGraphicsSetting("").valid);
  EXPECT_EQ(parseGraphicsSetting("kitty").forced, GraphicsProtocol::kitty);
  EXPECT_EQ(parseGraphicsSetting("sixel").forced, GraphicsProtocol::sixel);
  EXPECT_EQ(parseGraphicsSetting("cells").forced, GraphicsProtocol::cells);
  for (const char* bad : {"Kitty", "sixel ", "iterm", "1"}) {
    const GraphicsSetting s = parseGraphicsSetting(bad);
    EXPECT_FALSE(s.valid) << bad;
    EXPECT_EQ(s.problem, "TAVRO_TERMINAL_GRAPHICS must be kitty, sixel or cells");
  }
}

}  // namespace
}  // namespace tavro
