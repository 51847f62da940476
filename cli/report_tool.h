// The korvena-report command: the wizard's design report for scripts.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace korvena::cli {

// Exit statuses of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;  // the request failed the checks
inline constexpr int kExitUsage = 2;    // malformed arguments
inline constexpr int kExitOutput = 3;   // the output could not be written

// Where the tool writes what it prints. After the first failed Write the
// tool writes nothing more; Failure() says why, for the error message.
class Output {
 public:
  virtual ~Output() = default;
  virtual bool Write(std::string_view bytes) = 0;
  virtual std::string Failure() const = 0;
};

// An open file descriptor, written with write(2); the reason of a failure is
// the system's text for its errno. The descriptor stays open.
class FileOutput final : public Output {
 public:
  explicit FileOutput(int fd) : fd_(fd) {}
  bool Write(std::string_view bytes) override;
  std::string Failure() const override;

 private:
  int fd_;
  int error_ = 0;
};

// A file that is replaced only once all of it is written: the text goes to a
// new file beside it, which takes its name at Commit. Until then, and if any
// step fails, the file keeps what it held; the new one is removed.
class ReplacingFileOutput final : public Output {
 public:
  explicit ReplacingFileOutput(std::string path) : path_(std::move(path)) {}
  ~ReplacingFileOutput() override;
  ReplacingFileOutput(const ReplacingFileOutput&) = delete;
  ReplacingFileOutput& operator=(const ReplacingFileOutput&) = delete;

  bool Open();
  bool Write(std::string_view bytes) override;
  bool Commit();
  std::string Failure() const override;

 private:
  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  int error_ = 0;
};

// Runs the tool on its arguments (without the program name). What it prints
// goes to out, messages to err. systemSeparator is the decimal separator of
// the user's regional settings, used unless --decimal-separator overrides it.
int RunReportTool(std::span<const std::string_view> args, Output& out, std::ostream& err,
                  std::string_view systemSeparator);

}  // namespace korvena::cli
