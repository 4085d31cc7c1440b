// Detection in a pseudo-terminal that answers the query burst as a terminal would (or does not):
// each protocol confirmed, none, DA1 missing within the timeout, garbage answers; keys typed
// during detection kept; a protocol never sent unless confirmed or forced; detection again on
// resize.
#include <gtest/gtest.h>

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
    "\x1bP>|XTerm(379)\x1b\\\x1b[6;17;8t\x1b[4;425;640t\x1b[?2;0;2000;1500S"
    "\x1b[?63;1;2;4;6;9;15;16;22;28c";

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
};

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
     {}},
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
     {"112 0", "113 0"}},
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

}  // namespace
}  // namespace tavro
