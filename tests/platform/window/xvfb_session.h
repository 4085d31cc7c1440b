// An X server of the test's own (Xvfb, no window manager) and the programs a test runs on it:
// their window found by process, read back pixel for pixel with xwd, driven with xdotool.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/tool_runner.h"

namespace tavro::testing {

using namespace std::chrono_literals;

// A child process with its environment changed, its output in files, and a pipe on its
// descriptor 3 when asked for.
class Child {
 public:
  Child(const std::vector<std::string>& argv,
        const std::vector<std::pair<std::string, std::optional<std::string>>>& environment,
        const std::string& outFile, const std::string& errFile, bool reports = false) {
    int pipeFds[2] = {-1, -1};
    if (reports && pipe(pipeFds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      for (const auto& [name, value] : environment) {
        if (value) {
          setenv(name.c_str(), value->c_str(), 1);
        } else {
          unsetenv(name.c_str());
        }
      }
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0) _exit(126);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      if (reports) {
        dup2(pipeFds[1], 3);
      } else {
        close(3);
      }
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    if (reports) {
      close(pipeFds[1]);
      reports_ = pipeFds[0];
      fcntl(reports_, F_SETFL, O_NONBLOCK);
    }
  }
  ~Child() {
    if (running()) {
      // Asked first, so that an X server removes its lock.
      kill(pid_, SIGTERM);
      if (!wait(2000ms)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    if (reports_ >= 0) close(reports_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0 && !status_; }

  // The exit status, waiting up to `limit`; -1 for a signal; empty when still running.
  std::optional<int> wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!status_ && pid_ > 0) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        break;
      }
      if (std::chrono::steady_clock::now() > end) break;
      std::this_thread::sleep_for(10ms);
    }
    return status_;
  }

  // Everything reported on descriptor 3 so far.
  const std::string& reports() {
    char buffer[4096];
    for (ssize_t n; reports_ >= 0 && (n = read(reports_, buffer, sizeof buffer)) > 0;) {
      reported_.append(buffer, static_cast<std::size_t>(n));
    }
    return reported_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  int reports_ = -1;
  std::string reported_;
};

// The pixels of a window, 0xRRGGBB row by row.
struct Readback {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const {
    return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)];
  }
};

// Reads an X window dump (xwd's format) of 24 or 32 bits a pixel; empty on anything else.
inline Readback parseXwd(const std::string& bytes) {
  const auto card = [&](std::size_t field) -> uint32_t {
    const std::size_t at = field * 4;
    if (at + 4 > bytes.size()) return 0;
    const auto b = [&](std::size_t i) {
      return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i]));
    };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);  // the header is big-endian
  };
  const uint32_t headerSize = card(0), format = card(2), width = card(4), height = card(5),
                 byteOrder = card(7), bitsPerPixel = card(11), bytesPerLine = card(12),
                 redMask = card(14), greenMask = card(15), blueMask = card(16), colours = card(19);
  constexpr uint32_t kZPixmap = 2;
  if (format != kZPixmap || bitsPerPixel != 32 || width == 0 || height == 0) return {};
  const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
  if (start + static_cast<std::size_t>(bytesPerLine) * height > bytes.size()) return {};
  const auto channel = [](uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0u;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    return (pixel & mask) >> shift;
  };
  Readback r{static_cast<int>(width), static_cast<int>(height), {}};
  r.rgb.reserve(static_cast<std::size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const std::size_t at = start + static_cast<std::size_t>(y) * bytesPerLine + x * 4;
      uint32_t pixel = 0;
      for (int i = 0; i < 4; ++i) {
        const uint32_t b = static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
        pixel |= byteOrder == 0 ? b << (8 * i) : b << (8 * (3 - i));  // 0: least significant first
      }
      r.rgb.push_back(channel(pixel, redMask) << 16 | channel(pixel, greenMask) << 8 |
                      channel(pixel, blueMask));
    }
  }
  return r;
}

// Xvfb on a display that the server itself finds free (-displayfd): tests that run at the same
// time, or other servers on the machine, can never be handed the same display. It never resets
// (-noreset): a server that resets when its last client leaves (an xdotool or xwd run of the
// test's) closes every connection still being set up, and the program starting just then finds
// no display.
class XvfbSession {
 public:
  XvfbSession() {
    const std::string out = dir_.file("xvfb.out");
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0",
                                             "1920x1080x24", "-nolisten", "tcp", "-noreset"},
                    std::vector<std::pair<std::string, std::optional<std::string>>>{}, out,
                    dir_.file("xvfb.err"));
    // The server writes its display number and a line break once it takes connections.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (server_->running() && std::chrono::steady_clock::now() < end) {
      const std::string number = readFile(out);
      if (!number.empty() && number.back() == '\n') {
        display_ = ":" + number.substr(0, number.size() - 1);
        return;
      }
      server_->wait(50ms);
    }
    server_.reset();
  }

  bool started() const { return !display_.empty(); }
  const std::string& display() const { return display_; }
  const TempDir& dir() const { return dir_; }

  // A shell command with DISPLAY set to this server; its standard output.
  std::string run(const std::string& command) const {
    const std::string full = "DISPLAY=" + display_ + " " + command + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(full.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
      pclose(p);
    }
    return out;
  }

  // The first shown window of process `pid`, waiting for it up to 20 seconds; empty if none.
  std::string windowOf(pid_t pid) const {
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < limit) {
      std::string id = run("xdotool search --onlyvisible --pid " + std::to_string(pid));
      if (const std::size_t end = id.find('\n'); end != std::string::npos && end > 0) {
        return id.substr(0, end);
      }
      std::this_thread::sleep_for(50ms);
    }
    return {};
  }

  Readback readBack(const std::string& window) const {
    const std::string file = dir_.file("window.xwd");
    std::remove(file.c_str());  // a window that is gone leaves no file
    run("xwd -silent -id " + window + " -out " + file);
    return parseXwd(readFile(file));
  }

 private:
  TempDir dir_;
  std::optional<Child> server_;
  std::string display_;
};

}  // namespace tavro::testing
