// tavro-screen's plotLine and drawMacro lines reach the screen layer and report its errors.
#include <gtest/gtest.h>

#include <sstream>

#include "support/test_support.h"
#include "tools/screen_script.h"

namespace tavro {
namespace {

TEST(ScreenScriptDrawing, LinesAndMacrosRunEndToEnd) {
  const std::string script =
      "setScreenMode 1\n"
      "plotLine 300 100 340 110 2\n"
      "plotLine 0 5 9 5 3 0xAAAA\n"
      "plotLine -20 50 -5 60 1\n"
      "drawMacro \"ta-24gr2g2r4f\"\n"
      "state\n"
      "drawMacro \"u5\\x0dr5\"\n"
      "state\n";
  const auto parsed = parseScreenScript(script);
  ASSERT_TRUE(std::holds_alternative<std::vector<ScreenCommand>>(parsed));
  testing::HeadlessScreen h;
  ScreenScriptRunner runner(h.screen);
  std::ostringstream out;
  ASSERT_EQ(runner.run(std::get<std::vector<ScreenCommand>>(parsed), out), std::nullopt);

  std::istringstream lines(out.str());
  std::string first, error, second;
  std::getline(lines, first);
  std::getline(lines, error);
  std::getline(lines, second);
  EXPECT_NE(first.find("lastPoint=162,105 "), std::string::npos) << first;
  EXPECT_NE(first.find("angle=-24 angleBits=bed67750 "), std::string::npos) << first;
  EXPECT_EQ(error, "error 5");  // the carriage return, after U5 was drawn
  EXPECT_NE(second.find("lastPoint=164,100 "), std::string::npos) << second;

  const DisplaySurface& s = h.screen.surface();
  EXPECT_EQ(pixelAt(s, 319, 105), 2);  // the clipped line's cut point
  EXPECT_EQ(pixelAt(s, 318, 105), 2);
  EXPECT_EQ(pixelAt(s, 0, 5), 3);  // the styled line
  EXPECT_EQ(pixelAt(s, 1, 5), 0);
  EXPECT_EQ(pixelAt(s, 164, 100), 3);  // the end of U5, turned by the -24 still in force
}

}  // namespace
}  // namespace tavro
