// Which displays the window tries: the part of opening it that needs no display.
#include "platform/window/video_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro {
namespace {

// Feeds videoTries the values of DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER as plain arguments,
// so the process's own environment plays no part, and compares the drivers it lists, in order,
// with the description that goes with each.
TEST(VideoTries, TheDisplaysTheVariablesNameElseSdlsOwnSearch) {
  struct Case {
    const char* display;
    const char* wayland;
    const char* asked;
    std::vector<std::string> drivers;
    std::vector<std::string> whats;
  };
  const Case cases[] = {
      {":1", nullptr, nullptr, {"x11"}, {"the X display DISPLAY=:1"}},
      {nullptr,
       "wayland-0",
       nullptr,
       {"wayland"},
       {"the Wayland display WAYLAND_DISPLAY=wayland-0"}},
      {":1",
       "wayland-0",
       "",
       {"x11", "wayland"},
       {"the X display DISPLAY=:1", "the Wayland display WAYLAND_DISPLAY=wayland-0"}},
      {"", "", nullptr, {""}, {"SDL's own search (neither DISPLAY nor WAYLAND_DISPLAY is set)"}},
      {":1", "wayland-0", "kmsdrm", {""}, {"SDL_VIDEODRIVER=kmsdrm"}},
  };
  for (const Case& c : cases) {
    const std::vector<VideoTry> tries = videoTries(c.display, c.wayland, c.asked);
    // Split into two lists of strings, the tries need no comparison or printing of their own; a
    // missing, extra or swapped try still fails, as vectors compare by length and position.
    std::vector<std::string> drivers;
    std::vector<std::string> whats;
    for (const VideoTry& t : tries) {
      drivers.push_back(t.driver);
      whats.push_back(t.what);
    }
    EXPECT_EQ(drivers, c.drivers);
    EXPECT_EQ(whats, c.whats);
  }
}

}  // namespace
}  // namespace tavro
