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

}  // namespace korvena
