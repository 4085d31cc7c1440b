// The program's entry in the browser. The page's address says what to run: nothing, or
// speed=N|max (and repeat=pc|host: whose repeat a held key follows), for the program played by
// hand at that pace; keys=...&passes=N for a shared
// flight (tools/flight_link.h), played at that pace to poll N, where the person flies on from
// there or flies again. An address that cannot be followed gets one line on the page, and
// nothing runs. "Fly again" starts the program anew, played by hand, without reloading the page.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "flight/program.h"
#include "platform/baked_glyphs.h"
#include "platform/browser/browser_page.h"
#include "platform/browser/browser_platform.h"
#include "tools/flight_gif.h"
#include "tools/flight_link.h"

namespace {

// Save GIF: the flight replayed headless into the page's own file system, then read back.
std::vector<uint8_t> flightGif(std::span<const tavro::ReplayKey> keys, uint64_t passes,
                               uint32_t passesPerSecond) {
  const char* file = "/tmp/flight.gif";
  if (tavro::recordFlightGif(tavro::bakedPcGlyphs(), keys, passes, passesPerSecond, file)) {
    return {};
  }
  // The page's file system knows no umask: the file comes out with no permissions at all.
  ::chmod(file, 0600);
  std::vector<uint8_t> bytes;
  if (std::FILE* in = std::fopen(file, "rb")) {
    uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::fclose(in);
  }
  std::remove(file);
  return bytes;
}

}  // namespace

int main() {
  using namespace tavro;
  const PageAddress address = readPageAddress(page::query());
  if (!address.problem.empty()) {
    page::say("This address cannot be run: " + address.problem + ".");
    return 0;
  }
  std::optional<ReplayScript> replay = address.replay;
  PaceSetting pace = address.pace;
  while (true) {
    try {
      const std::unique_ptr<Platform> platform = std::make_unique<BrowserPlatform>(
          bakedPcGlyphs(), BrowserPlatform::Options{pace, std::move(replay), writeFlightLink,
                                                    flightGif, address.repeat});
      runProgram(*platform);  // ends inside the platform, which exits or runs again
    } catch (const RunAgain&) {
      // Flown by hand from the start; a shared flight replayed unpaced gives way to a person's
      // pace.
      replay.reset();
      if (!pace.passesPerSecond) pace = PaceSetting{};
    }
  }
}
