// The sixteen colours of the PC in a terminal, without touching the user's palette: the nearest
// entries of the 256-colour palette's fixed part, or the terminal's own 16 or 8 colours.
#pragma once

#include <array>
#include <cstdint>

namespace tavro {

// The entry of the 256-colour palette's fixed part (the 6 x 6 x 6 cube, 16 to 231, and the grey
// ramp, 232 to 255) nearest to `rgb` (0xRRGGBB). Entries 0 to 15 are left out: terminals let
// the user choose them.
int nearestPaletteEntry(uint32_t rgb);

// The first number of colours that a direct-colour terminal (xterm-direct, tmux-direct, terminfo's
// RGB) reports: its colour numbers are 0xRRGGBB.
inline constexpr int kDirectColours = 1 << 24;

// The terminal colour number that shows colour `colour` (0..15), whose RGB is `rgb`, in a
// terminal with `colours` colours (ncurses' COLORS): the RGB itself in a direct-colour terminal,
// the nearest fixed entry with 256 or more, the ANSI colour with 16 (8: the dark one for a
// bright one); -1 with fewer than 8.
int terminalColour(uint8_t colour, uint32_t rgb, int colours);

// Whether a colour (0xRRGGBB) is light, for a terminal without colours.
bool isLightColour(uint32_t rgb);

}  // namespace tavro
