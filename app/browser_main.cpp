// The program's entry in the browser. The page's address says what to run: nothing, or
// speed=N|max (and repeat=pc|host: whose repeat a held key follows), for the program played by
// hand at that pace; keys=...&passes=N for a replay of a
// key script that stops inside poll N (tools/flight_link.h). An address that cannot be followed
// gets one line on the page, and nothing runs.
#include <memory>

#include "flight/program.h"
#include "platform/baked_glyphs.h"
#include "platform/browser/browser_page.h"
#include "platform/browser/browser_platform.h"
#include "tools/flight_link.h"

int main() {
  using namespace tavro;
  const PageAddress address = readPageAddress(page::query());
  if (!address.problem.empty()) {
    page::say("This address cannot be run: " + address.problem + ".");
    return 0;
  }
  try {
    const std::unique_ptr<Platform> platform = std::make_unique<BrowserPlatform>(
        bakedPcGlyphs(), BrowserPlatform::Options{address.pace, address.replay, address.repeat});
    runProgram(*platform);  // ends inside the platform, which exits
  } catch (const ReplayStopped&) {
    // The page shows where the replay stopped.
  }
  return 0;
}
