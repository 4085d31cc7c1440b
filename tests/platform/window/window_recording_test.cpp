// TAVRO_RECORD in the window: the program in a window of SDL's dummy video driver (no display
// needed), ended by a signal, leaves a whole GIF of its run and no temporary file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/gif_reader.h"
#include "tools/tool_runner.h"

namespace tavro {
namespace {

using testing::imagesOf;
using testing::TempDir;
using testing::wholeImagesSoFar;

TEST(WindowRecording, ASignalLeavesAWholeGif) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    const std::string gif = dir.file("run.gif");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("TAVRO_DISPLAY", "window", 1);
      setenv("TAVRO_RECORD", gif.c_str(), 1);
      unsetenv("TAVRO_SPEED");
      execl(TAVRO_BINARY_DIR "/tavro", "tavro", nullptr);
      _exit(127);
    }
    // The recording's temporary file appears before the window opens; then it flies until the
    // file holds two whole images (the signal then cuts the third or falls between frames). At
    // most 20 s: only a program that shows nothing takes that long.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const auto temporary = [&]() -> std::string {
      for (const auto& e : std::filesystem::directory_iterator(dir.file(""))) return e.path();
      return {};
    };
    while (std::chrono::steady_clock::now() < deadline &&
           (temporary().empty() || wholeImagesSoFar(temporary()) < 2)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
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
