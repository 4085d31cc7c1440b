/*
 * Runs the whole program on a platform: it joins the macro texts, draws and captures the four
 * frames, shows the title and enters the flight loop, all inside one error guard. Each screen step
 * is given its place number through `at` first, so that an error can be reported with the place it
 * came from.
 */
#include "flight/program.h"

#include <cfenv>

#include "flight/places.h"

namespace tavro {

MacroTexts buildMacroTexts() {
  MacroTexts m;
  m.levelMacroA = std::string(kLevelMacroA);
  m.levelMacroB = m.levelMacroA + std::string(kRotorSuffix);
  m.tiltedMacroA = std::string(kTiltPrefix) + m.levelMacroA;
  m.tiltedMacroB = std::string(kTiltPrefix) + m.levelMacroB;
  return m;
}

namespace {

// One frame: a clear, the drawing from the centre, and the capture of the box around it.
void buildFrame(Screen& screen, const std::string& macro, const CaptureBox& box,
                FrameStorage& frame, int clearPlace) {
  const int drawPlace = clearPlace + 1;
  const int capturePlace = clearPlace + 2;
  // The boxes overlap, so without this clear the capture would take in what the previous frame
  // drew.
  screen.at(clearPlace).clearScreen();
  screen.at(drawPlace).drawMacro(macro);
  // A floating-point fault only raises a flag; looked for after the capture alone, one from the
  // drawing would be reported at the wrong place.
  checkPendingFault(drawPlace);
  screen.at(capturePlace).captureBlock(box.x1, box.y1, box.x2, box.y2, 0, frame);
  checkPendingFault(capturePlace);
}

}  // namespace

void buildFramesAndTitle(Screen& screen, const MacroTexts& macros, FrameSet& frames) {
  screen.at(place::kHideKeyLine).hideKeyLine();
  screen.at(place::kSetScreenMode).setScreenMode(ModeArgs::leading(1));
  buildFrame(screen, macros.levelMacroA, kLevelBox, frames.levelFrameA, place::kClearForLevelA);
  buildFrame(screen, macros.levelMacroB, kLevelBox, frames.levelFrameB, place::kClearForLevelB);
  buildFrame(screen, macros.tiltedMacroA, kTiltedBox, frames.tiltedFrameA, place::kClearForTiltedA);
  buildFrame(screen, macros.tiltedMacroB, kTiltedBox, frames.tiltedFrameB, place::kClearForTiltedB);
  screen.at(place::kClearForTitle).clearScreen();
  screen.at(place::kSetTitleColours).setColors(ColourArgs::leading(4, 0));
  // Two places a line: the third line prints at 21 and ends at 22.
  int linePlace = place::kPrintTitle;
  for (std::string_view line : kTitleLines) {
    screen.at(linePlace).printText(line);
    screen.at(linePlace + 1).endLine();
    linePlace += 2;
  }
}

void runWithErrorReport(Screen& screen, const std::function<void()>& body) {
  try {
    body();
  } catch (const Error& e) {
    screen.giveBackDisplay();
    screen.platform().writeText(errorReportText(e));
    screen.platform().exit(0, EndReason::errorReport);
  }
  // The body is the program, which never returns; should it, the program ends as on x.
  screen.endProgram();
}

void runProgram(Platform& platform) {
  // A flag left raised by earlier code would otherwise pass for a fault of the first frame's
  // drawing.
  std::feclearexcept(fault::kAllFlags);
  Screen screen(platform);
  runWithErrorReport(screen, [&] {
    const MacroTexts macros = buildMacroTexts();
    FrameSet frames;
    buildFramesAndTitle(screen, macros, frames);
    flightLoop(screen, frames.frames());
  });
}

}  // namespace tavro
