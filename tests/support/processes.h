// The processes a test starts: programs with their environment changed and their output in files
// (Child), and pieces of the test itself run in a forked child (statusOfChild), for what ends a
// process. Each is ended by its own process id, never by name.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/waiting.h"

namespace tavro::testing {

// Variables to set (a value) or unset (none) in a child.
using ChildEnvironment = std::vector<std::pair<std::string, std::optional<std::string>>>;

inline void changeEnvironment(const ChildEnvironment& environment) {
  for (const auto& [name, value] : environment) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

// The program is on the PATH.
inline bool installed(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A wait status: ended by exit with `code`, or by `signal`.
inline bool exitedWith(int status, int code) {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}
inline bool endedBySignal(int status, int signal) {
  return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

// Runs `body` in a forked child, which ends as `body` ends it (an exit, a signal) or with status
// 0 when it returns; the child's wait status, or none when it could not be forked.
inline std::optional<int> statusOfChild(const std::function<void()>& body) {
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return status;
}

// A program started with its environment changed, standard input from /dev/null, its output in
// files (the same file for both when they are named alike), a pipe on its descriptor 3 when
// asked for, and in a process group of its own when asked for.
class Child {
 public:
  struct Options {
    bool reports = false;   // a pipe on descriptor 3, read by reports()
    bool ownGroup = false;  // a process group of its own, as a shell's job has
  };

  Child(const std::vector<std::string>& argv, const ChildEnvironment& environment,
        const std::string& outFile, const std::string& errFile, Options options) {
    int pipeFds[2] = {-1, -1};
    if (options.reports && pipe(pipeFds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      if (options.ownGroup) setpgid(0, 0);
      // The ending signals as a shell's job gets them, whatever the test runner left ignored or
      // blocked.
      for (const int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) ::signal(s, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      changeEnvironment(environment);
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err =
          errFile == outFile ? out : open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0) _exit(126);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      if (options.reports) {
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
    if (options.reports) {
      close(pipeFds[1]);
      reports_ = pipeFds[0];
      fcntl(reports_, F_SETFL, O_NONBLOCK);
    }
  }
  Child(const std::vector<std::string>& argv, const ChildEnvironment& environment,
        const std::string& outFile, const std::string& errFile, bool reports = false)
      : Child(argv, environment, outFile, errFile, Options{reports, false}) {}
  ~Child() {
    if (running()) {
      // Asked first, so that an X server removes its lock and a terminal gives its modes back.
      kill(pid_, SIGTERM);
      if (!waitStatus(3s)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    if (reports_ >= 0) close(reports_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool running() {
    if (pid_ <= 0 || status_) return false;
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) status_ = raw;
    return !status_;
  }

  // The wait status, waiting up to `limit`; empty when still running.
  std::optional<int> waitStatus(std::chrono::milliseconds limit) {
    waitFor([&] { return !running(); }, limit);
    return status_;
  }
  // The exit status, waiting up to `limit`; -1 for a signal; empty when still running.
  std::optional<int> wait(std::chrono::milliseconds limit) {
    const std::optional<int> raw = waitStatus(limit);
    if (!raw) return std::nullopt;
    return WIFEXITED(*raw) ? WEXITSTATUS(*raw) : -1;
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
  std::optional<int> status_;  // the raw wait status, once it has ended
  int reports_ = -1;
  std::string reported_;
};

}  // namespace tavro::testing
