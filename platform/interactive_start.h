// The interactive backends that this program was built with, and the one way to start one. This
// is the only place that knows which backends were built.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/glyph.h"
#include "platform/display_choice.h"
#include "platform/key_repeat.h"
#include "platform/live_recording.h"
#include "platform/pacing.h"
#include "platform/platform.h"
#include "platform/replay_script.h"

namespace tavro {

struct BuiltDisplays {
  bool window = false;    // SDL2
  bool terminal = false;  // ncursesw
};
BuiltDisplays builtDisplays();

// Starts the first of `candidates` that starts. When none does: nothing, and `problems` says on
// one line why each could not ("no window: ...; no terminal: ...").
// `recording`, when not null, records the run (TAVRO_RECORD).
std::unique_ptr<Platform> startInteractivePlatform(const std::vector<DisplayKind>& candidates,
                                                   const GlyphSet& glyphs, const PaceSetting& pace,
                                                   std::string& problems,
                                                   LiveRecording* recording = nullptr);

// The browser build's one display (built where TAVRO_HAVE_BROWSER): the page's address query
// (with its '?'), a line under the picture, and the backend on the page's canvas, played by hand
// at `pace` or replaying `replay`, unpaced; a replay ends by throwing ReplayStopped.
std::string browserPageQuery();
void sayOnBrowserPage(const std::string& line);
std::unique_ptr<Platform> startBrowserPlatform(const GlyphSet& glyphs, const PaceSetting& pace,
                                               std::optional<ReplayScript> replay,
                                               RepeatSetting repeat = RepeatSetting::pc);

}  // namespace tavro
