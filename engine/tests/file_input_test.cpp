/*
 * Runs the whole-file read and the piecewise FileInput against real files, devices, folders and
 * FIFOs. A table pairs each kind of path with its cap and expected outcome, and one loop prepares,
 * reads and checks each row. The FIFO tests need a second thread, since a FIFO has no size to go
 * by and its end comes when the writer closes. Where a read runs in its own thread, its result is
 * looked at after the join.
 */
#include "korvena/file_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "scratch_folder.h"

namespace korvena {
namespace {

namespace fs = std::filesystem;

// More than one read's chunk, with every byte value, so that a lost or
// repeated chunk or a text-mode read shows.
std::string Content(std::size_t size) {
  std::string bytes(size, '\0');
  // 7 is odd, so i * 7 alone takes all 256 values and then repeats every 256 bytes; i / 251 shifts
  // each round so that blocks differ. Byte 0 is 0, while byte 65536 is 0 + 261 & 0xff = 5, so a 64
  // KiB block given twice is noticed.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return bytes;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  // The stream is a temporary: it is flushed and closed at the end of this statement, so the bytes
  // are in the file before a read starts.
  std::ofstream(path, std::ios::binary) << bytes;
}

struct ReadCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture; what they need comes
  // through folder.
  std::string (*prepare)(const fs::path& folder);  // the path to read
  // The largest size still read: with 1000, a file of 1000 bytes is Read and one of 1001 is
  // TooLarge.
  std::int64_t cap;
  FileRead::Outcome outcome;
  int error;
  // Checked for each outcome, so a 0 beside TooLarge or Failed demands that no partial bytes are
  // handed back.
  std::size_t size;  // of the bytes read, when read
};

const ReadCase kReadCases[] = {
    {"regular file",
     [](const fs::path& f) {
       WriteFile(f / "a", Content(200000));
       return (f / "a").string();
     },
     kMaxReadBytes, FileRead::Outcome::Read, 0, 200000},
    {"exactly the cap",
     [](const fs::path& f) {
       WriteFile(f / "a", Content(1000));
       return (f / "a").string();
     },
     1000, FileRead::Outcome::Read, 0, 1000},
    {"empty file",
     [](const fs::path& f) {
       WriteFile(f / "a", "");
       return (f / "a").string();
     },
     kMaxReadBytes, FileRead::Outcome::Read, 0, 0},
    {"one byte over the cap",
     [](const fs::path& f) {
       WriteFile(f / "a", Content(1001));
       return (f / "a").string();
     },
     1000, FileRead::Outcome::TooLarge, 0, 0},
    // Endless, and of no size: only the count of bytes read stops it.
    {"/dev/zero", [](const fs::path&) { return std::string("/dev/zero"); }, 300000,
     FileRead::Outcome::TooLarge, 0, 0},
    {"/dev/null", [](const fs::path&) { return std::string("/dev/null"); }, kMaxReadBytes,
     FileRead::Outcome::Read, 0, 0},
    {"missing file", [](const fs::path& f) { return (f / "missing").string(); }, kMaxReadBytes,
     FileRead::Outcome::Failed, ENOENT, 0},
    {"folder", [](const fs::path& f) { return f.string(); }, kMaxReadBytes,
     FileRead::Outcome::Failed, EISDIR, 0},
    {"empty path", [](const fs::path&) { return std::string(); }, kMaxReadBytes,
     FileRead::Outcome::Failed, ENOENT, 0},
};

TEST(ReadWholeFile, EachKindOfPath) {
  int index = 0;
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.name);
    // The index gives each case its own folder name, so the file "a" of one case is not met by the
    // next.
    ScratchFolder folder("case" + std::to_string(index++));
    const std::string path = c.prepare(folder.Path());
    Progress progress;
    const FileRead read = ReadWholeFile(path, ProgressPart(&progress), c.cap);
    EXPECT_EQ(read.outcome, c.outcome);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.bytes.size(), c.size);
    // The devices lie outside the folder and have no Content to compare with.
    if (read.Ok() && path.starts_with(folder.Path().string())) {
      // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both strings, up to 200000 bytes
      // each, on a mismatch.
      EXPECT_TRUE(read.bytes == Content(c.size)) << "the bytes differ from the file's";
      if (c.size > 0) {
        EXPECT_EQ(progress.Fraction(), 1.0);
      }
    }
  }
}

TEST(ReadWholeFile, FailureIsTheSystemsText) {
  EXPECT_EQ(ReadWholeFile("/nonexistent/korvena").Failure(), "No such file or directory");
  EXPECT_EQ(ReadWholeFile("/").Failure(), "Is a directory");
  EXPECT_EQ(ReadWholeFile("/dev/null").Failure(), "");
}

TEST(ReadWholeFile, StopAskedBeforeReadsNothing) {
  Progress progress;
  progress.RequestStop();
  // /dev/zero never ends, so the outcome can be Stopped only if the request is noticed.
  EXPECT_EQ(ReadWholeFile("/dev/zero", ProgressPart(&progress)).outcome,
            FileRead::Outcome::Stopped);
}

// A FIFO nobody writes to: the read waits, yet a stop from another thread
// ends it promptly, where a blocking open or read would never return.
TEST(ReadWholeFile, FifoWithoutWriterIsStoppedFromAnotherThread) {
  ScratchFolder folder("fifo-stop");
  const fs::path fifo = folder.Path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Progress progress;
  // Atomic because this thread looks at it while the reader may be setting it; read itself is
  // plain and must wait for the join.
  std::atomic<bool> ended{false};
  std::chrono::steady_clock::time_point asked;
  FileRead read;
  std::thread reader([&] {
    read = ReadWholeFile(fifo, ProgressPart(&progress));
    ended = true;
  });
  // Gives the reader time to reach its wait, so that the stop meets a read under way and not one
  // yet to begin.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(ended) << "the read should wait for a writer";
  asked = std::chrono::steady_clock::now();
  progress.RequestStop();
  reader.join();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1000));
  EXPECT_EQ(read.outcome, FileRead::Outcome::Stopped);
  EXPECT_TRUE(read.bytes.empty());
}

// The writer comes after the read has begun and writes in pieces with pauses;
// the read ends with all of it once the writer closes.
TEST(ReadWholeFile, FifoWithWriterGivesAllItWrote) {
  ScratchFolder folder("fifo-writer");
  const fs::path fifo = folder.Path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string content = Content(300000);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    // This open blocks until the FIFO has a reader, so no bytes are written before the read has
    // opened it.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Three pieces, at 0, 100000 and 200000.
    for (std::size_t at = 0; at < content.size(); at += 100000) {
      std::size_t left = std::min<std::size_t>(100000, content.size() - at);
      const char* from = content.data() + at;
      // write may take fewer bytes than asked, so from and left move on by what it took.
      while (left > 0) {
        const ssize_t n = ::write(fd, from, left);
        ASSERT_GT(n, 0);
        from += n;
        left -= static_cast<std::size_t>(n);
      }
      // The pause leaves the FIFO open but with nothing new in it, which the read must not take
      // for the end. After the last piece it also keeps the end back until the close.
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    ::close(fd);
  });
  const FileRead read = ReadWholeFile(fifo);
  // Joined before the ASSERT below, which returns on failure: destroying a thread still joinable
  // would end the whole test program.
  writer.join();
  ASSERT_EQ(read.outcome, FileRead::Outcome::Read);
  EXPECT_TRUE(read.bytes == content) << "got " << read.bytes.size() << " bytes";
}

}  // namespace
}  // namespace korvena

namespace korvena {
namespace {

// A file read a piece at a time: pieces as asked, a seek back, the end; a
// FIFO is read on but cannot seek.
TEST(FileInput, ReadsInPiecesAndSeeksWhereItCan) {
  ScratchFolder folder("input-pieces");
  const std::string path = (folder.Path() / "f").string();
  std::ofstream(path) << "abcdefghij";
  FileInput file;
  ASSERT_TRUE(file.Open(path));
  EXPECT_TRUE(file.Seekable());
  EXPECT_EQ(file.Size(), 10);
  char buffer[16] = {};
  EXPECT_EQ(file.Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  // Two back from the end of 10 bytes is 8, whatever the position was; the next read asks for 16
  // and gets the 2 that remain.
  EXPECT_EQ(file.Seek(-2, SEEK_END), 8);
  EXPECT_EQ(file.Read(buffer, 16), 2);
  EXPECT_EQ(std::string(buffer, 2), "ij");
  EXPECT_EQ(file.Read(buffer, 16), 0);
  EXPECT_EQ(file.Position(), 10);

  const std::string fifo = (folder.Path() / "p").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing waits for a reader, so it needs its own thread; on this one it
  // would block before stream.Open is reached.
  std::thread writer([&] { std::ofstream(fifo) << "xyz"; });
  FileInput stream;
  ASSERT_TRUE(stream.Open(fifo));
  EXPECT_FALSE(stream.Seekable());
  // The refused seek must do no harm: the bytes still all arrive below, and Error() is still 0 at
  // the end.
  EXPECT_EQ(stream.Seek(0, SEEK_SET), -1);
  std::string all;
  // The loop ends on 0 as well as on a negative result; the check of Error() afterwards tells the
  // end from a failure.
  for (std::int64_t got; (got = stream.Read(buffer, 16)) > 0;) all.append(buffer, got);
  writer.join();
  EXPECT_EQ(all, "xyz");
  EXPECT_EQ(stream.Error(), 0);

  FileInput folderInput;
  // A folder is refused at Open already, not at the first Read.
  EXPECT_FALSE(folderInput.Open(folder.Path().string()));
  EXPECT_EQ(folderInput.Error(), EISDIR);
}

}  // namespace
}  // namespace korvena
