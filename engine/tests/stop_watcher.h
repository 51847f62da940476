// Asks a computation to stop from a second thread once its progress has
// moved, as a window's stop button would, without guessing at its timing.
#pragma once

#include <atomic>
#include <thread>

#include "korvena/progress.h"

namespace korvena {

// What work() returns when, on another thread, a stop is requested as soon
// as progress moves past `fraction`.
template <typename Work>
auto StoppedPast(Progress& progress, double fraction, Work work) {
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    while (progress.Fraction() <= fraction && !done.load()) std::this_thread::yield();
    progress.RequestStop();
  });
  auto result = work();
  done.store(true);
  watcher.join();
  return result;
}

}  // namespace korvena
