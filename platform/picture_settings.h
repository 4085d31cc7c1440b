// How the window and the page lay out and draw the picture: TAVRO_SCALE (the page's scale=) and
// TAVRO_LOOK (look=). The recordings and picture files are never touched by either.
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

struct PictureScaleChoice {
  std::optional<PictureScale> setting;
  std::string problem;  // one line, when `setting` is empty
};
struct PictureLookChoice {
  std::optional<PictureLook> setting;
  std::string problem;
};

// Absent or empty for the default (fit, plain); `name` heads the problem ("TAVRO_SCALE").
PictureScaleChoice parsePictureScale(const char* value, const char* name = kScaleSettingName);
PictureLookChoice parsePictureLook(const char* value, const char* name = kLookSettingName);

}  // namespace tavro
