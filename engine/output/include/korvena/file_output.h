// Writing Korvena's output: to an open descriptor such as standard output, or
// to a file that is replaced only once all of it is on disk, and report lines
// to either through one buffer.
//
// A regular file (or a name not yet taken) is written to a temporary file
// beside it, ".korvena-" and six random characters, which keeps the old
// file's permission bits, owner and group and takes its name once every byte
// is synced; until then, and when any step fails, the old file keeps what it
// held and the temporary is removed. A symbolic link is followed and its
// target replaced that way, the link left a link. Anything else (a FIFO, a
// device, /dev/stdout and the other links of /proc) is opened and written
// straight through.
//
// An existing file the user may not write is refused (EACCES) and left as it
// is. One the user may write in a folder they may not is written in place:
// truncated at the first write and written straight through, which is not
// atomic: a failure or stop mid-way leaves it part written.
//
// A write killed before its end (SIGKILL, a crash) leaves its temporary
// behind; making a temporary removes those in its folder that are a day
// old: regular files of the user's own named exactly as above.
//
// Nothing here keeps state between objects but the list of temporaries that
// InstallWriteCleanup's handler removes, so a worker thread may write a file
// while another writes its own. The reasons of failures are the system's
// texts, in the language of the calling thread's locale (LC_MESSAGES).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "korvena/progress.h"
#include "korvena/report.h"

struct stat;  // <sys/stat.h>

namespace korvena {

// Where bytes go. After the first failed Write nothing more is written, and
// Failure() gives the system's reason.
class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  virtual bool Write(std::string_view bytes) = 0;
  virtual std::string Failure() const = 0;
};

// An open descriptor such as standard output, written with write(2), again
// where a signal cut a write short. The descriptor stays open.
class DescriptorOutput final : public ByteOutput {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) {}
  bool Write(std::string_view bytes) override;
  std::string Failure() const override;
  int Error() const { return error_; }  // errno of the failure, 0 before one

 private:
  int fd_;
  int error_ = 0;
};

// The one way Korvena writes a file (see the top of this header). Open, Write
// as often as needed, then Commit; destroyed before Commit succeeded, it
// removes its temporary and leaves the target as it was. One thread at a time.
//
// stop, when it has a Progress, may end the write from another thread: while
// Open waits for a FIFO's reader or Write for room in it, it is looked at
// every 50 ms, and before every write and the Commit. Once it asks, nothing
// more is written, the temporary is removed, the call returns false and
// Stopped() is true. Without one the writer waits as long as it takes.
class FileWriter final : public ByteOutput {
 public:
  explicit FileWriter(std::string path, ProgressPart stop = {});
  ~FileWriter() override;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Finds what the path leads to and opens it, or a temporary beside it. For
  // a FIFO, waits until a reader opens it (or a stop is asked).
  bool Open();
  bool Write(std::string_view bytes) override;
  // Where a regular file is written (its temporary, or the file itself in
  // place), the next Write goes to offset instead, as a file format that
  // fills in its header last wants; false, the write going on where it
  // was, for a pipe or a device (Seekable() false).
  bool Seek(std::int64_t offset);
  bool Seekable() const { return seekable_; }
  std::int64_t Position() const { return position_; }
  // The bytes the file holds so far.
  std::int64_t Size() const { return size_; }
  // True only once every byte is on disk under the target's name (for a pipe
  // or device, once every byte is handed over and the descriptor closed).
  bool Commit();
  // The system's text for Error(), e.g. "No space left on device"; empty
  // before a failure.
  std::string Failure() const override;
  int Error() const { return error_; }  // errno of the first failure, 0 before one
  // Whether the writer ended because stop asked it to (Error() is then ECANCELED).
  bool Stopped() const { return stopped_; }

 private:
  bool OpenStraight(const std::string& path);    // no temporary, no rename
  bool OpenTemporary(const struct ::stat* old);  // old: the file replaced, or null
  bool OpenInPlace();                            // target_ itself, truncated later
  bool Truncate();                               // the first time in place only
  // Closes what is open and removes the temporary; keeps error_.
  void Discard();
  bool Fail(int error);  // records error (the first one only), discards, false
  bool Stop();           // Fail(ECANCELED), Stopped() unless a failure came first

  std::string path_;  // as given
  ProgressPart stop_;
  std::string target_;     // the file the bytes end up in, links followed
  std::string temporary_;  // empty when writing straight through
  int fd_ = -1;
  int slot_ = -1;      // the temporary's entry in the signal cleanup list, -1 for none
  unsigned mode_ = 0;  // permission bits kept from the file replaced, 0 for a new file
  int error_ = 0;
  bool committed_ = false;
  bool stopped_ = false;
  bool truncate_ = false;  // written in place, not yet truncated
  bool seekable_ = false;  // a regular file of our own to write
  std::int64_t position_ = 0;
  std::int64_t size_ = 0;
};

// Report lines to a ByteOutput through one 64 KiB buffer, each followed by
// lineEnd; bytes of a binary file written as they are. After each buffer written it sets progress
// to the lines written so far / expectedLines (when expectedLines > 0), and once
// progress.StopRequested() it stops: Line and Flush return false, as they do
// after a failed write, and Stopped() tells the two apart.
class LineOutput final : public ReportSink {
 public:
  LineOutput(ByteOutput& out, std::string_view lineEnd, ProgressPart progress = {},
             std::int64_t expectedLines = 0);

  bool Line(std::string_view text) override;
  // What is buffered, then bytes unchanged (whatever lineEnd is).
  bool Bytes(std::string_view bytes) override;
  // Writes what is buffered; false once a write failed or a stop was asked.
  bool Flush();
  bool Stopped() const { return stopped_; }

 private:
  static constexpr std::size_t kFlushSize = 1 << 16;
  ByteOutput& out_;
  std::string lineEnd_;
  ProgressPart progress_;
  std::int64_t expected_;
  std::string buffer_;
  std::int64_t buffered_ = 0;  // lines in buffer_
  std::int64_t written_ = 0;
  bool failed_ = false;
  bool stopped_ = false;
};

// Makes SIGINT, SIGTERM and SIGHUP remove the temporaries of the writes in
// progress and then end the program by the same signal, so that its exit
// status is the usual one. A signal the process ignores (under nohup) stays
// ignored, and one the program handles itself keeps its handler. SIGXFSZ is
// ignored, so that writing past the file size limit (ulimit -f) is a failed
// write with EFBIG, reported like any other, not the end of the program.
// Call it once, early; calling it again changes nothing.
void InstallWriteCleanup();

}  // namespace korvena
