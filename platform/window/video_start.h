// Starting SDL's video quietly, and saying in one line what was tried when no display answers.
// SDL is asked for the display the variables name (X11 for DISPLAY, Wayland for WAYLAND_DISPLAY),
// or for its own choice when SDL_VIDEODRIVER names one or neither variable is set. SDL's log and
// the Wayland library's are kept off the terminal: the one line is the program's own.
#pragma once

#include <string>
#include <vector>

namespace tavro {

struct VideoTry {
  std::string driver;  // SDL's name for it; empty: SDL's own choice
  std::string what;    // the display as the user named it, for the one line
};

// The displays to try, in order (X11 first, as SDL itself prefers). Null or empty values are
// unset.
std::vector<VideoTry> videoTries(const char* display, const char* waylandDisplay,
                                 const char* askedDriver);

// Starts SDL's video with the first of `tries` that reaches a display a person can see; throws
// PlatformStartError with one line naming every display tried when none does.
void startVideo(const std::vector<VideoTry>& tries, const char* askedDriver);

// Keeps SDL's log and the Wayland client library's log off the terminal.
void quietVideoLogs();

}  // namespace tavro
