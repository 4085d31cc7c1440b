// The program's entry in the browser. The page's address says what to run: nothing, or
// speed=N|max, for the program played by hand at that pace; keys=...&passes=N for a replay of a
// key script that stops inside poll N (tools/flight_link.h). An address that cannot be followed
// gets one line on the page, and nothing runs.
#include <utility>

#include "flight/program.h"
#include "platform/baked_glyphs.h"
#include "platform/browser/browser_page.h"
#include "platform/browser/browser_platform.h"
#include "tools/flight_link.h"

int main() {
  using namespace tavro;
  PageAddress address = readPageAddress(page::query());
  if (!address.problem.empty()) {
    page::say("This address cannot be run: " + address.problem + ".");
    return 0;
  }
  BrowserPlatform::Options options;
  options.pace = address.pace;
  if (address.replay) {
    BrowserPlatform::Replay replay;
    replay.passes = address.replay->passes;
    for (const TimedKey& k : address.replay->keys) replay.keys.push_back({k.pass, k.key});
    options.replay = std::move(replay);
  }
  try {
    BrowserPlatform platform(bakedPcGlyphs(), std::move(options));
    runProgram(platform);
  } catch (const BrowserEnd&) {
    // The page shows how the run ended.
  }
  return 0;
}
