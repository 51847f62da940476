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

// Runs the tool on its arguments (without the program name). What it prints
// goes to out, messages to err. systemSeparator is the decimal separator of
// the user's regional settings, used unless --decimal-separator overrides it.
int RunReportTool(std::span<const std::string_view> args, Output& out, std::ostream& err,
                  std::string_view systemSeparator);

}  // namespace korvena::cli
