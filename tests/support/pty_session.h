// A program run on a pseudo-terminal of its own, as a user's terminal would run it: the test
// writes keys to the master side, reads everything the program sends, keeps the slave side open
// to read the terminal's modes after the program has gone, and sends signals.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tavro::testing {

using namespace std::chrono_literals;

class PtySession {
 public:
  struct Options {
    int columns = 80;
    int rows = 25;
    int width = 0;  // the text area in pixels, as the kernel tells it; 0: not said
    int height = 0;
    std::vector<std::pair<std::string, std::string>> environment;  // set in the child
    bool reportChannel = false;         // a pipe on the child's descriptor 3
    std::vector<int> ignoredSignals;    // ignored in the child, as nohup or a shell leaves them
    rlim_t cpuSeconds = RLIM_INFINITY;  // the soft limit of CPU time, as `ulimit -S -t` sets it
    // The program runs as a shell's foreground job: in a process group of its own under a
    // session leader that waits for it, as the kernel requires for the stop signals to stop it
    // (an orphaned process group ignores SIGTSTP, SIGTTIN and SIGTTOU). pid() is then the job's;
    // the leader ends with the job's exit status, or 128 and the signal that ended it.
    bool jobControl = false;
  };

  PtySession(const std::string& program, const std::vector<std::string>& arguments,
             const Options& options) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(options.columns);
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_xpixel = static_cast<unsigned short>(options.width);
    size.ws_ypixel = static_cast<unsigned short>(options.height);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    tcgetattr(slave_, &startModes_);
    int channel[2] = {-1, -1};
    if (options.reportChannel && pipe(channel) != 0) return;
    int jobPipe[2] = {-1, -1};
    if (options.jobControl && pipe(jobPipe) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
      if (options.reportChannel) dup2(channel[1], 3);
      if (options.jobControl) runAsJob(jobPipe[1]);
      closeFrom(options.reportChannel ? 4 : 3);
      for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
      for (int signal : options.ignoredSignals) ::signal(signal, SIG_IGN);
      if (options.cpuSeconds != RLIM_INFINITY) {
        rlimit limit{};
        getrlimit(RLIMIT_CPU, &limit);
        limit.rlim_cur = options.cpuSeconds;
        setrlimit(RLIMIT_CPU, &limit);
      }
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(program.c_str()));
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    if (options.reportChannel) {
      close(channel[1]);
      channel_ = channel[0];
    }
    leader_ = pid_;
    if (options.jobControl) {
      close(jobPipe[1]);
      pid_t job = -1;
      if (::read(jobPipe[0], &job, sizeof job) == sizeof job) pid_ = job;
      close(jobPipe[0]);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }

  ~PtySession() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      if (leader_ != pid_) kill(pid_, SIGCONT);
      waitpid(leader_, nullptr, 0);
    }
    for (int fd : {master_, slave_, channel_}) {
      if (fd >= 0) close(fd);
    }
  }
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  const std::string& output() const { return output_; }
  const std::string& reports() const { return reports_; }
  const termios& startModes() const { return startModes_; }
  termios modesNow() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }

  // The terminal's new size; the kernel tells the program with SIGWINCH.
  void resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  void send(const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const ssize_t n = write(master_, p, left);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        pump(10ms);
        continue;
      }
      if (n <= 0) return;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }

  // Writes `byte` as fast as the program reads it (a paste flood) for `duration`; the bytes sent.
  std::size_t flood(char byte, std::chrono::milliseconds duration) {
    const std::string block(4096, byte);
    std::size_t sent = 0;
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{master_, POLLOUT, 0};
      if (poll(&p, 1, 1) <= 0) continue;
      const ssize_t n = write(master_, block.data(), block.size());
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    return sent;
  }

  // Reads the output and the reports until `done` holds, the child ends, or the time is up.
  bool readUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      if (status_ || reap()) {
        drain();
        return done();
      }
      pump(20ms);
    }
    return true;
  }
  bool outputContains(const std::string& text, std::chrono::milliseconds timeout = 10s) {
    return readUntil([&] { return output_.find(text) != std::string::npos; }, timeout);
  }
  bool reportsContain(const std::string& text, std::chrono::milliseconds timeout = 10s) {
    return readUntil([&] { return reports_.find(text) != std::string::npos; }, timeout);
  }

  // The child's wait status once it has ended, reading its output meanwhile; empty when it did
  // not end in time.
  std::optional<int> wait(std::chrono::milliseconds timeout = 10s) {
    readUntil([&] { return status_.has_value() || reap(); }, timeout);
    drain();
    return status_;
  }

  // The child's wait status once it has ended, reading nothing from the terminal meanwhile (a
  // terminal that has stopped reading); empty when it did not end in time.
  std::optional<int> waitWithoutReading(std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!status_ && !reap() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
  }

  // Bytes the program has written that the terminal has not read yet.
  int unreadBytes() const {
    int n = 0;
    ioctl(master_, FIONREAD, &n);
    return n;
  }

  // Output suspended and resumed, as XOFF and XON (Ctrl+S, Ctrl+Q) do.
  void suspendOutput() { tcflow(slave_, TCOOFF); }
  void resumeOutput() { tcflow(slave_, TCOON); }

  // The child has not ended yet.
  bool running() { return !status_ && !reap(); }

  // Sets the terminal's modes, as a shell does when a job stops or ends.
  void setModes(const termios& modes) { tcsetattr(slave_, TCSANOW, &modes); }

  // Reads the output and the reports until `duration` has passed, to the millisecond (or the
  // child has ended).
  void readFor(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (!status_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      pump(std::min(left, std::chrono::milliseconds(20)));
    }
  }

  // Bytes read from the master while `duration` passes.
  std::size_t countBytesFor(std::chrono::milliseconds duration) {
    const std::size_t before = output_.size();
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end && !status_) pump(20ms);
    return output_.size() - before;
  }

 private:
  // In the child: forks the job into a foreground process group of its own, tells the test its
  // process id, waits for it and ends as it ended. Returns in the job.
  static void runAsJob(int report) {
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      ::signal(SIGTTOU, SIG_IGN);  // a background group may set the foreground group so
      tcsetpgrp(0, getpid());
      ::signal(SIGTTOU, SIG_DFL);
      close(report);
      return;
    }
    setpgid(job, job);
    if (write(report, &job, sizeof job) != sizeof job) _exit(126);
    int status = 0;
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }

  static void closeFrom(int first) {
    for (int fd = first; fd < 1024; ++fd) close(fd);
  }

  bool reap() {
    int status = 0;
    if (leader_ > 0 && waitpid(leader_, &status, WNOHANG) == leader_) status_ = status;
    return status_.has_value();
  }

  void pump(std::chrono::milliseconds timeout) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {channel_, POLLIN, 0}};
    poll(fds, channel_ >= 0 ? 2 : 1, static_cast<int>(timeout.count()));
    readAvailable(master_, output_);
    if (channel_ >= 0) readAvailable(channel_, reports_);
  }

  void drain() {
    readAvailable(master_, output_);
    if (channel_ >= 0) readAvailable(channel_, reports_);
  }

  static void readAvailable(int fd, std::string& into) {
    char buffer[65536];
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) return;
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) return;
      into.append(buffer, static_cast<std::size_t>(n));
    }
  }

  int master_ = -1;
  int slave_ = -1;
  int channel_ = -1;
  pid_t pid_ = -1;
  pid_t leader_ = -1;  // the child: the program itself, or the session leader of its job
  termios startModes_{};
  std::optional<int> status_;
  std::string output_;
  std::string reports_;
};

inline bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace tavro::testing
