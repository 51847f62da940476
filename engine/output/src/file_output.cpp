// Writing to descriptors and files, the temporaries a signal removes, and the
// line buffer.
//
// References:
//   [rename] rename(2): replacing newpath is atomic, so a reader sees the old
//            file or the new one, never half of one; both names on one file system.
//   [chown]  chown(2): changing the owner of a regular file clears its
//            set-user-ID and set-group-ID bits, for root too since Linux 2.2.13.
//   [write]  write(2), Linux: a write by a process without CAP_FSETID clears
//            the set-user-ID and set-group-ID bits of the file written.
//   [path]   path_resolution(7): at most 40 symbolic links in one resolution.
//   [fsync]  fsync(2): EINVAL and EROFS for files that do not support syncing
//            (pipes, FIFOs, character devices).
//   [safe]   signal-safety(7): lock-free atomics, unlink, sigaction,
//            pthread_sigmask and raise may be called from a signal handler.
#include "korvena/file_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "disk_calls.h"
#include "error_text.h"

namespace korvena {
namespace {

// The text strerror_r gives: the GNU one returns it, the XSI one fills buffer.
[[maybe_unused]] const char* ChosenText(const char* text, const char*) { return text; }
[[maybe_unused]] const char* ChosenText(int result, const char* buffer) {
  return result == 0 ? buffer : nullptr;
}

}  // namespace

std::string detail::ErrorText(int error) {
  if (error == 0) return {};
  char buffer[256];
  const char* text = ChosenText(::strerror_r(error, buffer, sizeof buffer), buffer);
  return text != nullptr ? std::string(text) : "error " + std::to_string(error);
}

detail::DiskCalls& detail::Disk() {
  static DiskCalls calls{::fsync, ::rename};
  return calls;
}

namespace {

using detail::Disk;
using detail::ErrorText;

// ---- The temporaries of the writes in progress, for the signal handler.

// A slot is claimed (Filling) while its path is written, armed before the
// file is made (a signal between the open and the arming would otherwise
// leave the file behind), and freed when the file is renamed or removed. The
// handler removes only armed files, and marks each Removing first so that no
// writer reuses the slot under it. An armed name whose open fails is gone or
// taken: taken, it is another temporary of ours (kTemporaryPrefix), so its
// removal by a signal that ends the program costs nothing.
enum SlotState : int { kFree, kFilling, kArmed, kRemoving };

struct CleanupSlot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots");

// Writes at once beyond this many still work, without removal on a signal.
constexpr int kCleanupSlots = 16;
CleanupSlot g_cleanupSlots[kCleanupSlots];

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A free slot, now Filling, or -1 when every slot is taken or a path of
// `length` bytes does not fit.
int ClaimSlot(std::size_t length) {
  if (length >= PATH_MAX) return -1;
  for (int i = 0; i < kCleanupSlots; ++i) {
    int free = kFree;
    if (g_cleanupSlots[i].state.compare_exchange_strong(free, kFilling)) return i;
  }
  return -1;
}

// Sets the path of a Filling slot; it fits (see ClaimSlot).
void FillSlot(int slot, const std::string& path) {
  if (slot < 0) return;
  std::memcpy(g_cleanupSlots[slot].path, path.c_str(), path.size() + 1);
}

void ArmSlot(int slot) {
  if (slot >= 0) g_cleanupSlots[slot].state.store(kArmed, std::memory_order_release);
}

// Makes an armed slot Filling again, for another name; false when the
// handler took it meanwhile (the program is ending).
bool DisarmSlot(int slot) {
  int armed = kArmed;
  return slot < 0 || g_cleanupSlots[slot].state.compare_exchange_strong(armed, kFilling);
}

// Frees a Filling or Armed slot; one the handler is removing stays its.
void ReleaseSlot(int slot) {
  if (slot < 0) return;
  for (int from : {kArmed, kFilling}) {
    if (g_cleanupSlots[slot].state.compare_exchange_strong(from, kFree)) return;
  }
}

extern "C" void RemoveTemporariesAndEnd(int signal) {
  for (CleanupSlot& slot : g_cleanupSlots) {
    int armed = kArmed;
    if (slot.state.compare_exchange_strong(armed, kRemoving)) ::unlink(slot.path);
  }
  // The default action, which ends the program with the status a shell reads
  // as killed by `signal`. Unblocked, the raised signal arrives at once.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t pending;
  sigemptyset(&pending);
  sigaddset(&pending, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &pending, nullptr);
  ::raise(signal);
}

// ---- Paths and system calls.

// At most this many links are followed [path].
constexpr int kMaxLinks = 40;
// Names tried for a temporary before giving up with EEXIST.
constexpr int kNameAttempts = 100;
constexpr char kTemporaryPrefix[] = ".korvena-";
constexpr std::size_t kRandomChars = 6;
// A temporary of this age, left by a write that was killed, is removed.
constexpr time_t kStaleSeconds = time_t{24} * 60 * 60;
// How long a wait for a FIFO's reader, or for room in it, lasts before the
// stop is looked at again, ms.
constexpr int kWaitMs = 50;

// Writes all of bytes to fd, again where a signal cut a write short and,
// for a descriptor that does not block, once it takes more; false with error
// set to errno at the first failure, or ECANCELED once stop asks to stop
// while the descriptor takes nothing.
bool WriteAll(int fd, std::string_view bytes, int& error, const ProgressPart& stop = {}) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        if (stop.StopRequested()) {
          error = ECANCELED;
          return false;
        }
        pollfd waiting{fd, POLLOUT, 0};
        if (::poll(&waiting, 1, kWaitMs) < 0 && errno != EINTR) {
          error = errno;
          return false;
        }
        continue;
      }
      error = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The folder of path with its final "/" ("/" for "/f", "a/b/" for
// "a/b/f"), empty for a name in the working folder.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Whether folder (from FolderOf) is on /proc, whose links (/proc/self/fd/1 to
// "pipe:[123]") name no path to follow.
bool OnProcFs(const std::string& folder) {
  struct statfs info {};
  return ::statfs(folder.empty() ? "." : folder.c_str(), &info) == 0 &&
         info.f_type == PROC_SUPER_MAGIC;
}

// The text of the link at path; false with errno set.
bool ReadLink(const std::string& path, std::string& text) {
  text.resize(256);
  for (;;) {
    const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      if (text.empty()) {
        errno = ENOENT;
        return false;
      }
      return true;
    }
    text.resize(text.size() * 2);
  }
}

// kRandomChars characters of [0-9A-Za-z] at out: 62^6, about 5.7e10 names.
void RandomName(char* out, int attempt) {
  constexpr char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  unsigned char bytes[kRandomChars];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy yet (early at boot): the clock, the thread and the attempt,
    // enough for names that only need to differ from their neighbours'.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t mix = static_cast<std::uint64_t>(now.tv_nsec) ^
                        (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                        static_cast<std::uint64_t>(::pthread_self()) ^
                        (static_cast<std::uint64_t>(attempt) * 0x9e3779b97f4a7c15u);
    for (unsigned char& byte : bytes) {
      byte = static_cast<unsigned char>(mix);
      mix = (mix >> 8) | (mix << 56);
      mix *= 0xbf58476d1ce4e5b9u;
    }
  }
  for (std::size_t i = 0; i < kRandomChars; ++i) out[i] = kChars[bytes[i] % (sizeof kChars - 1)];
}

// Whether name is one of our temporaries: kTemporaryPrefix and kRandomChars
// of [0-9A-Za-z].
bool IsTemporaryName(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix)) return false;
  name.remove_prefix(sizeof kTemporaryPrefix - 1);
  return name.size() == kRandomChars && std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

// Removes from folder the temporaries that writes killed mid-way (SIGKILL,
// a crash, a power cut) left there: regular files of our own, older than
// kStaleSeconds, never the temporary `keep`. Best effort: what cannot be
// looked at or removed stays.
void RemoveStaleTemporaries(const std::string& folder, const std::string& keep) {
  DIR* entries = ::opendir(folder.empty() ? "." : folder.c_str());
  if (entries == nullptr) return;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const int at = ::dirfd(entries);
  // readdir is safe for a stream only this thread reads.
  while (const dirent* entry = ::readdir(entries)) {  // NOLINT(concurrency-mt-unsafe)
    const std::string_view name = entry->d_name;
    if (!IsTemporaryName(name) || folder + std::string(name) == keep) continue;
    struct stat info {};
    if (::fstatat(at, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == ::geteuid() && now.tv_sec - info.st_mtim.tv_sec > kStaleSeconds) {
      ::unlinkat(at, entry->d_name, 0);
    }
  }
  ::closedir(entries);
}

// Waits in short sleeps; false once stop asks to stop.
bool WaitUnlessStopped(const ProgressPart& stop) {
  if (stop.StopRequested()) return false;
  struct timespec pause {
    0, kWaitMs * 1000000L
  };
  ::nanosleep(&pause, nullptr);
  return !stop.StopRequested();
}

// Makes a rename in folder last over a crash; where the folder cannot be
// opened or synced the rename has still happened, so this is best effort.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  Disk().fsync(fd);
  ::close(fd);
}

}  // namespace

bool DescriptorOutput::Write(std::string_view bytes) {
  return error_ == 0 && WriteAll(fd_, bytes, error_);
}

std::string DescriptorOutput::Failure() const { return ErrorText(error_); }

FileWriter::FileWriter(std::string path, ProgressPart stop) : path_(std::move(path)), stop_(stop) {}

FileWriter::~FileWriter() { Discard(); }

bool FileWriter::Open() {
  if (fd_ >= 0 || committed_ || error_ != 0) return Fail(EBADF);
  if (path_.empty()) return Fail(ENOENT);
  if (stop_.StopRequested()) return Stop();

  // Follow links to the file itself, so that the link stays a link and its
  // target is replaced.
  std::string current = path_;
  struct stat old {};
  bool exists = false;
  for (int links = 0;; ++links) {
    const std::string folder = FolderOf(current);
    if (OnProcFs(folder)) return OpenStraight(current);
    if (::lstat(current.c_str(), &old) != 0) {
      if (errno != ENOENT) return Fail(errno);
      break;  // a new file, or a link to one
    }
    if (!S_ISLNK(old.st_mode)) {
      exists = true;
      break;
    }
    if (links == kMaxLinks) return Fail(ELOOP);
    std::string text;
    if (!ReadLink(current, text)) return Fail(errno);
    current = text.front() == '/' ? text : folder + text;
  }
  // A FIFO, a device, a socket or a folder is opened as it is; the open
  // refuses the last two.
  if (exists && !S_ISREG(old.st_mode)) return OpenStraight(current);
  // A file the user may not write is refused, not replaced, though the
  // folder would let it be.
  if (exists && ::faccessat(AT_FDCWD, current.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
    return Fail(EACCES);
  }
  target_ = current;
  return OpenTemporary(exists ? &old : nullptr);
}

bool FileWriter::OpenStraight(const std::string& path) {
  target_ = path;
  // A FIFO is opened without blocking, which fails with ENXIO until it has
  // a reader: tried again every kWaitMs until one comes or a stop is asked.
  // It then stays so, and Write waits for room the same way.
  struct stat named {};
  const bool fifo = ::stat(path.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
  const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0);
  for (;;) {
    fd_ = ::open(path.c_str(), flags);
    if (fd_ >= 0) break;
    if (errno == EINTR) continue;
    if (errno != ENXIO || !fifo) return Fail(errno);
    if (!WaitUnlessStopped(stop_)) return Stop();
  }
  // A regular file reached through /proc (standard output redirected to a
  // file) is written after what it holds, as writes to the descriptor it
  // stands for would be, not over it from the start.
  struct stat opened {};
  if (::fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode)) {
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags | O_APPEND) != 0) return Fail(errno);
  }
  return true;
}

bool FileWriter::OpenTemporary(const struct ::stat* old) {
  // Beside the target, so that the rename stays on one file system; a short
  // name, so that any name the folder allows for the target works.
  std::string name = FolderOf(target_) + kTemporaryPrefix + std::string(kRandomChars, 'X');
  const std::size_t randomAt = name.size() - kRandomChars;
  slot_ = ClaimSlot(name.size());
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    RandomName(&name[randomAt], attempt);
    if (attempt > 0 && !DisarmSlot(slot_)) slot_ = -1;
    FillSlot(slot_, name);
    ArmSlot(slot_);
    // 0666: the umask takes off what the user keeps from others, as for any
    // new file.
    fd_ = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno == EACCES && old != nullptr) {
      ReleaseSlot(std::exchange(slot_, -1));
      return OpenInPlace();
    }
    if (fd_ < 0 && errno != EEXIST && errno != EINTR) return Fail(errno);
  }
  if (fd_ < 0) return Fail(EEXIST);
  temporary_ = std::move(name);
  seekable_ = true;
  RemoveStaleTemporaries(FolderOf(target_), temporary_);

  if (old != nullptr) {
    // The owner first [chown]. A process that may not give a file away
    // (EPERM) keeps it, and a file system without Unix owners or modes
    // (EPERM, EOPNOTSUPP) keeps its own: the file is written all the same.
    if (::fchown(fd_, old->st_uid, old->st_gid) != 0 && errno != EPERM && errno != EOPNOTSUPP) {
      return Fail(errno);
    }
    // Before any data, so that a private file's text is never readable by
    // others; the set-ID bits again at Commit [write].
    mode_ = old->st_mode & 07777;
    if (::fchmod(fd_, mode_) != 0 && errno != EPERM && errno != EOPNOTSUPP) return Fail(errno);
  }
  return true;
}

bool FileWriter::OpenInPlace() {
  // Not truncated yet: a stop or failure before the first write leaves the
  // file as it was.
  do {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return Fail(errno);
  truncate_ = true;
  seekable_ = true;
  return true;
}

bool FileWriter::Truncate() {
  if (!truncate_) return true;
  truncate_ = false;
  return ::ftruncate(fd_, 0) == 0 || Fail(errno);
}

bool FileWriter::Write(std::string_view bytes) {
  if (fd_ < 0) return Fail(EBADF);
  if (stop_.StopRequested()) return Stop();
  if (!Truncate()) return false;
  int error = 0;
  if (WriteAll(fd_, bytes, error, stop_)) {
    position_ += static_cast<std::int64_t>(bytes.size());
    size_ = std::max(size_, position_);
    return true;
  }
  return error == ECANCELED ? Stop() : Fail(error);
}

bool FileWriter::Seek(std::int64_t offset) {
  if (fd_ < 0 || !seekable_ || offset < 0) return false;
  if (!Truncate()) return false;
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return Fail(errno);
  position_ = offset;
  return true;
}

bool FileWriter::Commit() {
  if (fd_ < 0) return Fail(EBADF);
  if (stop_.StopRequested()) return Stop();
  if (!Truncate()) return false;
  if (temporary_.empty()) {
    if (Disk().fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) return Fail(errno);  // [fsync]
    if (::close(std::exchange(fd_, -1)) != 0) return Fail(errno);
    committed_ = true;
    return true;
  }
  if ((mode_ & 06000) != 0 && ::fchmod(fd_, mode_) != 0 && errno != EPERM && errno != EOPNOTSUPP) {
    return Fail(errno);
  }
  if (Disk().fsync(fd_) != 0) return Fail(errno);
  if (::close(std::exchange(fd_, -1)) != 0) return Fail(errno);
  if (Disk().rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(errno);  // [rename]
  temporary_.clear();
  ReleaseSlot(std::exchange(slot_, -1));
  committed_ = true;
  SyncFolder(FolderOf(target_));
  return true;
}

std::string FileWriter::Failure() const { return ErrorText(error_); }

void FileWriter::Discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  ReleaseSlot(std::exchange(slot_, -1));
}

bool FileWriter::Fail(int error) {
  if (error_ == 0) error_ = error;
  Discard();
  return false;
}

bool FileWriter::Stop() {
  if (error_ == 0) stopped_ = true;
  return Fail(ECANCELED);
}

LineOutput::LineOutput(ByteOutput& out, std::string_view lineEnd, ProgressPart progress,
                       std::int64_t expectedLines)
    : out_(out), lineEnd_(lineEnd), progress_(progress), expected_(expectedLines) {
  buffer_.reserve(kFlushSize + 4096);
}

bool LineOutput::Line(std::string_view text) {
  if (failed_ || stopped_) return false;
  buffer_ += text;
  buffer_ += lineEnd_;
  ++buffered_;
  return buffer_.size() < kFlushSize || Flush();
}

bool LineOutput::Bytes(std::string_view bytes) {
  if (!Flush()) return false;
  failed_ = !out_.Write(bytes);
  if (failed_) return false;
  stopped_ = progress_.StopRequested();
  return !stopped_;
}

bool LineOutput::Flush() {
  if (failed_ || stopped_) return false;
  if (!buffer_.empty()) {
    failed_ = !out_.Write(buffer_);
    buffer_.clear();
    if (failed_) return false;
    written_ += std::exchange(buffered_, 0);
    if (expected_ > 0) {
      progress_.Set(static_cast<double>(written_) / static_cast<double>(expected_));
    }
  }
  stopped_ = progress_.StopRequested();
  return !stopped_;
}

void InstallWriteCleanup() {
  struct sigaction cleanup {};
  cleanup.sa_handler = RemoveTemporariesAndEnd;
  // One cleanup at a time: the others wait until the first has ended the program.
  sigemptyset(&cleanup.sa_mask);
  for (const int signal : kCleanupSignals) sigaddset(&cleanup.sa_mask, signal);
  for (const int signal : kCleanupSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
        current.sa_handler == SIG_DFL) {
      ::sigaction(signal, &cleanup, nullptr);
    }
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace korvena
