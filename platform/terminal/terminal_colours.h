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

// The terminal colour number that shows each of the sixteen colours, for a terminal with
// `colours` colours (ncurses' COLORS): the colours themselves in a direct-colour terminal, the
// nearest fixed entries with 256 or more, the ANSI colours with 16 (8: the dark ones for the
// bright). Empty (all -1) with fewer than 8.
std::array<int, 16> terminalColours(int colours);

// Whether a colour is light, for a terminal without colours.
bool isLightColour(uint8_t colour);

}  // namespace tavro
