// The program's displays, one row each (app/displays.cpp): the name that --display=, --NAME and
// TAVRO_DISPLAY take, what --help and the README say of it, whether this tavro has it, whether
// it can be reached from here, and how it starts.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/display_choice.h"
#include "pc/glyph.h"
#include "platform/keys_out.h"
#include "platform/live_recording.h"
#include "platform/pacing.h"
#include "platform/platform.h"

namespace tavro {

struct DisplayOpening {
  const GlyphSet& glyphs;
  const PaceSetting& pace;
  LiveRecording* recording;  // null: no recording
  KeysOut* keys = nullptr;   // TAVRO_KEYS_OUT; null: none
};

struct Display {
  const char* name;
  const char* shows;        // "in a window": how --help and the README describe it
  const char* builtWith;    // the library it is built with
  Reach (*reachable)();     // as the surroundings tell, before it starts
  const char* unreachable;  // why it is not reachable, when reachable() says so
  // Null where this tavro was built without it; throws PlatformStartError when it cannot start.
  std::unique_ptr<Platform> (*start)(const DisplayOpening&);
};

std::span<const Display> displays();

// The rows as the choice sees them, with their reach now.
std::vector<DisplayOption> displayOptions();

// Starts the first of `candidates` (indices into displays()) that starts. When none does:
// nothing, and `problems` says on one line why each could not ("no window: ...; no terminal:
// ...").
std::unique_ptr<Platform> startFirstDisplay(const std::vector<size_t>& candidates,
                                            const DisplayOpening& start, std::string& problems);

}  // namespace tavro
