// How the window and the page lay out and draw the picture: TAVRO_SCALE (the page's scale=) and
// TAVRO_LOOK (look=); and how the window puts it on an X11 display, TAVRO_WINDOW_PUT. The
// recordings and picture files are never touched by either.
#pragma once

#include <optional>
#include <string>

namespace tavro {

// fit: the picture at the PC's 4:3 shape, as large as fits. integer: every source pixel a whole
// number of device pixels across and down.
enum class PictureScale { fit, integer };
// plain: the pixels as they are. crt: the monitor's look, scan lines and a soft beam.
enum class PictureLook { plain, crt };

inline constexpr const char* kScaleSettingName = "TAVRO_SCALE";
inline constexpr const char* kLookSettingName = "TAVRO_LOOK";
inline constexpr const char* kWindowPutSettingName = "TAVRO_WINDOW_PUT";

// shm: from X11 shared memory by the program's own hand where the X server has it, never
// waiting for the server; sdl: through SDL's window surface, which waits for the server after
// every picture (to compare, or where a server's shared memory misbehaves).
enum class WindowPut { shm, sdl };

struct PictureScaleChoice {
  std::optional<PictureScale> setting;
  std::string problem;  // one line, when `setting` is empty
};
struct PictureLookChoice {
  std::optional<PictureLook> setting;
  std::string problem;
};
struct WindowPutChoice {
  std::optional<WindowPut> setting;
  std::string problem;
};

// Absent or empty for the default (fit, plain); `name` heads the problem ("TAVRO_SCALE").
PictureScaleChoice parsePictureScale(const char* value, const char* name = kScaleSettingName);
PictureLookChoice parsePictureLook(const char* value, const char* name = kLookSettingName);
// Absent or empty: shm.
WindowPutChoice parseWindowPut(const char* value);

}  // namespace tavro
