// Reading a whole file, capped and stoppable.
//
// References:
//   [fifo] pipe(7), open(2): opening a FIFO for reading with O_NONBLOCK
//          succeeds at once, writer or not; read(2) then gives 0 while no
//          writer has come. Linux's poll(2) reports POLLHUP only once a
//          writer has come and gone since the open, so a poll that reports
//          nothing means "no writer yet" and one that reports POLLHUP, with
//          read(2) giving 0, means the end.
#include "korvena/file_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "error_text.h"

namespace korvena {
namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 16;

FileRead Failed(int error) {
  FileRead read;
  read.outcome = FileRead::Outcome::Failed;
  read.error = error;
  return read;
}

FileRead Ended(FileRead::Outcome outcome) {
  FileRead read;
  read.outcome = outcome;
  return read;
}

// Closes the descriptor when the read ends, however it ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string FileRead::Failure() const {
  return outcome == Outcome::Failed ? detail::ErrorText(error) : std::string();
}

FileRead ReadWholeFile(const std::string& path, ProgressPart progress, std::int64_t maxBytes) {
  maxBytes = std::max<std::int64_t>(maxBytes, 0);
  if (progress.StopRequested()) return Ended(FileRead::Outcome::Stopped);
  if (path.empty()) return Failed(ENOENT);
  // Never blocks, whatever the path leads to [fifo].
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failed(errno);
  const Descriptor file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return Failed(errno);
  if (S_ISDIR(info.st_mode)) return Failed(EISDIR);
  const bool regular = S_ISREG(info.st_mode);
  if (regular && info.st_size > maxBytes) return Ended(FileRead::Outcome::TooLarge);

  FileRead read;
  if (regular) read.bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[kChunkBytes];
  for (;;) {
    if (progress.StopRequested()) return Ended(FileRead::Outcome::Stopped);
    if (!regular) {
      pollfd waiting{fd, POLLIN, 0};
      const int ready = ::poll(&waiting, 1, kReadPollMs);
      if (ready < 0 && errno != EINTR) return Failed(errno);
      if (ready <= 0) continue;  // no writer yet, or no data yet
    }
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return Failed(errno);
    }
    if (static_cast<std::int64_t>(read.bytes.size()) + got > maxBytes) {
      return Ended(FileRead::Outcome::TooLarge);
    }
    read.bytes.append(buffer, static_cast<std::size_t>(got));
    if (regular && info.st_size > 0) {
      progress.Set(static_cast<double>(read.bytes.size()) / static_cast<double>(info.st_size));
    }
  }
  read.outcome = FileRead::Outcome::Read;
  return read;
}

}  // namespace korvena
