#include "korvena/file_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <locale.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "disk_calls.h"
#include "scratch_folder.h"

namespace korvena {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

void WriteOld(const fs::path& file, mode_t mode) {
  std::ofstream(file) << "old\n";
  ::chmod(file.c_str(), mode);
}

// Every name under folder, relative to it.
std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.insert(entry.path().lexically_relative(folder).string());
  }
  return names;
}

// The temporaries a FileWriter left in folder.
std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".korvena-")) names.push_back(name);
  }
  return names;
}

// The size and a hash of text, with its start: enough to tell contents apart
// in a failure's message without printing 100 KB.
std::string Summary(const std::string& text) {
  return std::to_string(text.size()) + " bytes, hash " +
         std::to_string(std::hash<std::string>{}(text)) + ": " + text.substr(0, 24);
}

// About 100 KB, lines that differ, so that a piece written twice or lost shows.
std::string Content() {
  std::string text;
  for (int i = 0; i < 8000; ++i) text += "  h[" + std::to_string(i) + "] = +0.000000\n";
  return text;
}

// Writes text in pieces of 4 KiB, as LineOutput hands over its buffers.
bool WriteInPieces(FileWriter& writer, std::string_view text) {
  for (std::size_t at = 0; at < text.size(); at += 4096) {
    if (!writer.Write(text.substr(at, 4096))) return false;
  }
  return true;
}

// The soft limit on the size of files this process writes, for as long as it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

// Takes from the calling thread, for as long as it lives, the capabilities
// that let root write past permission bits, so that a read-only folder is
// read-only to the tests that CI runs as root too.
class WithoutOverride {
 public:
  WithoutOverride() {
    ::syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
      lowered[capability / 32].effective &= ~(1u << (capability % 32));
    }
    ::syscall(SYS_capset, &header_, lowered);
  }
  ~WithoutOverride() { ::syscall(SYS_capset, &header_, saved_); }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
};

// A case's path, and the file the bytes should end up in (links followed).
struct Setting {
  std::string path;
  std::string end;
};

constexpr mode_t kAnyMode = 0xffff;

struct FileCase {
  const char* name;
  Setting (*prepare)(const fs::path& folder);
  int error;           // the errno expected, 0 when the write commits
  const char* reason;  // Failure() with that error
  mode_t type;         // of the end afterwards
  mode_t mode;         // its permission bits afterwards, or kAnyMode
  rlim_t sizeLimit;    // RLIMIT_FSIZE while writing, 0 for none
  bool unprivileged;   // written without root's override of permission bits
};

// Under umask 027, so that a new file's mode shows the umask applied.
const FileCase kFileCases[] = {
    {"new file",
     [](const fs::path& f) {
       return Setting{f / "new.txt", f / "new.txt"};
     },
     0, nullptr, S_IFREG, 0640, 0, false},
    {"private file",
     [](const fs::path& f) {
       WriteOld(f / "private.txt", 0600);
       return Setting{f / "private.txt", f / "private.txt"};
     },
     0, nullptr, S_IFREG, 0600, 0, false},
    {"executable",
     [](const fs::path& f) {
       WriteOld(f / "run.sh", 0755);
       return Setting{f / "run.sh", f / "run.sh"};
     },
     0, nullptr, S_IFREG, 0755, 0, false},
    // Owned by another user where the tests may give files away (as root):
    // the owner is set before the mode, or the set-user-ID bit would go. Run
    // as any other user, the writes clear that bit and Commit sets it again.
    {"set-user-ID file of another owner",
     [](const fs::path& f) {
       WriteOld(f / "suid", 0644);
       if (::geteuid() == 0) (void)::chown((f / "suid").c_str(), 65534, 65534);
       ::chmod((f / "suid").c_str(), 04755);
       return Setting{f / "suid", f / "suid"};
     },
     0, nullptr, S_IFREG, 04755, 0, false},
    {"symbolic link",
     [](const fs::path& f) {
       WriteOld(f / "real.txt", 0604);
       fs::create_symlink("real.txt", f / "link");
       return Setting{f / "link", f / "real.txt"};
     },
     0, nullptr, S_IFREG, 0604, 0, false},
    {"links relative to their own folders",
     [](const fs::path& f) {
       WriteOld(f / "real.txt", 0600);
       fs::create_directory(f / "sub");
       fs::create_symlink("../real.txt", f / "sub" / "inner");
       fs::create_symlink("sub/inner", f / "outer");
       return Setting{f / "outer", f / "real.txt"};
     },
     0, nullptr, S_IFREG, 0600, 0, false},
    {"dangling link",
     [](const fs::path& f) {
       fs::create_symlink("made.txt", f / "link");
       return Setting{f / "link", f / "made.txt"};
     },
     0, nullptr, S_IFREG, 0640, 0, false},
    {"FIFO",
     [](const fs::path& f) {
       ::mkfifo((f / "fifo").c_str(), 0600);
       return Setting{f / "fifo", f / "fifo"};
     },
     0, nullptr, S_IFIFO, 0600, 0, false},
    {"/dev/null",
     [](const fs::path&) {
       return Setting{"/dev/null", "/dev/null"};
     },
     0, nullptr, S_IFCHR, kAnyMode, 0, false},
    {"/dev/full",
     [](const fs::path&) {
       return Setting{"/dev/full", "/dev/full"};
     },
     ENOSPC, "No space left on device", S_IFCHR, kAnyMode, 0, false},
    {"past the file size limit",
     [](const fs::path& f) {
       WriteOld(f / "big.txt", 0644);
       return Setting{f / "big.txt", f / "big.txt"};
     },
     EFBIG, "File too large", S_IFREG, 0644, 8192, false},
    // The temporary's name must fit where the target's does.
    {"250-byte name",
     [](const fs::path& f) {
       const fs::path file = f / std::string(250, 'n');
       WriteOld(file, 0600);
       return Setting{file, file};
     },
     0, nullptr, S_IFREG, 0600, 0, false},
    {"missing folder",
     [](const fs::path& f) {
       return Setting{f / "missing" / "f.txt", f / "missing" / "f.txt"};
     },
     ENOENT, "No such file or directory", 0, kAnyMode, 0, false},
    // No temporary can be made there: the file is written in place.
    {"read-only folder",
     [](const fs::path& f) {
       fs::create_directory(f / "ro");
       WriteOld(f / "ro" / "f.txt", 0644);
       ::chmod((f / "ro").c_str(), 0555);
       return Setting{f / "ro" / "f.txt", f / "ro" / "f.txt"};
     },
     0, nullptr, S_IFREG, 0644, 0, true},
    {"read-only file",
     [](const fs::path& f) {
       WriteOld(f / "f.txt", 0444);
       return Setting{f / "f.txt", f / "f.txt"};
     },
     EACCES, "Permission denied", S_IFREG, 0444, 0, true},
    {"read-only file in a read-only folder",
     [](const fs::path& f) {
       fs::create_directory(f / "ro");
       WriteOld(f / "ro" / "f.txt", 0444);
       ::chmod((f / "ro").c_str(), 0555);
       return Setting{f / "ro" / "f.txt", f / "ro" / "f.txt"};
     },
     EACCES, "Permission denied", S_IFREG, 0444, 0, true},
    {"folder",
     [](const fs::path& f) {
       fs::create_directory(f / "sub");
       return Setting{f / "sub", f / "sub"};
     },
     EISDIR, "Is a directory", S_IFDIR, kAnyMode, 0, false},
    {"link loop",
     [](const fs::path& f) {
       fs::create_symlink("b", f / "a");
       fs::create_symlink("a", f / "b");
       return Setting{f / "a", f / "a"};
     },
     ELOOP, "Too many levels of symbolic links", S_IFLNK, kAnyMode, 0, false},
};

// Each case: what the file holds afterwards, its type and mode, its owner,
// that a link stays a link, and that nothing is left beside it.
TEST(FileWriter, WritesOrKeepsEachKindOfTarget) {
  InstallWriteCleanup();  // without it, the size limit's SIGXFSZ ends the tests
  const mode_t umaskBefore = ::umask(027);
  const std::string content = Content();
  int index = 0;
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder("case" + std::to_string(index++));
    const Setting setting = c.prepare(folder.Path());

    struct stat pathBefore {};
    struct stat endBefore {};
    const bool pathExisted = ::lstat(setting.path.c_str(), &pathBefore) == 0;
    const bool endExisted = ::lstat(setting.end.c_str(), &endBefore) == 0;
    const std::string old = endExisted && S_ISREG(endBefore.st_mode) ? ReadAll(setting.end) : "";
    std::set<std::string> entries = Entries(folder.Path());

    // A FIFO has its reader before the writer opens it, and the test holds it
    // open for writing too until the writer is done, so that the reader ends
    // then, whatever the writer did.
    std::string fromFifo;
    std::thread reader;
    int keeper = -1;
    if (endExisted && S_ISFIFO(endBefore.st_mode)) {
      keeper = ::open(setting.end.c_str(), O_RDWR | O_CLOEXEC);
      const int readEnd = ::open(setting.end.c_str(), O_RDONLY | O_CLOEXEC);
      reader = std::thread([&fromFifo, readEnd] {
        char bytes[4096];
        for (ssize_t n; (n = ::read(readEnd, bytes, sizeof bytes)) > 0;) {
          fromFifo.append(bytes, static_cast<std::size_t>(n));
        }
        ::close(readEnd);
      });
    }
    FileWriter writer(setting.path);
    bool committed = false;
    {
      std::optional<FileSizeLimit> limit;
      if (c.sizeLimit != 0) limit.emplace(c.sizeLimit);
      std::optional<WithoutOverride> withoutOverride;
      if (c.unprivileged) withoutOverride.emplace();
      committed = writer.Open() && WriteInPieces(writer, content) && writer.Commit();
    }
    if (keeper >= 0) ::close(keeper);
    if (reader.joinable()) reader.join();

    EXPECT_EQ(committed, c.error == 0);
    EXPECT_EQ(writer.Error(), c.error);
    EXPECT_EQ(writer.Failure(), c.reason != nullptr ? c.reason : "");

    struct stat endAfter {};
    const bool endExists = ::lstat(setting.end.c_str(), &endAfter) == 0;
    EXPECT_EQ(endExists, endExisted || committed);
    if (endExists) {
      EXPECT_EQ(endAfter.st_mode & S_IFMT, c.type);
      if (c.mode != kAnyMode) {
        EXPECT_EQ(endAfter.st_mode & 07777, c.mode);
      }
      if (S_ISREG(endAfter.st_mode)) {
        EXPECT_EQ(Summary(ReadAll(setting.end)), Summary(committed ? content : old));
      }
      if (endExisted) {
        EXPECT_EQ(endAfter.st_uid, endBefore.st_uid);
        EXPECT_EQ(endAfter.st_gid, endBefore.st_gid);
      } else {
        EXPECT_EQ(endAfter.st_uid, ::geteuid());
      }
    }
    if (S_ISFIFO(c.type)) {
      EXPECT_EQ(Summary(fromFifo), Summary(content));
    }
    if (pathExisted) {
      struct stat pathAfter {};
      ASSERT_EQ(::lstat(setting.path.c_str(), &pathAfter), 0);
      EXPECT_EQ(pathAfter.st_mode & S_IFMT, pathBefore.st_mode & S_IFMT);
    }

    if (committed && !endExisted) {
      entries.insert(
          fs::path(setting.end).lexically_normal().lexically_relative(folder.Path()).string());
    }
    EXPECT_EQ(Entries(folder.Path()), entries);
    const fs::path endFolder = fs::path(setting.end).parent_path();
    if (fs::is_directory(endFolder)) {
      EXPECT_EQ(Temporaries(endFolder), std::vector<std::string>());
    }
  }
  ::umask(umaskBefore);
}

// /proc/self/fd/N, which /dev/stdout links to, is opened as named: a pipe
// gets the bytes, and a regular file gets them after what its descriptor has
// written, not over it from the start.
TEST(FileWriter, DescriptorPathsOfProcAreWrittenThrough) {
  ScratchFolder folder("proc");
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const fs::path link = folder.Path() / "stdout";
  fs::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), link);
  FileWriter toPipe(link);
  EXPECT_TRUE(toPipe.Open() && toPipe.Write("through the pipe\n") && toPipe.Commit())
      << toPipe.Failure();
  ::close(ends[1]);
  char bytes[64];
  const ssize_t read = ::read(ends[0], bytes, sizeof bytes);
  ::close(ends[0]);
  EXPECT_EQ(std::string(bytes, read > 0 ? static_cast<std::size_t>(read) : 0),
            "through the pipe\n");
  EXPECT_TRUE(fs::is_symlink(link));

  const fs::path file = folder.Path() / "redirected.txt";
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "first\n", 6), 6);
  FileWriter toFile("/proc/self/fd/" + std::to_string(fd));
  EXPECT_TRUE(toFile.Open() && toFile.Write("second\n") && toFile.Commit()) << toFile.Failure();
  ::close(fd);
  EXPECT_EQ(ReadAll(file), "first\nsecond\n");
  EXPECT_EQ(Temporaries(folder.Path()), std::vector<std::string>());
}

// The disk calls a commit makes, each with the inode it is made on: fsync on
// the descriptor's file, rename on the file renamed. failSync makes the next
// fsync fail with EIO.
struct DiskLog {
  std::vector<std::pair<std::string, ino_t>> calls;
  bool failSync = false;
};
DiskLog diskLog;

int LoggedSync(int fd) {
  struct stat st {};
  ::fstat(fd, &st);
  diskLog.calls.emplace_back("fsync", st.st_ino);
  if (std::exchange(diskLog.failSync, false)) {
    errno = EIO;
    return -1;
  }
  return ::fsync(fd);
}

int LoggedRename(const char* from, const char* to) {
  struct stat st {};
  ::stat(from, &st);
  diskLog.calls.emplace_back("rename", st.st_ino);
  return ::rename(from, to);
}

// The writer's disk calls swapped for a scope, the system's restored after.
class DiskCallsSwapped {
 public:
  explicit DiskCallsSwapped(detail::DiskCalls calls) : system_(detail::Disk()) {
    detail::Disk() = calls;
  }
  ~DiskCallsSwapped() { detail::Disk() = system_; }
  DiskCallsSwapped(const DiskCallsSwapped&) = delete;
  DiskCallsSwapped& operator=(const DiskCallsSwapped&) = delete;

 private:
  detail::DiskCalls system_;
};

// A replaced file is synced before it takes its name, so that a crash leaves
// the old file or the whole new one; one that cannot be synced is not renamed
// at all.
TEST(FileWriter, SyncsTheDataBeforeTheRename) {
  const struct {
    const char* name;
    bool old;       // the target exists and is replaced
    bool failSync;  // the temporary's fsync fails
  } cases[] = {{"new file", false, false}, {"replaced", true, false}, {"sync fails", true, true}};
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder("synced" + std::to_string(index++));
    const fs::path file = folder.Path() / "filter.txt";
    if (c.old) WriteOld(file, 0644);
    const DiskCallsSwapped swapped({LoggedSync, LoggedRename});
    diskLog = {{}, c.failSync};
    FileWriter writer(file);
    ASSERT_TRUE(writer.Open() && writer.Write("new\n")) << writer.Failure();
    const std::vector<std::string> temporaries = Temporaries(folder.Path());
    ASSERT_EQ(temporaries.size(), 1u);
    struct stat temporary {};
    ASSERT_EQ(::stat((folder.Path() / temporaries.front()).c_str(), &temporary), 0);
    const ino_t written = temporary.st_ino;

    EXPECT_EQ(writer.Commit(), !c.failSync);
    EXPECT_EQ(writer.Error(), c.failSync ? EIO : 0);
    EXPECT_EQ(ReadAll(file), c.failSync ? "old\n" : "new\n");
    EXPECT_EQ(Temporaries(folder.Path()), std::vector<std::string>());
    // The temporary's data synced, and only then renamed; the folder's
    // sync that follows makes the rename last.
    ASSERT_GE(diskLog.calls.size(), 1u);
    EXPECT_EQ(diskLog.calls.front(), std::make_pair(std::string("fsync"), written));
    if (c.failSync) {
      EXPECT_EQ(diskLog.calls.size(), 1u);
    } else {
      ASSERT_GE(diskLog.calls.size(), 2u);
      EXPECT_EQ(diskLog.calls[1], std::make_pair(std::string("rename"), written));
    }
  }
}

// A write given up before Commit, as a stopped export is, leaves the file as
// it was and no temporary.
TEST(FileWriter, UncommittedWriteLeavesTheFileAsItWas) {
  ScratchFolder folder("uncommitted");
  const fs::path file = folder.Path() / "filter.txt";
  WriteOld(file, 0644);
  {
    FileWriter writer(file);
    ASSERT_TRUE(writer.Open());
    ASSERT_TRUE(writer.Write("new\n"));
    EXPECT_EQ(Temporaries(folder.Path()).size(), 1u);
  }
  EXPECT_EQ(ReadAll(file), "old\n");
  EXPECT_EQ(Temporaries(folder.Path()), std::vector<std::string>());
}

// Written in place (the folder takes no temporary), a write given up before
// its first bytes leaves the file as it was, not emptied.
TEST(FileWriter, InPlaceWriteGivenUpEarlyLeavesTheFile) {
  ScratchFolder folder("in-place");
  const fs::path file = folder.Path() / "filter.txt";
  WriteOld(file, 0644);
  ::chmod(folder.Path().c_str(), 0555);
  {
    const WithoutOverride withoutOverride;
    FileWriter writer(file);
    ASSERT_TRUE(writer.Open()) << writer.Failure();
  }
  ::chmod(folder.Path().c_str(), 0755);
  EXPECT_EQ(ReadAll(file), "old\n");
  EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"filter.txt"});
}

// Temporaries left by killed writes: only a day-old regular file of ours
// named exactly as ours are goes when a temporary is next made beside it.
TEST(FileWriter, StaleTemporariesAreRemoved) {
  ScratchFolder folder("stale");
  const auto make = [&](const std::string& name, int ageHours) {
    const fs::path path = folder.Path() / name;
    std::ofstream(path) << "left\n";
    const timespec times[2] = {{::time(nullptr) - ageHours * 3600L, 0},
                               {::time(nullptr) - ageHours * 3600L, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
  };
  make(".korvena-Ab3xY9", 48);   // removed
  make(".korvena-Zz0Qq1", 1);    // too fresh: a write under way
  make(".korvena-abc", 48);      // too short
  make(".korvena-abcdefg", 48);  // too long
  make(".korvena-ab-d_f", 48);   // not of [0-9A-Za-z]
  make("korvena-Ab3xY9", 48);    // no dot
  fs::create_directory(folder.Path() / ".korvena-Dir123");
  make(".korvena-Dir123/x", 48);
  fs::create_symlink("filter.txt", folder.Path() / ".korvena-Lnk123");
  make(".korvena-Oth123", 48);
  if (::geteuid() == 0) (void)::chown((folder.Path() / ".korvena-Oth123").c_str(), 65534, 65534);

  FileWriter writer(folder.Path() / "filter.txt");
  ASSERT_TRUE(writer.Open() && writer.Write("new\n") && writer.Commit()) << writer.Failure();
  std::set<std::string> expected = {"filter.txt",       ".korvena-Zz0Qq1",   ".korvena-abc",
                                    ".korvena-abcdefg", ".korvena-ab-d_f",   "korvena-Ab3xY9",
                                    ".korvena-Dir123",  ".korvena-Dir123/x", ".korvena-Lnk123"};
  if (::geteuid() == 0) expected.insert(".korvena-Oth123");
  EXPECT_EQ(Entries(folder.Path()), expected);
}

// A stop asked before anything is written: nothing reaches the file, the
// temporary goes, and the writer says it stopped rather than failed.
TEST(FileWriter, StopBeforeTheFirstWriteWritesNothing) {
  ScratchFolder folder("stop-first");
  const fs::path file = folder.Path() / "filter.txt";
  WriteOld(file, 0644);
  Progress progress;
  FileWriter writer(file, ProgressPart(&progress));
  ASSERT_TRUE(writer.Open());
  progress.RequestStop();
  EXPECT_FALSE(writer.Write("new\n"));
  EXPECT_FALSE(writer.Commit());
  EXPECT_TRUE(writer.Stopped());
  EXPECT_EQ(writer.Error(), ECANCELED);
  EXPECT_EQ(ReadAll(file), "old\n");
  EXPECT_EQ(Temporaries(folder.Path()), std::vector<std::string>());
}

// Everything a FIFO holds once the writer has ended, read without waiting.
std::string Drain(int fd) {
  std::string bytes;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

// A FIFO that blocks the writer, first with no reader (Open waits), then
// with a reader that reads nothing (Write waits for room): a stop from
// another thread ends each wait promptly, and nothing is written after it.
TEST(FileWriter, StopEndsAWaitOnAFifo) {
  for (const bool withReader : {false, true}) {
    SCOPED_TRACE(withReader ? "reader that reads nothing" : "no reader");
    ScratchFolder folder(withReader ? "fifo-full" : "fifo-alone");
    const fs::path fifo = folder.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = withReader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    Progress progress;
    std::atomic<bool> ended{false};
    bool written = true;
    bool stopped = false;
    std::thread writing([&] {
      FileWriter writer(fifo, ProgressPart(&progress));
      written = writer.Open() && WriteInPieces(writer, Content()) && writer.Commit();
      stopped = writer.Stopped();
      ended = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(ended) << "the writer should wait";
    const auto asked = std::chrono::steady_clock::now();
    progress.RequestStop();
    writing.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1000));
    EXPECT_FALSE(written);
    EXPECT_TRUE(stopped);
    // Opened now, the FIFO gets nothing: the stopped writer is gone.
    const int late = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(late, 0);
    const std::string got = Drain(withReader ? reader : late);
    if (withReader) {
      EXPECT_LT(got.size(), Content().size()) << "the pipe should have filled";
      ::close(reader);
    } else {
      EXPECT_EQ(got, "");
    }
    ::close(late);
  }
}

// A reader that comes late gets all of it: the writer waited for it.
TEST(FileWriter, FifoReaderThatComesLateGetsEverything) {
  ScratchFolder folder("fifo-late");
  const fs::path fifo = folder.Path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Progress progress;  // never asked to stop
  bool written = false;
  std::thread writing([&] {
    FileWriter writer(fifo, ProgressPart(&progress));
    written = writer.Open() && WriteInPieces(writer, Content()) && writer.Commit();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string got;
  char buffer[65536];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) {
    got.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(reader);
  writing.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(Summary(got), Summary(Content()));
}

// More writes at once than the signal cleanup keeps track of: each still
// lands whole.
TEST(FileWriter, MoreWritesAtOnceThanTheCleanupKeeps) {
  ScratchFolder folder("many");
  std::vector<std::unique_ptr<FileWriter>> writers;
  for (int i = 0; i < 24; ++i) {
    writers.push_back(std::make_unique<FileWriter>(folder.Path() / std::to_string(i)));
    ASSERT_TRUE(writers.back()->Open()) << i;
    ASSERT_TRUE(writers.back()->Write(std::to_string(i) + "\n")) << i;
  }
  for (auto& writer : writers) ASSERT_TRUE(writer->Commit()) << writer->Failure();
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(ReadAll(folder.Path() / std::to_string(i)), std::to_string(i) + "\n");
  }
  EXPECT_EQ(Temporaries(folder.Path()), std::vector<std::string>());
}

// The reason is in the language of the thread's locale: the window's,
// Croatian on a Croatian desktop, or the command line's C, English. The text
// is glibc's Croatian catalogue's.
TEST(FileWriter, ReasonInTheLocalesLanguage) {
  const locale_t croatian = ::newlocale(LC_ALL_MASK, "hr_HR.UTF-8", nullptr);
  if (croatian == nullptr || !fs::exists("/usr/share/locale/hr/LC_MESSAGES/libc.mo") ||
      std::getenv("LANGUAGE") != nullptr) {  // NOLINT(concurrency-mt-unsafe): no other thread yet
    if (croatian != nullptr) ::freelocale(croatian);
    GTEST_SKIP() << "no Croatian locale and messages, or LANGUAGE overrides them";
  }
  FileWriter writer("/dev/full");
  ASSERT_TRUE(writer.Open());
  EXPECT_FALSE(writer.Write("x"));
  EXPECT_EQ(writer.Failure(), "No space left on device");
  const locale_t previous = ::uselocale(croatian);
  const std::string reason = writer.Failure();
  ::uselocale(previous);
  ::freelocale(croatian);
  EXPECT_EQ(reason, "Nema više prostora na uređaju");
}

// A child process writes over a file and waits mid-write; the parent signals
// it. The handler removes the temporary and the child ends by that signal,
// the file as it was. A signal the child ignored beforehand (nohup) stays
// ignored, and the child goes on to commit.
TEST(WriteCleanup, SignalMidWriteRemovesTheTemporary) {
  const struct {
    int signal;
    bool ignored;
  } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false}, {SIGHUP, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::strsignal(c.signal)  // NOLINT(concurrency-mt-unsafe): no other thread yet
                 + std::string(c.ignored ? ", ignored" : ""));
    ScratchFolder folder("signal" + std::to_string(c.signal));
    const fs::path file = folder.Path() / "filter.txt";
    WriteOld(file, 0644);
    int written[2];  // child to parent: the write is under way
    int proceed[2];  // parent to child: commit (or end, when closed)
    ASSERT_EQ(::pipe(written), 0);
    ASSERT_EQ(::pipe(proceed), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(written[0]);
      ::close(proceed[1]);
      ::signal(c.signal, c.ignored ? SIG_IGN : SIG_DFL);
      InstallWriteCleanup();
      FileWriter writer(file);
      if (!writer.Open() || !writer.Write("new\n")) ::_exit(10);
      if (::write(written[1], "w", 1) != 1) ::_exit(11);
      char byte;
      if (::read(proceed[0], &byte, 1) != 1) ::_exit(12);
      ::_exit(writer.Commit() ? 0 : 13);
    }
    ::close(written[1]);
    ::close(proceed[0]);
    char byte = 0;
    EXPECT_EQ(::read(written[0], &byte, 1), 1);
    EXPECT_EQ(Temporaries(folder.Path()).size(), 1u);
    EXPECT_EQ(::kill(child, c.signal), 0);
    // The signal is pending before the child can read anything: a child it
    // did not end commits, or ends when the pipe closes.
    if (c.ignored) {
      EXPECT_EQ(::write(proceed[1], "c", 1), 1);
    }
    ::close(proceed[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(written[0]);
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(ReadAll(file), "new\n");
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
      EXPECT_EQ(ReadAll(file), "old\n");
    }
    EXPECT_EQ(Temporaries(folder.Path()), std::vector<std::string>());
  }
}

// Collects what it is given. At its `stopAt`-th write it asks progress to
// stop; its `failAt`-th write fails. 0: never.
class Collector final : public ByteOutput {
 public:
  Collector(Progress& progress, int stopAt, int failAt)
      : progress_(progress), stopAt_(stopAt), failAt_(failAt) {}
  bool Write(std::string_view bytes) override {
    ++writes;
    if (writes == failAt_) return false;
    text += bytes;
    sizes.push_back(bytes.size());
    if (writes == stopAt_) progress_.RequestStop();
    return true;
  }
  std::string Failure() const override { return "disk full"; }

  std::string text;
  std::vector<std::size_t> sizes;
  int writes = 0;

 private:
  Progress& progress_;
  int stopAt_, failAt_;
};

std::string NumberedLine(std::int64_t i) { return "  h[" + std::to_string(i) + "] = +0,125000"; }

// Lines go out in buffers of 64 KiB each ended by the line end, and progress
// follows the lines written; a stop request or a failed write ends the
// output at the next buffer, Stopped() telling which.
TEST(LineOutput, WritesBuffersReportsProgressAndStops) {
  constexpr std::int64_t kLines = 100000;  // about 2.5 MB, 38 buffers
  const struct {
    const char* name;
    int stopAt, failAt;
  } cases[] = {{"all", 0, 0}, {"stop", 3, 0}, {"failure", 0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Progress progress;
    Collector out(progress, c.stopAt, c.failAt);
    LineOutput lines(out, "\r\n", ProgressPart(&progress), kLines);
    std::int64_t given = 0;
    while (given < kLines && lines.Line(NumberedLine(given))) ++given;
    const bool flushed = lines.Flush();

    // The lines that reached the output, each whole and in order.
    const auto written =
        static_cast<std::int64_t>(std::count(out.text.begin(), out.text.end(), '\n'));
    std::string expected;
    for (std::int64_t i = 0; i < written; ++i) expected += NumberedLine(i) + "\r\n";
    EXPECT_EQ(out.text, expected);
    for (std::size_t i = 0; i + 1 < out.sizes.size(); ++i) EXPECT_GE(out.sizes[i], 65536u) << i;
    EXPECT_DOUBLE_EQ(progress.Fraction(),
                     static_cast<double>(written) / static_cast<double>(kLines));
    if (c.stopAt == 0 && c.failAt == 0) {
      EXPECT_TRUE(flushed);
      EXPECT_EQ(written, kLines);
      continue;
    }
    // Stopped at the third buffer: nothing more is asked for or written.
    EXPECT_FALSE(flushed);
    EXPECT_LT(given, kLines);
    EXPECT_EQ(lines.Stopped(), c.stopAt != 0);
    EXPECT_EQ(out.writes, 3);
    EXPECT_EQ(out.sizes.size(), c.stopAt != 0 ? 3u : 2u);
    EXPECT_FALSE(lines.Line("more"));
    EXPECT_FALSE(lines.Flush());
    EXPECT_EQ(out.writes, 3);
  }
}

}  // namespace
}  // namespace korvena

namespace korvena {
namespace {

// A regular file's writer goes back, as a header filled in last wants; a
// device's is written straight through and cannot.
TEST(FileWriter, SeeksBackInARegularFileOnly) {
  ScratchFolder folder("writer-seek");
  const std::string path = (folder.Path() / "f").string();
  FileWriter file(path);
  ASSERT_TRUE(file.Open());
  EXPECT_TRUE(file.Seekable());
  ASSERT_TRUE(file.Write("0000data"));
  ASSERT_TRUE(file.Seek(0));
  ASSERT_TRUE(file.Write("head"));
  EXPECT_EQ(file.Position(), 4);
  EXPECT_EQ(file.Size(), 8);
  ASSERT_TRUE(file.Commit());
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "headdata");

  FileWriter device("/dev/null");
  ASSERT_TRUE(device.Open());
  EXPECT_FALSE(device.Seekable());
  EXPECT_FALSE(device.Seek(0));
  EXPECT_TRUE(device.Write("x"));
  EXPECT_TRUE(device.Commit());
}

}  // namespace
}  // namespace korvena
