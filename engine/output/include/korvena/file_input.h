// Reading a whole file, the one way Korvena reads one: capped, with progress,
// and stoppable even while a FIFO has no writer or a device gives no data.
//
// A regular file is read as it is; anything else the path leads to (a FIFO,
// a character device) is opened without blocking and waited on in short
// polls, so that a stop is seen within about kReadPollMs. A folder is
// refused with EISDIR.
#pragma once

#include <cstdint>
#include <string>

#include "korvena/progress.h"

namespace korvena {

// The command line's cap, and the default: 256 MiB. A design file of the
// most taps a design may have takes about 60 MB.
inline constexpr std::int64_t kMaxReadBytes = std::int64_t{256} << 20;
// How long one wait for data lasts before the stop is looked at again, ms.
inline constexpr int kReadPollMs = 50;

struct FileRead {
  enum class Outcome {
    Read,      // bytes holds the whole file
    Failed,    // error holds the system's errno
    TooLarge,  // more than the cap; nothing kept
    Stopped,   // a stop was asked; nothing kept
  };
  Outcome outcome = Outcome::Failed;
  std::string bytes;
  int error = 0;

  bool Ok() const { return outcome == Outcome::Read; }
  // The system's text for error, e.g. "No such file or directory", in the
  // calling thread's locale; empty unless Failed.
  std::string Failure() const;
};

// The bytes of the file at path, at most maxBytes (>= 0) of them. progress
// hears bytes read / size for a regular file (nothing for a stream, whose
// size is unknown) and may stop the read at any wait or chunk.
FileRead ReadWholeFile(const std::string& path, ProgressPart progress = {},
                       std::int64_t maxBytes = kMaxReadBytes);

// A file read a piece at a time, for what is read as a stream in bounded
// memory however long it is (a signal to filter): opened and waited on as
// ReadWholeFile does, and stopped by stop at any wait. ReadWholeFile reads
// through one. One thread at a time.
class FileInput {
 public:
  explicit FileInput(ProgressPart stop = {}) : stop_(stop) {}
  ~FileInput();
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;

  // Opens path; false with Error() set (EISDIR for a folder, ECANCELED when
  // stopped).
  bool Open(const std::string& path);
  // Reads up to size bytes into buffer: how many, 0 at the end, -1 on a
  // failure or a stop (Error() says which).
  std::int64_t Read(char* buffer, std::int64_t size);
  // Moves to offset from the start (whence SEEK_SET), from here (SEEK_CUR)
  // or from the end (SEEK_END): the new position, or -1 (ESPIPE for a
  // stream).
  std::int64_t Seek(std::int64_t offset, int whence);
  std::int64_t Position() const { return position_; }
  // The size of a regular file; -1 for a stream.
  std::int64_t Size() const { return size_; }
  bool Seekable() const { return size_ >= 0; }
  int Error() const { return error_; }
  bool Stopped() const { return stopped_; }
  // The system's text for Error(), empty before one.
  std::string Failure() const;

 private:
  std::int64_t Fail(int error);

  ProgressPart stop_;
  int fd_ = -1;
  std::int64_t size_ = -1;
  std::int64_t position_ = 0;
  int error_ = 0;
  bool stopped_ = false;
};

}  // namespace korvena
