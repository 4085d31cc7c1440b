// What the drawing fuzz targets check after every call: nothing outside the picture touched, only
// the fields a drawing may change changed, no arithmetic fault left behind, no foreign error
// number.
#pragma once

#include <cstdint>

#include "screen/display_surface.h"
#include "screen/screen.h"

namespace tavro::fuzz {

// Which fields besides the picture the operation may change.
enum class Allowed { pixelsOnly, macroState };

// Aborts (so that the fuzzer reports the input) unless `after` equals `before` outside the
// picture and the allowed fields, and the allowed fields hold values they can hold.
void checkSurface(const DisplaySurface& before, const DisplaySurface& after, Allowed allowed);

// Aborts when an invalid-operation, division-by-zero or overflow flag is raised.
void checkNoArithmeticFault();

// Aborts unless `number` is one of the system's error numbers (5, 6, 11, 201).
void checkErrorNumber(int number);

[[noreturn]] void fail(const char* what);

// One screen for the whole fuzzing run, on a headless platform without glyphs (nothing of the
// drawing targets prints text), switched to the four-colour mode at first use.
Screen& fourColourScreen();

}  // namespace tavro::fuzz
