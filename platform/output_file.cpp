#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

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

// Devices and the process's own descriptors are written in place whatever they lead to: a
// rename could never land on what /proc/self/fd/1 stands for.
bool systemPath(const std::string& path) {
  return path.starts_with("/dev/") || path.starts_with("/proc/");
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  open();
}

void OutputFile::open() {
  struct stat link {};
  if (systemPath(path_)) return openInPlace();
  if (::lstat(path_.c_str(), &link) != 0) {
    if (errno != ENOENT) return fail(errno);
    return openTemporary(folderOf(path_), path_, newFileMode());
  }
  if (S_ISREG(link.st_mode)) return openTemporary(folderOf(path_), path_, link.st_mode & 07777);
  struct stat st {};
  if (S_ISLNK(link.st_mode) && ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    // The link stays: the file it names is replaced.
    char* resolved = ::realpath(path_.c_str(), nullptr);
    if (resolved == nullptr) return fail(errno);
    const std::string target = resolved;
    std::free(resolved);
    return openTemporary(folderOf(target), target, st.st_mode & 07777);
  }
  openInPlace();  // a device, a FIFO, a socket, a link to one or to nothing yet
}

OutputFile::~OutputFile() {
  discard();
}

void OutputFile::openInPlace() {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) return fail(errno);
  seekable_ = ::lseek(fd_, 0, SEEK_CUR) >= 0;
}

void OutputFile::openTemporary(const std::string& folder, const std::string& target, mode_t mode) {
  std::string name = folder + "/.tavro-XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) return fail(errno);
  temporary_ = name;
  target_ = target;
  seekable_ = true;
  if (::fchmod(fd_, mode) != 0) fail(errno);
}

void OutputFile::fail(int error) {
  if (problem_.empty()) problem_ = std::strerror(error);
  discard();
}

void OutputFile::discard() {
  if (handedOver_) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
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
    temporary_.clear();
  }
  return true;
}

void OutputFile::commitFromSignal(std::span<const uint8_t> tail, int64_t cutAt) noexcept {
  if (fd_ < 0) return;
  if (cutAt >= 0 && seekable_) {
    ::ftruncate(fd_, static_cast<off_t>(cutAt));
    ::lseek(fd_, static_cast<off_t>(cutAt), SEEK_SET);
  }
  size_t done = 0;
  while (done < tail.size()) {
    const ssize_t n = ::write(fd_, tail.data() + done, tail.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool complete = done == tail.size() && ::close(fd_) == 0;
  fd_ = -1;
  handedOver_ = true;
  if (temporary_.empty()) return;
  // A file cut short is not put in place: the target stays as it was.
  if (complete) {
    ::rename(temporary_.c_str(), target_.c_str());
  } else {
    ::unlink(temporary_.c_str());
  }
}

void OutputFile::discardFromSignal() noexcept {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  handedOver_ = true;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

std::optional<std::string> writeWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  OutputFile file(path);
  if (file.write(bytes) && file.commit()) return std::nullopt;
  return file.problem();
}

}  // namespace tavro
