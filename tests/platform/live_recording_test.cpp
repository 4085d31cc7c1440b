// TAVRO_RECORD's recording on its own: the setting, the file put in place at the end, and a run
// ended by a signal leaving a whole GIF of what was recorded.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <poll.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/live_recording.h"
#include "support/gif_reader.h"
#include "support/processes.h"

namespace tavro {
namespace {

using testing::endedBySignal;
using testing::exitedWith;
using testing::imagesOf;
using testing::statusOfChild;

class LiveRecordingFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-rec-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string file(const char* name) const { return (folder_ / name).string(); }
  size_t filesInFolder() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder_),
                                             std::filesystem::directory_iterator()));
  }

 private:
  std::filesystem::path folder_;
};

// A four-colour picture with a mark at column `x`.
VideoState picture(int x) {
  VideoState s;
  s.adapterMode = adapter::kGraphics320;
  setPixel(s, x, 10, 3);
  return s;
}

// Five 20 ms frames, each a different picture, at 20, 40, ... 100 ms.
void recordFive(LiveRecording& r) {
  for (int i = 1; i <= 5; ++i) r.at(20e6 * i, picture(i));
}

TEST(RecordSetting, NamesAGifFileOrNothing) {
  EXPECT_FALSE(parseRecordSetting(nullptr).file);
  EXPECT_FALSE(parseRecordSetting("").file);
  EXPECT_EQ(parseRecordSetting("run.gif").file, "run.gif");
  for (const char* bad : {"run", "run.png", ".gif", "1"}) {
    const RecordSettingChoice c = parseRecordSetting(bad);
    EXPECT_FALSE(c.file) << bad;
    EXPECT_NE(c.problem.find("TAVRO_RECORD"), std::string::npos) << bad;
  }
}

TEST_F(LiveRecordingFiles, TheFileIsInPlaceOnlyAtTheEnd) {
  LiveRecording r(file("run.gif"));
  ASSERT_TRUE(r.ok()) << r.problem();
  recordFive(r);
  EXPECT_FALSE(std::filesystem::exists(file("run.gif")));
  EXPECT_TRUE(r.finish());
  EXPECT_EQ(imagesOf(file("run.gif")), 5);
  EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(LiveRecordingFiles, ASignalLeavesAWholeGifOfWhatWasRecorded) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGSEGV}) {
    SCOPED_TRACE(signal);
    std::filesystem::remove(file("run.gif"));
    const std::optional<int> status = statusOfChild([&] {
      LiveRecording r(file("run.gif"));
      recordFive(r);
      raise(signal);
    });
    ASSERT_TRUE(status);
    EXPECT_TRUE(endedBySignal(*status, signal)) << *status;
    EXPECT_EQ(imagesOf(file("run.gif")), 5);
    EXPECT_EQ(filesInFolder(), 1u);  // no temporary file left
  }
}

// A picture that stands for many frames is one frame of their whole length, also when a signal
// ends the run while it stands: the length is in the file before the file is put in place.
TEST_F(LiveRecordingFiles, ASignalKeepsTheLengthOfAPictureThatStands) {
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal);
    std::filesystem::remove(file("run.gif"));
    const std::optional<int> status = statusOfChild([&] {
      LiveRecording r(file("run.gif"));
      r.at(20e6, picture(1));
      r.at(40e6, picture(2));
      for (int i = 3; i <= 40; ++i) r.at(20e6 * i, picture(2));
      if (bySignal) raise(SIGTERM);
      r.finish();
      _exit(0);
    });
    ASSERT_TRUE(status);
    EXPECT_TRUE(bySignal ? endedBySignal(*status, SIGTERM) : exitedWith(*status, 0)) << *status;
    const testing::Gif gif = testing::readGif(file("run.gif"));
    ASSERT_TRUE(gif.read);
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[0].delayCs, 2);
    EXPECT_EQ(gif.frames[1].delayCs, 2 * 39);  // the frames of 40, 60, ... 800 ms
  }
}

// Before its first frame a recording holds no picture: a GIF reader would refuse the file, so
// neither the end of the run nor a signal leaves one, and no temporary file stays behind.
TEST_F(LiveRecordingFiles, ARunEndedBeforeTheFirstFrameLeavesNothing) {
  {
    LiveRecording r(file("run.gif"));
    ASSERT_TRUE(r.ok()) << r.problem();
    EXPECT_TRUE(r.finish());
  }
  EXPECT_EQ(filesInFolder(), 0u);
  const std::optional<int> status = statusOfChild([&] {
    LiveRecording r(file("run.gif"));
    raise(SIGTERM);
  });
  ASSERT_TRUE(status);
  EXPECT_TRUE(endedBySignal(*status, SIGTERM)) << *status;
  EXPECT_EQ(filesInFolder(), 0u);
}

// A recording that never stops making new frames, ended by SIGTERM at a moment set by a timer:
// some signals land in the middle of a frame, which is then cut off.
[[noreturn]] void recordUntilTimerEnds(const std::string& file, long microseconds) {
  LiveRecording r(file);
  timer_t timer;
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGTERM;
  if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) _exit(3);
  itimerspec when{};
  when.it_value.tv_nsec = microseconds * 1000;
  timer_settime(timer, 0, &when, nullptr);
  VideoState s;
  s.adapterMode = adapter::kGraphics320;
  for (uint64_t i = 1;; ++i) {
    // Noise in every byte: frames of the whole picture, the longest to encode.
    for (auto& b : s.pixels) b = static_cast<uint8_t>(b * 31 + i * 7 + 1);
    r.at(20e6 * static_cast<double>(i), s);
  }
}

TEST_F(LiveRecordingFiles, ASignalInTheMiddleOfAFrameLeavesTheFramesBefore) {
  for (long us = 2000; us <= 40000; us += 1900) {
    SCOPED_TRACE(us);
    std::filesystem::remove(file("run.gif"));
    const std::optional<int> status =
        statusOfChild([&] { recordUntilTimerEnds(file("run.gif"), us); });
    ASSERT_TRUE(status);
    EXPECT_TRUE(endedBySignal(*status, SIGTERM)) << *status;
    // A valid GIF of the frames before the signal, or, cut off before the first frame ended,
    // nothing at all; never a temporary file left.
    const bool kept = std::filesystem::exists(file("run.gif"));
    if (kept) {
      EXPECT_GE(imagesOf(file("run.gif")), 1);
    }
    EXPECT_EQ(filesInFolder(), kept ? 1u : 0u);
  }
}

extern "C" void exitWith42(int) {
  _exit(42);
}

TEST_F(LiveRecordingFiles, AHandlerThatWasThereBeforeStillRuns) {
  const std::optional<int> status = statusOfChild([&] {
    signal(SIGTERM, exitWith42);  // as the terminal's own handler, which gives the terminal back
    LiveRecording r(file("run.gif"));
    recordFive(r);
    raise(SIGTERM);
  });
  ASSERT_TRUE(status);
  EXPECT_TRUE(exitedWith(*status, 42)) << *status;
  EXPECT_EQ(imagesOf(file("run.gif")), 5);
}

// A line of `fd` as it comes, waiting at most 20 s for it.
std::string lineFrom(int fd) {
  std::string line;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < limit) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<size_t>(n));
  }
  return line;
}

TEST_F(LiveRecordingFiles, AFifoThatNobodyReadsIsSaidToWaitForItsReader) {
  const std::string fifo = file("run.gif");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int said[2];
  ASSERT_EQ(::pipe(said), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(said[1], STDERR_FILENO);
    LiveRecording r(fifo);
    if (!r.ok()) _exit(3);
    recordFive(r);
    _exit(r.finish() ? 0 : 4);
  }
  ::close(said[1]);
  const std::string line = lineFrom(said[0]);
  EXPECT_EQ(line, "tavro: TAVRO_RECORD: waiting for a program to read the FIFO '" + fifo +
                      "' (Ctrl-C gives up)\n");
  // The reader comes: the recording runs into it.
  std::ifstream reader(fifo, std::ios::binary);
  const std::string gif((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(gif.starts_with("GIF89a")) << gif.substr(0, 6);
  ::close(said[0]);
}

TEST_F(LiveRecordingFiles, AFileThatCannotBeWrittenIsSaidAtOnce) {
  LiveRecording r(file("no/such/folder/run.gif"));
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.problem().find("No such file"), std::string::npos) << r.problem();
}

}  // namespace
}  // namespace tavro
