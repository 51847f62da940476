// Progress of a long computation, shared between the thread that computes and
// one that watches: the computing side says how far it is and looks whether
// it should stop; the watching side shows the fraction and may ask it to stop.
#pragma once

#include <algorithm>
#include <atomic>

namespace korvena {

class Progress {
 public:
  // How far the work is, 0 (nothing done) to 1 (done); any other value is
  // brought into that range, NaN to 0.
  void Set(double fraction) noexcept {
    fraction_.store(fraction > 0 ? std::min(fraction, 1.0) : 0.0, std::memory_order_relaxed);
  }
  double Fraction() const noexcept { return fraction_.load(std::memory_order_relaxed); }

  // Asks the work to stop; it stops at its next look, leaving no result.
  void RequestStop() noexcept { stop_.store(true, std::memory_order_relaxed); }
  bool StopRequested() const noexcept { return stop_.load(std::memory_order_relaxed); }

 private:
  std::atomic<double> fraction_{0};
  std::atomic<bool> stop_{false};
};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may ask to stop");

// A part of a Progress: fractions 0..1 of the part land in begin..end of the
// whole, so a task can hand its steps their own share. Without a Progress it
// reports nothing and never stops. Cheap to copy.
class ProgressPart {
 public:
  ProgressPart() = default;
  explicit ProgressPart(Progress* progress, double begin = 0, double end = 1) noexcept
      : progress_(progress), begin_(begin), end_(end) {}

  void Set(double fraction) const noexcept {
    if (progress_ != nullptr) {
      progress_->Set(begin_ + (end_ - begin_) * std::clamp(fraction, 0.0, 1.0));
    }
  }
  bool StopRequested() const noexcept { return progress_ != nullptr && progress_->StopRequested(); }
  // The share from..to (fractions of this part) as a part of its own.
  ProgressPart Sub(double from, double to) const noexcept {
    return ProgressPart(progress_, begin_ + (end_ - begin_) * from, begin_ + (end_ - begin_) * to);
  }

 private:
  Progress* progress_ = nullptr;
  double begin_ = 0;
  double end_ = 1;
};

}  // namespace korvena
