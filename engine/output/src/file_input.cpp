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

}  // namespace

std::string FileRead::Failure() const {
  return outcome == Outcome::Failed ? detail::ErrorText(error) : std::string();
}

FileInput::~FileInput() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t FileInput::Fail(int error) {
  if (error_ == 0) error_ = error;
  stopped_ = error_ == ECANCELED;
  return -1;
}

bool FileInput::Open(const std::string& path) {
  if (fd_ >= 0) return Fail(EBADF) >= 0;
  if (stop_.StopRequested()) return Fail(ECANCELED) >= 0;
  if (path.empty()) return Fail(ENOENT) >= 0;
  // Never blocks, whatever the path leads to [fifo].
  do {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return Fail(errno) >= 0;
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return Fail(errno) >= 0;
  if (S_ISDIR(info.st_mode)) return Fail(EISDIR) >= 0;
  if (S_ISREG(info.st_mode)) size_ = info.st_size;
  return true;
}

std::int64_t FileInput::Read(char* buffer, std::int64_t size) {
  if (fd_ < 0 || error_ != 0) return Fail(error_ != 0 ? error_ : EBADF);
  if (size <= 0) return 0;
  for (;;) {
    if (stop_.StopRequested()) return Fail(ECANCELED);
    if (!Seekable()) {
      pollfd waiting{fd_, POLLIN, 0};
      const int ready = ::poll(&waiting, 1, kReadPollMs);
      if (ready < 0 && errno != EINTR) return Fail(errno);
      if (ready <= 0) continue;  // no writer yet, or no data yet
    }
    const ssize_t got = ::read(fd_, buffer, static_cast<std::size_t>(size));
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return Fail(errno);
    }
    position_ += got;
    return got;
  }
}

std::int64_t FileInput::Seek(std::int64_t offset, int whence) {
  if (fd_ < 0 || error_ != 0) return Fail(error_ != 0 ? error_ : EBADF);
  if (!Seekable()) {
    errno = ESPIPE;
    return -1;  // not a failure of the reading: a stream cannot move
  }
  const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (at < 0) return -1;
  position_ = at;
  return position_;
}

std::string FileInput::Failure() const { return detail::ErrorText(error_); }

FileRead ReadWholeFile(const std::string& path, ProgressPart progress, std::int64_t maxBytes) {
  maxBytes = std::max<std::int64_t>(maxBytes, 0);
  FileInput file(progress);
  if (!file.Open(path)) {
    return file.Stopped() ? Ended(FileRead::Outcome::Stopped) : Failed(file.Error());
  }
  if (file.Size() > maxBytes) return Ended(FileRead::Outcome::TooLarge);

  FileRead read;
  if (file.Seekable()) read.bytes.reserve(static_cast<std::size_t>(file.Size()));
  char buffer[kChunkBytes];
  for (;;) {
    const std::int64_t got = file.Read(buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) return file.Stopped() ? Ended(FileRead::Outcome::Stopped) : Failed(file.Error());
    if (static_cast<std::int64_t>(read.bytes.size()) + got > maxBytes) {
      return Ended(FileRead::Outcome::TooLarge);
    }
    read.bytes.append(buffer, static_cast<std::size_t>(got));
    if (file.Size() > 0) {
      progress.Set(static_cast<double>(read.bytes.size()) / static_cast<double>(file.Size()));
    }
  }
  read.outcome = FileRead::Outcome::Read;
  return read;
}

}  // namespace korvena
