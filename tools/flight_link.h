// A flight as a link: the page-address query that replays a key script in the browser,
// "keys=PASS:KEY,PASS:KEY,...&passes=N", written by tavro-replay --link and read by the browser's
// entry, so that writer and reader agree on every byte.
//
// Each KEY is a key script's key form (a character, byte:N, scan:N), percent-encoded with
// upper-case hex for every byte but letters, digits, - . _ ~ and ':'; so ',', '&', '+', '%',
// '#' and blank are always encoded. An item splits at its first ':'.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_log.h"
#include "platform/key_repeat.h"
#include "platform/pacing.h"
#include "platform/picture_settings.h"
#include "platform/platform.h"
#include "platform/replay_script.h"

namespace tavro {

// The query (without '?') that replays these keys and stops inside poll `passes`.
std::string writeFlightLink(std::span<const ReplayKey> keys, uint64_t passes);

// What a page address asks for.
struct PageAddress {
  std::optional<ReplayScript> replay;        // keys and passes: a replay instead of a run by hand
  PaceSetting pace;                          // speed=N or speed=max, as TAVRO_SPEED
  RepeatSetting repeat = RepeatSetting::pc;  // repeat=pc or repeat=host, as TAVRO_REPEAT
  PictureScale scale = PictureScale::fit;    // scale=fit|integer, as TAVRO_SCALE (the page's own)
  PictureLook look = PictureLook::plain;     // look=plain|crt, as TAVRO_LOOK (the page's own)
  std::string problem;                       // one line when the address cannot be followed
};

// Reads the query of a page address (with or without its leading '?'): keys=...&passes=N for a
// replay (passes alone replays no keys), speed=N|max for its pace or that of a run by hand,
// repeat=pc|host for whose repeat a held key follows, scale=fit|integer and look=plain|crt for how
// the page shows the picture. Other parameters are left alone. A parameter given twice, keys
// without passes, more keys than kMostKeyPresses, or a malformed value is a problem that names
// the part at fault.
PageAddress readPageAddress(std::string_view query);

}  // namespace tavro
