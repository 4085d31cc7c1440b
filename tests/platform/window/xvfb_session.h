// An X server of the test's own (Xvfb, no window manager) and the programs a test runs on it:
// their window found by process, read back pixel for pixel with xwd, driven with xdotool.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/processes.h"
#include "support/xvfb.h"
#include "tools/tool_runner.h"

namespace tavro::testing {

// Under LeakSanitizer the program's own leaks still fail it; the system libraries' (SDL's D-Bus)
// are theirs: every program a window test starts gets this.
inline const std::pair<std::string, std::optional<std::string>> kSystemLeaks = {
    "LSAN_OPTIONS",
    "suppressions=" TAVRO_SOURCE_DIR "/tests/support/system-leaks.supp:print_suppressions=0"};

using namespace std::chrono_literals;

// The pixels of a window, 0xRRGGBB row by row.
struct Readback {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const {
    return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)];
  }
};

// Reads an X window dump (xwd's format) of 24 or 32 bits a pixel; empty on anything else.
inline Readback parseXwd(const std::string& bytes) {
  const auto card = [&](std::size_t field) -> uint32_t {
    const std::size_t at = field * 4;
    if (at + 4 > bytes.size()) return 0;
    const auto b = [&](std::size_t i) {
      return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i]));
    };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);  // the header is big-endian
  };
  const uint32_t headerSize = card(0), format = card(2), width = card(4), height = card(5),
                 byteOrder = card(7), bitsPerPixel = card(11), bytesPerLine = card(12),
                 redMask = card(14), greenMask = card(15), blueMask = card(16), colours = card(19);
  constexpr uint32_t kZPixmap = 2;
  if (format != kZPixmap || bitsPerPixel != 32 || width == 0 || height == 0) return {};
  const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
  if (start + static_cast<std::size_t>(bytesPerLine) * height > bytes.size()) return {};
  const auto channel = [](uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0u;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    return (pixel & mask) >> shift;
  };
  Readback r{static_cast<int>(width), static_cast<int>(height), {}};
  r.rgb.reserve(static_cast<std::size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const std::size_t at = start + static_cast<std::size_t>(y) * bytesPerLine + x * 4;
      uint32_t pixel = 0;
      for (int i = 0; i < 4; ++i) {
        const uint32_t b = static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
        pixel |= byteOrder == 0 ? b << (8 * i) : b << (8 * (3 - i));  // 0: least significant first
      }
      r.rgb.push_back(channel(pixel, redMask) << 16 | channel(pixel, greenMask) << 8 |
                      channel(pixel, blueMask));
    }
  }
  return r;
}

// The test's own Xvfb (support/xvfb.h) and what a window test does on it.
class XvfbSession {
 public:
  // `extra`: more of the server's options (-extension MIT-SHM: a server without shared memory).
  explicit XvfbSession(const std::vector<std::string>& extra = {}) : server_(dir_, extra) {
    display_ = server_.display();
  }

  bool started() const { return !display_.empty(); }
  const std::string& display() const { return display_; }
  const TempDir& dir() const { return dir_; }

  // A shell command with DISPLAY set to this server; its standard output.
  std::string run(const std::string& command) const {
    const std::string full = "DISPLAY=" + display_ + " " + command + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(full.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
      pclose(p);
    }
    return out;
  }

  // The first shown window of process `pid`, waiting for it up to 20 seconds; empty if none.
  std::string windowOf(pid_t pid) const {
    std::string window;
    waitFor(
        [&] {
          const std::string id = run("xdotool search --onlyvisible --pid " + std::to_string(pid));
          const std::size_t end = id.find('\n');
          if (end == std::string::npos || end == 0) return false;
          window = id.substr(0, end);
          return true;
        },
        kFaultLimit, 50ms);
    return window;
  }

  Readback readBack(const std::string& window) const {
    const std::string file = dir_.file("window.xwd");
    std::remove(file.c_str());  // a window that is gone leaves no file
    run("xwd -silent -id " + window + " -out " + file);
    return parseXwd(readFile(file));
  }

 private:
  TempDir dir_;
  Xvfb server_;
  std::string display_;
};

}  // namespace tavro::testing
