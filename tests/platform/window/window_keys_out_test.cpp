// TAVRO_KEYS_OUT in a window under an X server of the test's own: keys typed into the window
// are written as a key script that tavro-replay replays into the very GIF that TAVRO_RECORD
// recorded live.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/window/xvfb_session.h"
#include "support/replayed_keys.h"

namespace tavro::testing {
namespace {

const std::string kProgram = TAVRO_BINARY_DIR "/tavro";

TEST(WindowKeysOut, AFlightReplaysIntoTheGifRecordedLive) {
  XvfbSession x;
  ASSERT_TRUE(x.started());
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    TempDir dir;
    Child program({kProgram},
                  {{"DISPLAY", x.display()},
                   {"TAVRO_DISPLAY", "window"},
                   {"TAVRO_SPEED", std::nullopt},
                   {"SDL_VIDEODRIVER", std::nullopt},
                   {"TAVRO_RECORD", dir.file("a.gif")},
                   {"TAVRO_KEYS_OUT", dir.file("a.keys")},
                   kSystemLeaks},
                  dir.file("out.txt"), dir.file("err.txt"));
    const std::string window = x.windowOf(program.pid());
    ASSERT_FALSE(window.empty());
    for (const char* key : {"p", "p", "q", "a", "o", "x"}) {
      x.run(std::string("xdotool key --window ") + window + " " + key);
    }
    ASSERT_EQ(program.wait(std::chrono::milliseconds(20000)), 0) << readFile(dir.file("err.txt"));
    const std::string script = readFile(dir.file("a.keys"));
    EXPECT_EQ(keysOf(script), "p p q a o x");
    const std::optional<KeysEnd> end = keysEndOf(script);
    ASSERT_TRUE(end.has_value()) << script;
    if (end->lagged != 0) continue;  // fell behind its pace: a replay is another run
    const std::string live = readFile(dir.file("a.gif"));
    ASSERT_FALSE(live.empty());
    EXPECT_TRUE(replayedGif(dir.file("a.keys"), dir.file("b.gif"), dir) == live)
        << "the replay's GIF differs from the live one";
    return;
  }
  FAIL() << "no run kept its pace in three tries";
}

}  // namespace
}  // namespace tavro::testing
