// Drives the window backend with the program itself, for the window tests and benchmarks: paced
// by TAVRO_SPEED as tavro is, with every poll counted. Every 20 passes it reports on file
// descriptor 3 "passes N refreshes R shown S KIND keys K": the passes so far, the display's
// refresh moments, the pictures the window has shown in them, how it shows them (surface or
// renderer) and the key presses the program has taken, so that what it reports never mixes with
// what the program writes. The reader must keep reading: a full pipe stops the program.
//
//   window_probe fly             the window's own surface where it can be had
//   window_probe fly renderer    through an SDL renderer always
//   window_probe flight PASSES   a flight of its own keys (right, then down, then left), the
//                                same every run, that stops at poll PASSES; the window then
//                                keeps showing that picture, answering its events (resized, it
//                                draws it again), until the probe is ended
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "flight/program.h"
#include "platform/backend_start.h"
#include "platform/glyphs.h"
#include "platform/pacing.h"
#include "platform/window/window_platform.h"
#include "support/counting_platform.h"

using namespace tavro;

namespace {

using testing::CountingPlatform;
using testing::report;

// What the window has shown by the time of `passes` polls.
void reportWindow(const WindowPlatform& window, uint64_t passes, uint64_t keys) {
  report("passes " + std::to_string(passes) + " refreshes " +
         std::to_string(window.refreshMoments()) + " shown " +
         std::to_string(window.picturesShown()) + " " + window.presenterKind() + " keys " +
         std::to_string(keys));
}

// The key the fixed flight takes at poll `poll`, if any: right for a while (the helicopter
// turns and moves), then down, then left.
std::optional<KeyPress> flightKey(uint64_t poll) {
  if (poll < 200 || poll % 40 != 0) return std::nullopt;
  if (poll < 1200) return KeyPress{'p', 0};
  if (poll < 1600) return KeyPress{'a', 0};
  if (poll < 2400) return KeyPress{'o', 0};
  return std::nullopt;
}

// Flies the fixed flight over `inner` and stops it at poll `stop`: from then on only the host is
// polled, so that the picture stays as it was and the window keeps answering.
class FixedFlight final : public testing::ForwardingPlatform {
 public:
  // `idle` is called every kPassesPerReport polls after the stop.
  FixedFlight(Platform& inner, uint64_t stop, std::function<void()> idle)
      : ForwardingPlatform(inner), stop_(stop), idle_(std::move(idle)) {}
  std::optional<KeyPress> polled() override {
    // Ahead of the poll itself, so that the last report counts the stop's poll too.
    if (++polls_ == stop_) {
      for (uint64_t idle = 1;; ++idle) {
        inner().takeKey();
        if (idle % testing::kPassesPerReport == 0) idle_();
      }
    }
    const std::optional<KeyPress> key = inner().takeKey();
    if (key && (key->character == 'x' || key->character == 'X')) return key;
    return flightKey(polls_);
  }

 private:
  uint64_t stop_;
  std::function<void()> idle_;
  uint64_t polls_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // Reports go nowhere when descriptor 3 is not open at the start (the window alone is then what
  // is looked at); later the number may be the X connection's.
  const bool reporting = fcntl(3, F_GETFD) != -1;
  if (argc < 2) return 2;
  const bool fly = std::strcmp(argv[1], "fly") == 0;
  const bool flight = std::strcmp(argv[1], "flight") == 0 && argc == 3;
  if (!fly && !flight) return 2;
  const bool renderer = fly && argc == 3 && std::strcmp(argv[2], "renderer") == 0;
  const uint64_t stop = flight ? std::strtoull(argv[2], nullptr, 10) : 0;
  const PaceSettingChoice pace = parsePaceSetting(std::getenv("TAVRO_SPEED"));
  if (!pace.setting) return 2;
  static const GlyphSet glyphs = loadPcGlyphs();
  try {
    static WindowPlatform window(glyphs, WindowPlatform::Options{*pace.setting, renderer});
    // Stopped, it reports the stop's poll with the refreshes and pictures that go on.
    static const CountingPlatform* countedOne = nullptr;
    static FixedFlight fixed(window, stop, [reporting, stop] {
      if (reporting) reportWindow(window, stop, countedOne->keysTaken());
    });
    static CountingPlatform counted(flight ? static_cast<Platform&>(fixed) : window,
                                    [reporting](uint64_t passes) {
                                      if (reporting) {
                                        reportWindow(window, passes, counted.keysTaken());
                                      }
                                    });
    countedOne = &counted;
    runProgram(counted);
  } catch (const PlatformStartError& e) {
    std::fprintf(stderr, "window_probe: %s\n", e.what.c_str());
    return 1;
  }
}
