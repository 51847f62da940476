/*
 * Runs a watcher thread that redraws one status line on a terminal until the owner is destroyed.
 * The constructor starts the thread only when isatty says the descriptor is a terminal. Watch
 * waits on a condition variable between redraws, and the destructor sets done_ under the same
 * mutex, wakes it and joins.
 */
#include "progress_line.h"

#include <unistd.h>

#include <chrono>
#include <string>

#include "korvena/file_output.h"

namespace korvena::cli {

ProgressLine::ProgressLine(const ToolProgress& progress, int terminal)
    : progress_(progress), terminal_(terminal) {
  if (::isatty(terminal_) == 1) watcher_ = std::thread([this] { Watch(); });
}

ProgressLine::~ProgressLine() {
  if (!watcher_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    done_ = true;
  }
  wake_.notify_one();
  watcher_.join();
}

void ProgressLine::Watch() {
  using namespace std::chrono_literals;
  // Work shorter than this shows nothing.
  constexpr auto kQuiet = 1s;
  constexpr auto kEvery = 200ms;
  std::unique_lock lock(mutex_);
  if (wake_.wait_for(lock, kQuiet, [this] { return done_; })) return;
  std::size_t shown = 0;  // characters of the line on the terminal
  do {
    const char* step = progress_.step.load();
    // In a do-while, continue goes to the wait in the condition, so the loop does not spin before
    // the first step.
    if (step == nullptr) continue;
    const auto percent = static_cast<int>(progress_.progress.Fraction() * 100);
    std::string line =
        "\rkorvena-report: " + std::string(step) + " " + std::to_string(percent) + "%";
    const std::size_t length = line.size() - 1;
    if (length < shown) line.append(shown - length, ' ');
    shown = length;
    DescriptorOutput(terminal_).Write(line);
  } while (!wake_.wait_for(lock, kEvery, [this] { return done_; }));
  if (shown > 0) {
    std::string blank(shown + 2, ' ');
    blank.front() = blank.back() = '\r';
    DescriptorOutput(terminal_).Write(blank);
  }
}

}  // namespace korvena::cli
