#include "platform/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/ending_signals.h"
#include "platform/write_all.h"

namespace tavro {
namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The mode a new file gets from open(2): 0666 less the umask.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool allDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process's own descriptors, by the names the system gives them: what they stand for is an
// open file, not a name in a folder, so a rename could never land on it.
bool namesADescriptor(std::string_view path) {
  if (path == "/dev/stdin" || path == "/dev/stdout" || path == "/dev/stderr") return true;
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
    if (path.starts_with(folder)) return true;
  }
  if (!path.starts_with("/proc/")) return false;
  path.remove_prefix(6);
  const size_t slash = path.find('/');
  return slash != std::string_view::npos && allDigits(path.substr(0, slash)) &&
         path.substr(slash).starts_with("/fd/");
}

// The temporary files of the process, for a signal handler to remove: a fixed table of names
// that the handler reads without a lock.
constexpr size_t kMostTemporaries = 64;
static_assert(std::atomic<const char*>::is_always_lock_free);
std::array<std::atomic<const char*>, kMostTemporaries> temporaries{};

void remember(const char* name) {
  for (std::atomic<const char*>& slot : temporaries) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, name)) return;
  }
}

void forget(const char* name) noexcept {
  for (std::atomic<const char*>& slot : temporaries) {
    const char* expected = name;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
  }
}

}  // namespace

void removeTemporaryFilesFromSignal() noexcept {
  for (std::atomic<const char*>& slot : temporaries) {
    if (const char* name = slot.exchange(nullptr)) ::unlink(name);
  }
}

void removeTemporaryFilesOnEndingSignals() {
  ending_signals::OnEndingSignals<&removeTemporaryFilesFromSignal>::install();
}

OutputFile::OutputFile(std::string path, std::function<void()> beforeWaiting)
    : path_(std::move(path)) {
  open(beforeWaiting);
}

void OutputFile::open(const std::function<void()>& beforeWaiting) {
  if (namesADescriptor(path_)) return openInPlace();
  struct stat link {};
  if (::lstat(path_.c_str(), &link) != 0) {
    if (errno != ENOENT) return fail(errno);
    if (!openTemporary(folderOf(path_), path_, newFileMode())) fail(errno);
    return;
  }
  if (S_ISREG(link.st_mode)) return replace(path_, link);
  struct stat st {};
  if (S_ISLNK(link.st_mode) && ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    // The link stays: the file it names is replaced.
    char* resolved = ::realpath(path_.c_str(), nullptr);
    if (resolved == nullptr) return fail(errno);
    const std::string target = resolved;
    std::free(resolved);
    return replace(target, st);
  }
  // A character device, a FIFO, a socket, a link to one or to nothing yet; a folder or a block
  // device too, which the open itself then refuses or writes as a plain open does.
  openInPlace(beforeWaiting);
}

void OutputFile::replace(const std::string& target, const struct stat& old) {
  // Refused where a plain open for writing would be: a write-protected file, another's file.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return fail(errno);
  if (!openTemporary(folderOf(target), target, old.st_mode & 07777)) {
    // A folder that may not be written: the file is written where it is, as a plain open does.
    if (errno == EACCES) return openInPlace();
    return fail(errno);
  }
  // The new file is the old one's owner's, as the old one stayed with a plain open; where that
  // cannot be given, the file is written in place.
  if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0 || ::fchmod(fd_, old.st_mode & 07777) != 0) {
      dropTemporary();
      return openInPlace();
    }
  }
}

OutputFile::~OutputFile() {
  discard();
}

void OutputFile::openInPlace(const std::function<void()>& beforeWaiting) {
  struct stat st {};
  if (beforeWaiting && ::stat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
    // Without a reader, a FIFO opened for writing does not open at once: it refuses, which tells
    // that the open below would wait.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ >= 0) {
      const int flags = ::fcntl(fd_, F_GETFL);
      if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(errno);
      return;
    }
    if (errno != ENXIO) return fail(errno);
    beforeWaiting();
  }
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) return fail(errno);
  seekable_ = ::lseek(fd_, 0, SEEK_CUR) >= 0;
}

bool OutputFile::openTemporary(const std::string& folder, const std::string& target, mode_t mode) {
  std::string name = folder + "/.tavro-XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return false;
  temporary_ = std::move(name);
  remember(temporary_.c_str());
  target_ = target;
  seekable_ = true;
  if (::fchmod(fd_, mode) != 0) {
    const int error = errno;
    dropTemporary();
    errno = error;
    return false;
  }
  return true;
}

void OutputFile::dropTemporary() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  forget(temporary_.c_str());
  temporary_.clear();
  seekable_ = false;
}

void OutputFile::fail(int error) {
  if (problem_.empty()) problem_ = std::strerror(error);
  discard();
}

void OutputFile::discard() {
  if (handedOver_) return;
  dropTemporary();
}

bool OutputFile::write(std::span<const uint8_t> bytes) {
  if (!ok()) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail(errno);
      return false;
    }
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
  return true;
}

bool OutputFile::patch(uint64_t offset, std::span<const uint8_t> bytes) {
  if (!ok()) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail(errno);
      return false;
    }
    bytes = bytes.subspan(static_cast<size_t>(n));
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool OutputFile::commit() {
  if (!ok()) return false;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    fail(errno);
    return false;
  }
  if (!temporary_.empty()) {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
      fail(errno);
      return false;
    }
    forget(temporary_.c_str());
    temporary_.clear();
  }
  return true;
}

void OutputFile::patchFromSignal(uint64_t offset, std::span<const uint8_t> bytes) noexcept {
  if (fd_ < 0 || !seekable_) return;
  const off_t end = ::lseek(fd_, 0, SEEK_CUR);
  if (end < 0 || ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return;
  writeAll(fd_, bytes.data(), bytes.size());
  ::lseek(fd_, end, SEEK_SET);
}

void OutputFile::commitFromSignal(std::span<const uint8_t> tail, int64_t cutAt) noexcept {
  if (fd_ < 0) return;
  if (cutAt >= 0 && seekable_) {
    ::ftruncate(fd_, static_cast<off_t>(cutAt));
    ::lseek(fd_, static_cast<off_t>(cutAt), SEEK_SET);
  }
  const bool complete = writeAll(fd_, tail.data(), tail.size()) && ::close(fd_) == 0;
  fd_ = -1;
  handedOver_ = true;
  if (temporary_.empty()) return;
  // A file cut short is not put in place: the target stays as it was.
  if (complete) {
    ::rename(temporary_.c_str(), target_.c_str());
  } else {
    ::unlink(temporary_.c_str());
  }
  forget(temporary_.c_str());
}

void OutputFile::discardFromSignal() noexcept {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  handedOver_ = true;
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  forget(temporary_.c_str());
}

std::optional<std::string> writeWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  OutputFile file(path);
  if (file.write(bytes) && file.commit()) return std::nullopt;
  return file.problem();
}

}  // namespace tavro
