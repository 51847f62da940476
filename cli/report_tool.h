// The korvena-report command: the wizard's design report for scripts.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "korvena/file_output.h"
#include "korvena/progress.h"

namespace korvena::cli {

// Exit statuses of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;  // the request failed the checks
inline constexpr int kExitUsage = 2;    // malformed arguments
inline constexpr int kExitOutput = 3;   // the output could not be written

// How far the tool is, for a watcher on another thread: the step it is at
// (empty before the first) and how far that step is.
struct ToolProgress {
  std::atomic<const char*> step{nullptr};  // "writing", ...
  Progress progress;                       // of the step
  void Begin(const char* name) {
    progress.Set(0);
    step.store(name);
  }
};

// Runs the tool on its arguments (without the program name). What it prints
// goes to out, or with --output to a file; the first failed write ends the
// tool with kExitOutput and the reason. Messages go to err. systemSeparator
// is the decimal separator of the user's regional settings, used unless
// --decimal-separator overrides it. progress, when given, hears of each step.
int RunReportTool(std::span<const std::string_view> args, ByteOutput& out, std::ostream& err,
                  std::string_view systemSeparator, ToolProgress* progress = nullptr);

// Shows on terminal, while it lives, the step and the percentage of
// progress once the tool has worked for about a second, on one line that it
// rewrites and clears at the end. Nothing when terminal is not a terminal.
class ProgressLine {
 public:
  ProgressLine(const ToolProgress& progress, int terminal);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

 private:
  void Watch();

  const ToolProgress& progress_;
  int terminal_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread watcher_;
};

}  // namespace korvena::cli
