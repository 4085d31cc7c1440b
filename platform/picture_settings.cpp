#include "platform/picture_settings.h"

#include <cstring>

namespace tavro {

PictureScaleChoice parsePictureScale(const char* value, const char* name) {
  if (value == nullptr || *value == '\0' || std::strcmp(value, "fit") == 0) {
    return {PictureScale::fit, {}};
  }
  if (std::strcmp(value, "integer") == 0) return {PictureScale::integer, {}};
  return {std::nullopt, std::string(name) + "=" + value +
                            ": use fit (the 4:3 picture as large as fits, the default) or integer "
                            "(every pixel a whole number of device pixels)"};
}

PictureLookChoice parsePictureLook(const char* value, const char* name) {
  if (value == nullptr || *value == '\0' || std::strcmp(value, "plain") == 0) {
    return {PictureLook::plain, {}};
  }
  if (std::strcmp(value, "crt") == 0) return {PictureLook::crt, {}};
  return {std::nullopt, std::string(name) + "=" + value +
                            ": use plain (the default) or crt (scan lines and a soft beam)"};
}

WindowPutChoice parseWindowPut(const char* value) {
  if (value == nullptr || *value == '\0' || std::strcmp(value, "shm") == 0) {
    return {WindowPut::shm, {}};
  }
  if (std::strcmp(value, "sdl") == 0) return {WindowPut::sdl, {}};
  return {std::nullopt, std::string(kWindowPutSettingName) + "=" + value +
                            ": use shm (X11 shared memory where the server has it, the default) or "
                            "sdl (SDL's window surface)"};
}

}  // namespace tavro
