// Drives the window backend with the program itself, for the window tests and benchmarks: paced
// by TAVRO_SPEED as tavro is, with every poll counted. Every 20 passes it reports on file
// descriptor 3 "passes N refreshes R shown S KIND": the passes so far, the display's refresh
// moments, the pictures the window has shown in them and how it shows them (surface or
// renderer), so that what it reports never mixes with what the program writes. The reader must
// keep reading: a full pipe stops the program.
//
//   window_probe fly             the window's own surface where it can be had
//   window_probe fly renderer    through an SDL renderer always
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flight/program.h"
#include "platform/display_choice.h"
#include "platform/glyphs.h"
#include "platform/pacing.h"
#include "platform/window/window_platform.h"

using namespace tavro;

namespace {

void report(const std::string& line) {
  const std::string text = line + "\n";
  if (write(3, text.data(), text.size()) < 0) std::_Exit(3);
}

// Often enough to time the pace closely, seldom enough to cost nothing.
constexpr uint64_t kPassesPerReport = 20;

// The backend as the program sees it, with every poll counted.
class CountingPlatform final : public Platform {
 public:
  CountingPlatform(WindowPlatform& inner, bool reporting) : inner_(inner), reporting_(reporting) {}
  DisplayStart displayStart() override { return inner_.displayStart(); }
  void attach(const VideoState& surface) override { inner_.attach(surface); }
  void switchMode(uint8_t adapterMode) override { inner_.switchMode(adapterMode); }
  void surfaceWritten(std::size_t bytes) override { inner_.surfaceWritten(bytes); }
  void writeText(std::string_view text) override { inner_.writeText(text); }
  const GlyphSet& glyphs() override { return inner_.glyphs(); }
  std::optional<KeyPress> takeKey() override {
    if (++passes_ % kPassesPerReport == 0 && reporting_) {
      report("passes " + std::to_string(passes_) + " refreshes " +
             std::to_string(inner_.refreshMoments()) + " shown " +
             std::to_string(inner_.picturesShown()) + " " + inner_.presenterKind());
    }
    return inner_.takeKey();
  }
  [[noreturn]] void exit(int status, EndReason reason) override {
    inner_.exit(status, reason);
    std::abort();  // not reached: the backend's exit ends the process
  }

 private:
  WindowPlatform& inner_;
  bool reporting_;
  uint64_t passes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // Reports go nowhere when descriptor 3 is not open at the start (the window alone is then what
  // is looked at); later the number may be the X connection's.
  const bool reporting = fcntl(3, F_GETFD) != -1;
  if (argc < 2 || std::strcmp(argv[1], "fly") != 0) return 2;
  const bool renderer = argc == 3 && std::strcmp(argv[2], "renderer") == 0;
  const PaceSettingChoice pace = parsePaceSetting(std::getenv("TAVRO_SPEED"));
  if (!pace.setting) return 2;
  static const GlyphSet glyphs = loadPcGlyphs();
  try {
    static WindowPlatform window(glyphs, WindowPlatform::Options{*pace.setting, renderer});
    static CountingPlatform counted(window, reporting);
    runProgram(counted);
  } catch (const PlatformStartError& e) {
    std::fprintf(stderr, "window_probe: %s\n", e.what.c_str());
    return 1;
  }
}
