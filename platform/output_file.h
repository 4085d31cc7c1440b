// Files that the program and its tools write, written so that a failure never destroys what was
// there: a regular file, wherever it lies, is written to a temporary file in the same folder and
// renamed over the target only when complete; a character device, a FIFO, a socket and the
// process's own descriptors (/dev/stdout, /proc/self/fd/N) are written in place. A file is
// refused where a plain open for writing would refuse it, and written in place (opened and
// truncated) where a plain open would succeed but the rename could not keep it as it is: its
// folder may not be written, or its owner cannot be given to the new file. Nothing the writer
// did not create is ever unlinked.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace tavro {

class OutputFile {
 public:
  // Opens `path` for writing; ok() tells whether it could be. A FIFO that nobody reads yet is
  // waited for, as a plain open waits; `beforeWaiting`, when given, is called first, to say so.
  explicit OutputFile(std::string path, std::function<void()> beforeWaiting = {});
  // Without commit(), the temporary file is removed and the target stays as it was.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool ok() const { return problem_.empty(); }
  // Why the file could not be written (the system's text for errno); empty while all is well.
  const std::string& problem() const { return problem_; }

  bool write(std::span<const uint8_t> bytes);
  // Writes `bytes` again over what was written at `offset`; only when seekable().
  bool patch(uint64_t offset, std::span<const uint8_t> bytes);
  // Whether what was written can be written over (a file, not a FIFO or a terminal).
  bool seekable() const { return seekable_; }
  // Closes the file and, when it went through a temporary file, puts it in the target's place.
  bool commit();

  // For a signal handler on the way out: writes `tail` and puts the file in place, with
  // async-signal-safe calls only (write, close, rename). Nothing else may run on it afterwards.
  // For a signal handler before commitFromSignal: writes `bytes` over what was written at
  // `offset` (seekable files only) and goes back to the end, with async-signal-safe calls only.
  void patchFromSignal(uint64_t offset, std::span<const uint8_t> bytes) noexcept;
  // With `cutAt` (seekable files only), what lies from that offset on is cut off first.
  void commitFromSignal(std::span<const uint8_t> tail, int64_t cutAt = -1) noexcept;
  // For a signal handler on the way out, when there is nothing worth keeping: closes the file and
  // removes the temporary file (close, unlink), so that the target stays as it was.
  void discardFromSignal() noexcept;

  // Whether the file goes through a temporary file (false: written in place).
  bool throughTemporary() const { return !temporary_.empty(); }

 private:
  void open(const std::function<void()>& beforeWaiting);
  void openInPlace(const std::function<void()>& beforeWaiting = {});
  void replace(const std::string& target, const struct stat& old);
  bool openTemporary(const std::string& folder, const std::string& target, mode_t mode);
  void dropTemporary();
  void fail(int error);
  void discard();

  std::string path_;
  std::string target_;     // what the temporary file becomes (the path, or what its link names)
  std::string temporary_;  // empty when written in place
  int fd_ = -1;
  bool seekable_ = false;
  bool handedOver_ = false;  // set by commitFromSignal: the file is no longer ours to remove
  std::string problem_;
};

// For a signal handler on the way out: removes every temporary file that an OutputFile of this
// process holds at that moment (unlink only), so that each target stays as it was.
void removeTemporaryFilesFromSignal() noexcept;
// Handlers for the ending signals that remove the temporary files and then hand the signal on
// (platform/ending_signals.h). For a program whose files are worth nothing unfinished.
void removeTemporaryFilesOnEndingSignals();

// Writes `bytes` as the whole file at `path`. Empty when done, else why not.
std::optional<std::string> writeWholeFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace tavro
