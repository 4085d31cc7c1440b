// Detection in a pseudo-terminal that answers the query burst as a terminal would (or does not):
// each protocol confirmed, none, DA1 missing within the timeout, garbage answers; keys typed
// during detection kept; a protocol never sent unless confirmed or forced; detection again on
// resize.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/terminal_runs.h"

namespace tavro {
namespace {

using testing::lines;
using testing::processState;
using testing::PtySession;
using testing::sameModes;

const std::string kProbe = TAVRO_BINARY_DIR "/terminal_probe";
const std::string kDa1Query = "\x1b[c";  // the burst's last query
const std::string kKittyPlace = "\x1b_Ga=T";
const std::string kSixelStart = "\x1bP";  // no query of the burst is a DCS

const std::string kKitty =
    "\x1bP>|kitty(0.26.5)\x1b\\\x1b_Gi=31;OK\x1b\\\x1b[6;18;9t\x1b[4;450;720t"
    "\x1b[?2026;2$y\x1b[?62;c";
const std::string kXterm =
    "\x1bP>|XTerm(379)\x1b\\\x1b[6;17;8t\x1b[4;425;640t\x1b[?63;1;2;4;6;9;15;16;22;28c";
// Asked of a terminal that said sixel, after its DA1.
const std::string kSixelQuery = "\x1b[?2;1;0S";
const std::string kXtermSixel = "\x1b[?2;0;2000;1500S\x1b[?63;1;2;4;6;9;15;16;22;28c";

// The probe's reports on; `forced`: TAVRO_TERMINAL_GRAPHICS.
PtySession::Options options(const std::string& forced = "") {
  PtySession::Options o = testing::terminalOptions(80, 25, true);
  o.environment.push_back({"TAVRO_TERMINAL_GRAPHICS", forced});
  return o;
}

struct DetectionCase {
  const char* what;
  std::string forced;
  std::string typed;    // before the answers
  std::string answers;  // empty: the terminal says nothing
  std::string found;
  std::vector<std::string> keys;  // then reported, "CHAR SCAN"
  std::string sixelAnswers = {};  // sent when the largest sixel picture is asked
};

// Answers the sixel query, if the program sends one, once it has.
void answerSixelQuery(PtySession& s, const std::string& answers) {
  if (answers.empty()) return;
  if (s.outputContains(kSixelQuery, std::chrono::seconds(5))) s.send(answers);
}

const DetectionCase kCases[] = {
    {"kitty confirmed",
     "",
     "",
     kKitty,
     "graphics kitty cell 9x18 most 0x0 sync 1 edits 1 at 8,0 64x24 576x432",
     {}},
    {"sixel confirmed",
     "",
     "",
     kXterm,
     "graphics sixel cell 8x17 most 2000x1500 sync 0 edits 1 at 6,0 68x24 544x408",
     {},
     kXtermSixel},
    {"neither",
     "",
     "",
     "\x1b[6;17;8t\x1b[?62;22c",
     "graphics cells cell 8x17 most 0x0 sync 0 edits 1 at 0,0 0x0 0x0",
     {}},
    {"DA1 missing: the timeout, then cells",
     "",
     "",
     "",
     "graphics cells cell 10x20 most 0x0 sync 0 edits 1 at 0,0 0x0 0x0",
     {}},
    {"garbage answers, x among them, are no keys",
     "",
     "",
     "\x1b_Gi=31;ENOENT:x\x1b\\\x1b[6;:;9t\x1bP>|x\x1b\\\x1b]0;x\x07\x1b[?2;::;1S"
     "\x1b[4;99999999;1t\x1b[?64;1;2c",
     "graphics cells cell 10x20 most 0x0 sync 0 edits 1 at 0,0 0x0 0x0",
     {}},
    {"keys typed during detection are kept",
     "",
     "pq",
     kXterm,
     "graphics sixel cell 8x17 most 2000x1500 sync 0 edits 1 at 6,0 68x24 544x408",
     {"112 0", "113 0"},
     kXtermSixel},
    {"forced sixel where nothing answers",
     "sixel",
     "",
     "",
     "graphics sixel cell 10x20 most 1000x1000 sync 0 edits 1 at 8,0 64x24 640x480",
     {}},
    {"forced kitty",
     "kitty",
     "",
     "\x1b[6;18;9t\x1b[?62c",
     "graphics kitty cell 9x18 most 0x0 sync 0 edits 1 at 8,0 64x24 576x432",
     {}},
};

TEST(TerminalDetection, EachAnswerGivesItsProtocolAndNothingUnconfirmedIsSent) {
  for (const DetectionCase& c : kCases) {
    PtySession s(kProbe, {"graphics"}, options(c.forced));
    ASSERT_TRUE(s.started()) << c.what;
    ASSERT_TRUE(s.outputContains(kDa1Query)) << c.what << ": " << s.output();
    s.send(c.typed + c.answers);
    answerSixelQuery(s, c.sixelAnswers);
    ASSERT_TRUE(s.reportsContain("ready\n", std::chrono::seconds(5))) << c.what;
    const std::vector<std::string> got = lines(s.reports());
    EXPECT_EQ(got[0], c.found) << c.what;
    ASSERT_TRUE(s.readUntil([&] { return lines(s.reports()).size() >= 2 + c.keys.size(); }))
        << c.what;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      EXPECT_EQ(lines(s.reports())[2 + i], c.keys[i]) << c.what;
    }
    // The picture was sent before ready; only by the protocol found.
    const bool kitty = c.found.find(" kitty ") != std::string::npos;
    const bool sixel = c.found.find(" sixel ") != std::string::npos;
    if (kitty || sixel) {
      EXPECT_TRUE(s.outputContains(kitty ? kKittyPlace : kSixelStart)) << c.what;
    }
    s.send("x");
    const std::optional<int> status = s.wait();
    ASSERT_TRUE(status.has_value()) << c.what;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << c.what << ": " << *status;
    EXPECT_TRUE(sameModes(s.modesNow(), s.startModes())) << c.what;
    EXPECT_EQ(s.output().find(kKittyPlace) != std::string::npos, kitty) << c.what;
    EXPECT_EQ(s.output().find(kSixelStart) != std::string::npos, sixel) << c.what;
    // Nothing after the keys but x.
    EXPECT_EQ(lines(s.reports()).size(), 3 + c.keys.size())
        << c.what << ": " << ::testing::PrintToString(s.reports());
    if (kitty) {
      // The picture removed at the end.
      EXPECT_NE(s.output().rfind("\x1b_Ga=d,d=I"), std::string::npos) << c.what;
    }
  }
}

TEST(TerminalDetection, ForcedCellsSendsNoQuery) {
  PtySession s(kProbe, {"graphics"}, options("cells"));
  ASSERT_TRUE(s.reportsContain("ready\n")) << s.output();
  EXPECT_EQ(lines(s.reports())[0],
            "graphics cells cell 10x20 most 0x0 sync 0 edits 1 at 0,0 0x0 0x0");
  s.send("x");
  ASSERT_TRUE(s.wait().has_value());
  EXPECT_EQ(s.output().find(kDa1Query), std::string::npos);
  EXPECT_EQ(s.output().find("\x1b_G"), std::string::npos);
}

TEST(TerminalDetection, AnUnknownForcedProtocolStopsTheStartInOneLine) {
  PtySession s(TAVRO_BINARY_DIR "/tavro", {}, options("iterm"));
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_NE(s.output().find("TAVRO_TERMINAL_GRAPHICS must be kitty, sixel or cells"),
            std::string::npos)
      << s.output();
  EXPECT_EQ(s.output().find(kDa1Query), std::string::npos);
}

TEST(TerminalDetection, AResizeAsksAgainAndPlacesThePictureAnew) {
  PtySession s(kProbe, {"graphics"}, options());
  ASSERT_TRUE(s.outputContains(kDa1Query));
  s.send(kKitty);
  ASSERT_TRUE(s.reportsContain("ready\n"));
  ASSERT_TRUE(s.outputContains("c=64,r=24"));
  const std::size_t before = s.output().size();
  s.resize(100, 30);
  ASSERT_TRUE(s.readUntil([&] { return s.output().find(kDa1Query, before) != std::string::npos; }))
      << s.output().substr(before);
  // A larger font as well: cells of 10 x 20.
  s.send("\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62c");
  // 29 rows of 20 are 580 pixels down, 773 across: 77 cells.
  ASSERT_TRUE(s.outputContains("c=77,r=29")) << s.output().substr(before);
  EXPECT_NE(s.output().find("\x1b_Ga=d,d=I", before), std::string::npos);
  s.send("x");
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
}

// Back after a stop (SIGTSTP, then fg): the terminal is asked again and the picture placed anew.
TEST(TerminalDetection, AskedAgainWhenContinuedAfterAStop) {
  PtySession::Options o = options();
  o.jobControl = true;
  PtySession s(kProbe, {"graphics"}, o);
  ASSERT_TRUE(s.outputContains(kDa1Query));
  s.send(kKitty);
  ASSERT_TRUE(s.reportsContain("ready\n"));
  ASSERT_TRUE(s.outputContains(kKittyPlace));
  kill(s.pid(), SIGTSTP);
  // Stopped, once it has given the terminal back.
  ASSERT_TRUE(s.readUntil([&] { return processState(s.pid()) == 'T'; })) << "not stopped";
  s.setModes(s.startModes());
  const std::size_t continued = s.output().size();
  kill(s.pid(), SIGCONT);
  ASSERT_TRUE(s.readUntil([&] {
    return s.output().find(kDa1Query, continued) != std::string::npos;
  })) << "not asked again";
  s.send(kKitty);
  ASSERT_TRUE(s.readUntil([&] {
    return s.output().find(kKittyPlace, continued) != std::string::npos;
  })) << "the picture not placed again";
  s.send("x");
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
}

// The error report stays text: the picture is removed, the main screen comes back, and the report
// is written there as characters.
TEST(TerminalDetection, TheErrorReportIsTextAfterAPictureInPixels) {
  PtySession s(kProbe, {"error"}, options());
  ASSERT_TRUE(s.outputContains(kDa1Query));
  s.send(kKitty);
  const std::optional<int> status = s.wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  const std::string& out = s.output();
  const std::string report = "Error 5 at pgm-ctr: 4";
  ASSERT_GE(out.size(), report.size());
  EXPECT_EQ(out.substr(out.size() - report.size()), report);
  const std::size_t removed = out.rfind("\x1b_Ga=d,d=I");
  const std::size_t mainScreen = out.rfind("\x1b[?1049l");
  ASSERT_NE(removed, std::string::npos) << ::testing::PrintToString(out);
  ASSERT_NE(mainScreen, std::string::npos);
  EXPECT_LT(removed, mainScreen);
  EXPECT_EQ(out.find("\x1b_G", mainScreen), std::string::npos);
  EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
}

const std::string kMainScreen = "\x1b[?1049l";

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The most memory the process has held, in kB (VmHWM); -1 when it cannot be read.
long peakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Reports after "ready": the keys the probe took.
std::vector<std::string> keysReported(const PtySession& s) {
  const std::vector<std::string> all = lines(s.reports());
  const auto ready = std::find(all.begin(), all.end(), "ready");
  return ready == all.end() ? std::vector<std::string>{}
                            : std::vector<std::string>(ready + 1, all.end());
}

// An answer cut at the deadline, its rest coming late, is swallowed whole: no byte of it is a
// key (the x of "xterm" would end the program).
TEST(TerminalDetection, AnAnswerWhoseRestComesLateIsNoKey) {
  struct Case {
    const char* what;
    std::string first;  // at once
    std::string rest;   // after the deadline
  };
  const Case cases[] = {
      {"XTVERSION cut", "\x1bP>|", "xterm(379)\x1b\\\x1b[?63;4c"},
      {"an Esc alone, then the rest", "\x1b", "P>|xterm(379)\x1b\\\x1b[?63;4c"},
      {"DA1 cut in its parameters", "\x1b[?6", "3;4c"},
      {"kitty's answer cut", "\x1b_Gi=31;", "OK\x1b\\\x1b[?62c"},
  };
  for (const Case& c : cases) {
    PtySession s(kProbe, {"graphics"}, options());
    ASSERT_TRUE(s.outputContains(kDa1Query)) << c.what;
    s.send(c.first);
    ASSERT_TRUE(s.reportsContain("ready\n", std::chrono::seconds(5))) << c.what;
    s.readFor(std::chrono::milliseconds(200));
    s.send(c.rest);
    s.readFor(std::chrono::milliseconds(300));
    ASSERT_TRUE(s.running()) << c.what << ": ended by an answer";
    s.send("p");
    ASSERT_TRUE(s.reportsContain("112 0\n")) << c.what;
    EXPECT_EQ(keysReported(s), std::vector<std::string>{"112 0"}) << c.what;
    s.send("x");
    ASSERT_TRUE(s.wait().has_value()) << c.what;
    EXPECT_TRUE(sameModes(s.modesNow(), s.startModes())) << c.what;
  }
}

// A terminal that lies about its sizes: every size is held to a real screen's and the picture
// stays within a few MB; sizes too small to show it give text cells.
TEST(TerminalDetection, LyingSizesAreHeldAndTooSmallOnesGiveCells) {
  struct Case {
    const char* what;
    std::string answers;
    std::string sixelAnswers;
    std::string found;  // the start of the report
  };
  const std::string xterm = "\x1bP>|XTerm(379)\x1b\\";
  const std::string kitty = "\x1bP>|kitty(0.26.5)\x1b\\\x1b_Gi=31;OK\x1b\\";
  // The first is a real xterm's: what the others may take beyond it is held to a few MB.
  const Case cases[] = {
      {"a real xterm", kXterm, kXtermSixel, "graphics sixel cell 8x17 most 2000x1500"},
      {"a sixel cell and limit of 100000", xterm + "\x1b[6;100000;100000t\x1b[?63;4c",
       "\x1b[?2;0;100000;100000S\x1b[?63;4c", "graphics sixel cell 204x655 most 2560x1920"},
      {"a kitty cell of 100000", kitty + "\x1b[6;100000;100000t\x1b[?62c", "",
       "graphics kitty cell 204x655 most 0x0"},
      {"a sixel limit of 1 x 1", xterm + "\x1b[6;17;8t\x1b[?63;4c", "\x1b[?2;0;1;1S\x1b[?63;4c",
       "graphics cells"},
      {"a sixel limit of 640 x 1", xterm + "\x1b[6;17;8t\x1b[?63;4c", "\x1b[?2;0;640;1S\x1b[?63;4c",
       "graphics cells"},
      {"a cell of 1 x 100000", kitty + "\x1b[6;100000;1t\x1b[?62c", "", "graphics cells"},
  };
  long realPeak = -1;
  for (const Case& c : cases) {
    PtySession s(kProbe, {"graphics"}, options());
    ASSERT_TRUE(s.outputContains(kDa1Query)) << c.what;
    s.send(c.answers);
    answerSixelQuery(s, c.sixelAnswers);
    ASSERT_TRUE(s.reportsContain("ready\n", std::chrono::seconds(10))) << c.what << s.output();
    EXPECT_EQ(lines(s.reports())[0].rfind(c.found, 0), 0u)
        << c.what << ": " << lines(s.reports())[0];
    s.readFor(std::chrono::milliseconds(200));
    const long peak = peakKilobytes(s.pid());
    if (realPeak < 0) realPeak = peak;
    EXPECT_LT(peak - realPeak, 32 * 1024) << c.what << ": " << peak << " kB at most";
    s.send("x");
    const std::optional<int> status = s.wait();
    ASSERT_TRUE(status.has_value()) << c.what;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << c.what << ": " << *status;
    EXPECT_TRUE(sameModes(s.modesNow(), s.startModes())) << c.what;
  }
}

// A paste flood while the answers are read: what is held is the key buffer's worth, never the
// flood.
TEST(TerminalDetection, InputDuringDetectionHeldToTheKeyBuffer) {
  // The peak memory without typing, then with a flood: the flood adds no more than a few MB.
  long peaks[2] = {0, 0};
  std::size_t sent = 0;
  for (const bool flood : {false, true}) {
    PtySession s(kProbe, {"graphics"}, options());
    ASSERT_TRUE(s.outputContains(kDa1Query));
    if (flood) sent = s.flood('a', std::chrono::milliseconds(200));
    s.send("\x1b[?62c");
    ASSERT_TRUE(s.reportsContain("ready\n", std::chrono::seconds(10)));
    s.readFor(std::chrono::milliseconds(200));
    peaks[flood] = peakKilobytes(s.pid());
    s.send("x");
    ASSERT_TRUE(s.wait(std::chrono::seconds(20)).has_value());
    EXPECT_TRUE(sameModes(s.modesNow(), s.startModes()));
  }
  ASSERT_GT(sent, 1u << 20) << "the flood was too small to tell";
  EXPECT_LT(peaks[1] - peaks[0], 16 * 1024) << sent << " bytes sent";
  std::printf("%zu bytes typed during detection: peak %ld kB, %ld kB without typing\n", sent,
              peaks[1], peaks[0]);
}

// Each terminal is sent only what it parses: the sixel limit only to one whose DA1 said sixel
// (kitty takes it for a sequence it cannot parse).
TEST(TerminalDetection, TheSixelLimitIsAskedOfSixelTerminalsOnly) {
  for (const bool sixel : {false, true}) {
    PtySession s(kProbe, {"graphics"}, options());
    ASSERT_TRUE(s.outputContains(kDa1Query));
    s.send(sixel ? kXterm : kKitty);
    if (sixel) answerSixelQuery(s, kXtermSixel);
    ASSERT_TRUE(s.reportsContain("ready\n", std::chrono::seconds(5)));
    EXPECT_EQ(s.output().find(kSixelQuery) != std::string::npos, sixel) << sixel;
    if (sixel) {
      // After the first DA1 only.
      EXPECT_GT(s.output().find(kSixelQuery), s.output().find(kDa1Query)) << sixel;
    }
    s.send("x");
    ASSERT_TRUE(s.wait().has_value());
  }
}

// What goes to tmux itself: the output without its passthrough strings (ESC P tmux; ... ESC \,
// every Esc inside doubled).
std::string outsidePassthrough(const std::string& out) {
  const std::string opener = "\x1bPtmux;";
  std::string kept;
  std::size_t at = 0;
  for (std::size_t start; (start = out.find(opener, at)) != std::string::npos;) {
    kept += out.substr(at, start - at);
    std::size_t i = start + opener.size();
    while (i + 1 < out.size() && !(out[i] == '\x1b' && out[i + 1] != '\x1b')) {
      i += out[i] == '\x1b' ? 2 : 1;
    }
    at = std::min(out.size(), i + 2);  // past ESC backslash
  }
  return kept + out.substr(std::min(at, out.size()));
}

// Inside tmux or screen nothing goes out that they would take for a title (an APC string) or
// pass on; tmux is asked, through its passthrough, what the terminal outside draws, and where
// that answers, the picture goes to it the same way.
TEST(TerminalDetection, InsideAMultiplexerNoTitleIsSent) {
  struct Case {
    const char* what;
    std::pair<std::string, std::string> variable;
    std::string answers;
    std::string found;
    bool passthrough;  // queries and the picture through tmux
  };
  const std::string tmux = "\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c";
  const Case cases[] = {
      {"tmux, its passthrough off",
       {"TMUX", "/tmp/tmux-1/default,1,0"},
       tmux,
       "graphics cells",
       false},
      {"tmux, kitty outside",
       {"TMUX", "/tmp/tmux-1/default,1,0"},
       tmux + kKitty,
       "graphics kitty",
       true},
      {"screen", {"STY", "1.pts-0.host"}, "\x1b[?1;2c", "graphics cells", false},
      {"TERM=screen-256color", {"TERM", "screen-256color"}, "\x1b[?1;2c", "graphics cells", false},
  };
  for (const Case& c : cases) {
    PtySession::Options o = options();
    o.environment.push_back(c.variable);
    PtySession s(kProbe, {"graphics"}, o);
    ASSERT_TRUE(s.outputContains(kDa1Query)) << c.what;
    s.send(c.answers);
    ASSERT_TRUE(s.reportsContain("ready\n", std::chrono::seconds(5))) << c.what;
    EXPECT_EQ(lines(s.reports())[0].rfind(c.found, 0), 0u)
        << c.what << ": " << lines(s.reports())[0];
    const std::size_t resized = s.output().size();
    s.resize(100, 30);
    ASSERT_TRUE(s.readUntil([&] {
      return s.output().find(kDa1Query, resized) != std::string::npos;
    })) << c.what;
    s.send(c.answers);
    s.readFor(std::chrono::milliseconds(400));
    s.send("x");
    ASSERT_TRUE(s.wait().has_value()) << c.what;
    const std::string out = outsidePassthrough(s.output());
    EXPECT_EQ(out.find("\x1b_"), std::string::npos) << c.what << ": an APC string";
    EXPECT_EQ(out.find("\x1b]"), std::string::npos) << c.what << ": an OSC string";
    EXPECT_EQ(out.find(kSixelQuery), std::string::npos) << c.what;
    const bool tmuxCase = c.variable.first == "TMUX";
    const std::string& all = s.output();
    EXPECT_EQ(all.find("\x1bPtmux;\x1b\x1b_Gi=31") != std::string::npos, tmuxCase) << c.what;
    EXPECT_EQ(all.find("\x1b\x1b_Ga=T") != std::string::npos, c.passthrough) << c.what;
    EXPECT_TRUE(sameModes(s.modesNow(), s.startModes())) << c.what;
  }
}

// Kitty's keyboard protocol where the terminal confirms it (and never inside a multiplexer): its
// flags pushed once, popped on every way out, pushed again after a stop.
TEST(TerminalDetection, KittysKeyboardFlagsPushedAndPoppedOnEveryWayOut) {
  const std::string push = "\x1b[>15u";
  const std::string pop = "\x1b[<u";
  const std::string confirmed = "\x1b[?0u" + kKitty;
  const auto popsAfterPush = [&](const std::string& out) {
    return out.rfind(pop) != std::string::npos && out.rfind(pop) > out.rfind(push) &&
           out.rfind(pop) < out.rfind(kMainScreen);
  };
  for (const bool host : {false, true}) {
    // Keys in its form, the terminal's repeat dropped for the PC's (or kept, TAVRO_REPEAT=host);
    // x ends it.
    PtySession::Options o = options();
    o.environment.push_back({"TAVRO_REPEAT", host ? "host" : ""});
    PtySession s(kProbe, {"graphics"}, o);
    ASSERT_TRUE(s.outputContains(kDa1Query));
    s.send(confirmed);
    ASSERT_TRUE(s.outputContains(push));
    ASSERT_TRUE(s.reportsContain("ready\n"));
    s.send("\x1b[112u\x1b[112;1:2u\x1b[112;1:3u\x1b[99;5u\x1b[99;5:3u");
    ASSERT_TRUE(s.reportsContain("3 0\n")) << host;
    EXPECT_EQ(keysReported(s), host ? (std::vector<std::string>{"112 0", "112 0", "3 0"})
                                    : (std::vector<std::string>{"112 0", "3 0"}));
    s.send("\x1b[120u");
    ASSERT_TRUE(s.wait().has_value());
    EXPECT_TRUE(popsAfterPush(s.output())) << host;
    EXPECT_EQ(count(s.output(), push), 1u) << host;
  }
  {
    // An ending signal.
    PtySession s(kProbe, {"graphics"}, options());
    ASSERT_TRUE(s.outputContains(kDa1Query));
    s.send(confirmed);
    ASSERT_TRUE(s.reportsContain("ready\n"));
    kill(s.pid(), SIGTERM);
    ASSERT_TRUE(s.wait().has_value());
    EXPECT_TRUE(popsAfterPush(s.output()));
  }
  {
    // A stop: popped while stopped, pushed again when continued.
    PtySession::Options o = options();
    o.jobControl = true;
    PtySession s(kProbe, {"graphics"}, o);
    ASSERT_TRUE(s.outputContains(kDa1Query));
    s.send(confirmed);
    ASSERT_TRUE(s.reportsContain("ready\n"));
    kill(s.pid(), SIGTSTP);
    ASSERT_TRUE(s.readUntil([&] { return processState(s.pid()) == 'T'; }));
    s.readFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(popsAfterPush(s.output()));
    const std::size_t continued = s.output().size();
    kill(s.pid(), SIGCONT);
    ASSERT_TRUE(
        s.readUntil([&] { return s.output().find(kDa1Query, continued) != std::string::npos; }));
    s.send(confirmed);
    ASSERT_TRUE(s.readUntil([&] { return s.output().find(push, continued) != std::string::npos; }));
    s.send("x");
    ASSERT_TRUE(s.wait().has_value());
    EXPECT_TRUE(popsAfterPush(s.output()));
  }
  {
    // Inside tmux: never pushed, tmux would not understand what comes back.
    PtySession::Options o = options();
    o.environment.push_back({"TMUX", "/tmp/tmux-1/default,1,0"});
    PtySession s(kProbe, {"graphics"}, o);
    ASSERT_TRUE(s.outputContains(kDa1Query));
    s.send("\x1b[?0u\x1b[?1;2c");
    ASSERT_TRUE(s.reportsContain("ready\n", std::chrono::seconds(5)));
    s.send("x");
    ASSERT_TRUE(s.wait().has_value());
    EXPECT_EQ(s.output().find(push), std::string::npos);
  }
}

}  // namespace
}  // namespace tavro
