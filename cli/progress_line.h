// How far korvena-report is, and the line that shows it on a terminal.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "korvena/progress.h"

namespace korvena::cli {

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
