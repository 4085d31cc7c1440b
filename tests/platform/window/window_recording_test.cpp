// TAVRO_RECORD in the window: the program in a window of SDL's dummy video driver (no display
// needed), ended by a signal, leaves a whole GIF of its run and no temporary file.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/gif_reader.h"
#include "support/processes.h"
#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::Child;
using testing::imagesOf;
using testing::readFile;
using testing::TempDir;
using testing::waitFor;
using testing::wholeImagesSoFar;

TEST(WindowRecording, ASignalLeavesAWholeGif) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    const std::string gif = dir.file("run.gif");
    const TempDir logs;
    Child program({TAVRO_BINARY_DIR "/tavro"},
                  {{"SDL_VIDEODRIVER", "dummy"},
                   {"TAVRO_DISPLAY", "window"},
                   {"TAVRO_RECORD", gif},
                   {"TAVRO_SPEED", std::nullopt}},
                  logs.file("out.txt"), logs.file("err.txt"));
    // The recording's temporary file appears before the window opens; then it flies until the
    // file holds two whole images (the signal then cuts the third or falls between frames). At
    // most 20 s: only a program that shows nothing takes that long.
    const auto temporary = [&]() -> std::string {
      for (const auto& e : std::filesystem::directory_iterator(dir.file(""))) return e.path();
      return {};
    };
    waitFor([&] { return !temporary().empty() && wholeImagesSoFar(temporary()) >= 2; });
    kill(program.pid(), signal);
    const std::optional<int> status = program.waitStatus(testing::kFaultLimit);
    ASSERT_TRUE(status) << readFile(logs.file("err.txt"));
    EXPECT_TRUE(testing::endedBySignal(*status, signal)) << *status;
    EXPECT_GE(imagesOf(gif), 1);
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.file(""))) {
      ++files;
    }
    EXPECT_EQ(files, 1u);
  }
}

}  // namespace
}  // namespace tavro
