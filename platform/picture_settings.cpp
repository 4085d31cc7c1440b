/*
 * Turns the text of three settings into choices, each through chooseWord with two words and their
 * values, the default pair first.
 */
#include "platform/picture_settings.h"

#include "platform/word_setting.h"

namespace tavro {

PictureScaleChoice parsePictureScale(const char* value, const char* name) {
  // The help text spells out the words and the default again, so a change to either must be made
  // in both places.
  return chooseWord<PictureScaleChoice>(
      value, name, "fit", PictureScale::fit, "integer", PictureScale::integer,
      ": use fit (the 4:3 picture as large as fits, the default) or integer (every pixel a whole "
      "number of device pixels)");
}

PictureLookChoice parsePictureLook(const char* value, const char* name) {
  return chooseWord<PictureLookChoice>(
      value, name, "plain", PictureLook::plain, "crt", PictureLook::crt,
      ": use plain (the default) or crt (scan lines and a soft beam)");
}

WindowPutChoice parseWindowPut(const char* value) {
  // The name is fixed here, where the two parsers above let their caller choose it.
  return chooseWord<WindowPutChoice>(
      value, kWindowPutSettingName, "shm", WindowPut::shm, "sdl", WindowPut::sdl,
      ": use shm (X11 shared memory where the server has it, the default) or sdl (SDL's window "
      "surface)");
}

}  // namespace tavro
