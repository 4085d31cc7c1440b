// The interactive backends that this program was built with, and the one way to start one. This
// is the only place that knows which backends were built.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include "pc/glyph.h"
#include "platform/display_choice.h"
#include "platform/keys_out.h"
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
// `recording`, when not null, records the run (TAVRO_RECORD); `keys` writes its keys
// (TAVRO_KEYS_OUT).
std::unique_ptr<Platform> startInteractivePlatform(const std::vector<DisplayKind>& candidates,
                                                   const GlyphSet& glyphs, const PaceSetting& pace,
                                                   std::string& problems,
                                                   LiveRecording* recording = nullptr,
                                                   KeysOut* keys = nullptr);

// The browser build's one display (built where TAVRO_HAVE_BROWSER): the page's address query
// (with its '?'), a line under the picture, and the backend on the page's canvas, played by hand
// at `pace` or playing the shared flight `replay` at that pace; `linkOf` writes the query that
// replays keys to a poll, for Share. The person's "Fly again" ends a run by throwing RunAgain.
std::string browserPageQuery();
void sayOnBrowserPage(const std::string& line);
using FlightLinkWriter =
    std::function<std::string(std::span<const ReplayKey> keys, uint64_t passes)>;
std::unique_ptr<Platform> startBrowserPlatform(const GlyphSet& glyphs, const PaceSetting& pace,
                                               std::optional<ReplayScript> replay,
                                               FlightLinkWriter linkOf);

}  // namespace tavro
