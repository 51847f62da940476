// Phase, group delay and step response of a design.
//
// With c = (N-1)/2 and omega = 2 pi f / Fs, the response is
//   H(omega) = exp(-j omega c) Hc(omega),  Hc = sum h[n] exp(-j omega (n - c)),
// and its group delay is
//   tau = Re(G / H) = c + Re(Gc conj(Hc)) / |Hc|^2,
//   Gc = sum (n - c) h[n] exp(-j omega (n - c)),
// both from one real FFT each. The linear part is exact; only arg Hc, which
// of a symmetric filter is 0 or pi, is unwrapped.
#include "korvena/views.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>

#include "analysis_parts.h"

namespace korvena {
namespace {

// Shares of the progress: the taps into the buffer, each FFT, the values.
constexpr double kFirstFilled = 0.1;
constexpr double kFirstDone = 0.4;
constexpr double kSecondFilled = 0.5;
constexpr double kSecondDone = 0.8;

// The bound of an FFT's rounding error taken this many times over, to be safe.
constexpr double kRoundoffMargin = 4;

struct FftwFree {
  void operator()(double* buffer) const { fftw_free(buffer); }
};

// An in-place real-to-complex FFTW plan, made and destroyed under the
// planner's lock.
class Plan {
 public:
  Plan(int length, double* buffer) {
    const std::lock_guard lock(detail::PlannerMutex());
    plan_ = fftw_plan_dft_r2c_1d(length, buffer, reinterpret_cast<fftw_complex*>(buffer),
                                 FFTW_ESTIMATE);
  }
  ~Plan() {
    if (plan_ == nullptr) return;
    const std::lock_guard lock(detail::PlannerMutex());
    fftw_destroy_plan(plan_);
  }
  Plan(const Plan&) = delete;
  Plan& operator=(const Plan&) = delete;

  bool Valid() const { return plan_ != nullptr; }
  void Run(double* buffer) const {
    fftw_execute_dft_r2c(plan_, buffer, reinterpret_cast<fftw_complex*>(buffer));
  }

 private:
  fftw_plan plan_ = nullptr;
};

// Fills buffer (length reals, then zeros up to the complex output) with
// weight(n) * taps[n] folded modulo length: the DFT of the folded taps is the
// response at the length's frequencies, however many taps there are.
template <typename Weight>
bool Fold(std::span<const double> taps, double* buffer, std::size_t length, std::size_t reals,
          ProgressPart progress, Weight weight) {
  std::fill(buffer, buffer + reals, 0.0);
  return detail::ForEachWatched(0, taps.size(), progress,
                                [&](std::size_t n) { buffer[n % length] += weight(n) * taps[n]; });
}

}  // namespace

std::optional<PhaseViews> AnalysePhase(std::span<const double> taps, double fsHz,
                                       std::size_t points, ProgressPart progress) {
  if (taps.empty() || points < 2 || points > kMaxViewPoints) return std::nullopt;
  if (!(fsHz > 0) || !std::isfinite(fsHz)) return std::nullopt;
  const std::size_t length = 2 * (points - 1);
  const std::size_t reals = 2 * points;  // the in-place output: points complex values
  const std::unique_ptr<double, FftwFree> buffer(fftw_alloc_real(reals));
  if (!buffer) return std::nullopt;
  double* data = buffer.get();
  const Plan plan(static_cast<int>(length), data);
  if (!plan.Valid()) return std::nullopt;

  const std::size_t last = taps.size() - 1;
  const double centre = 0.5 * static_cast<double>(last);
  double bound = 0;          // sum |h[n]|, a bound of |Hc|
  double weightedBound = 0;  // sum |(n - c) h[n]|, a bound of |Gc|
  for (std::size_t n = 0; n < taps.size(); ++n) {
    bound += std::fabs(taps[n]);
    weightedBound += std::fabs((static_cast<double>(n) - centre) * taps[n]);
  }
  const double zero = kViewZeroRatio * bound;
  // The rounding error of an FFT output is within about eps log2(L) of the
  // sum of its inputs' sizes: the error of each transform's values.
  const double roundoff = std::numeric_limits<double>::epsilon() *
                          std::log2(static_cast<double>(length) + 1) * kRoundoffMargin;

  // The delay of c samples turns point k by pi k (N-1) / L, reduced exactly
  // modulo 2 pi in integers: both factors stay below 2L <= 2^25.
  const std::uint64_t turns = 2 * static_cast<std::uint64_t>(length);
  const std::uint64_t lastModTurns = static_cast<std::uint64_t>(last) % turns;
  const auto rotation = [&](std::size_t k) {
    const std::uint64_t r = (static_cast<std::uint64_t>(k) * lastModTurns) % turns;
    return std::numbers::pi * static_cast<double>(r) / static_cast<double>(length);
  };

  PhaseViews views;
  views.gridStepHz = fsHz / static_cast<double>(length);
  views.phase.assign(points, 0.0);
  views.groupDelay.assign(points, 0.0);

  // Hc: its real part into phase, its imaginary part into groupDelay.
  if (!Fold(taps, data, length, reals, progress.Sub(0, kFirstFilled),
            [](std::size_t) { return 1.0; })) {
    return std::nullopt;
  }
  plan.Run(data);
  if (!detail::ForEachWatched(0, points, progress.Sub(kFirstFilled, kFirstDone),
                              [&](std::size_t k) {
                                const double angle = rotation(k);
                                const double re = data[2 * k];
                                const double im = data[2 * k + 1];
                                const double cosine = std::cos(angle);
                                const double sine = std::sin(angle);
                                views.phase[k] = re * cosine - im * sine;
                                views.groupDelay[k] = re * sine + im * cosine;
                              })) {
    return std::nullopt;
  }

  // Gc, then each point's values, carried over where |Hc| counts as zero.
  if (!Fold(taps, data, length, reals, progress.Sub(kFirstDone, kSecondFilled),
            [&](std::size_t n) { return static_cast<double>(n) - centre; })) {
    return std::nullopt;
  }
  plan.Run(data);
  std::optional<double> residue;  // arg Hc unwrapped, at the last point that has it
  std::optional<double> lastRaw;  // arg Hc in -pi..pi there
  std::optional<double> excess;   // tau - c there
  std::size_t firstDefined = points;
  const bool done = detail::ForEachWatched(
      0, points, progress.Sub(kSecondFilled, kSecondDone), [&](std::size_t k) {
        const double angle = rotation(k);
        const double a = views.phase[k];
        const double q = views.groupDelay[k];
        const double re = data[2 * k];
        const double im = data[2 * k + 1];
        const double gcRe = re * std::cos(angle) - im * std::sin(angle);
        const double gcIm = re * std::sin(angle) + im * std::cos(angle);
        const double size = std::hypot(a, q);
        const double delay = (gcRe * a + gcIm * q) / (size * size);
        // The delay's error: each transform's error over |Hc|, times
        // |Gc| / |Hc| for Hc's.
        const double delayError =
            roundoff * (weightedBound + bound * std::hypot(gcRe, gcIm) / size) / size;
        if (size > zero && std::isfinite(size) && std::isfinite(delay) &&
            delayError <= kDelayTolerance) {
          const double raw = std::atan2(q, a);
          if (lastRaw) {
            double step = raw - *lastRaw;
            step -= 2 * std::numbers::pi * std::round(step / (2 * std::numbers::pi));
            *residue += step;
          } else {
            residue = raw;
            firstDefined = k;
          }
          lastRaw = raw;
          excess = delay;
        }
        views.phase[k] = residue.value_or(0);
        views.groupDelay[k] = excess.value_or(0);
      });
  if (!done) return std::nullopt;
  // Points before the first that has a phase take its values.
  for (std::size_t k = 0; k < firstDefined && firstDefined < points; ++k) {
    views.phase[k] = views.phase[firstDefined];
    views.groupDelay[k] = views.groupDelay[firstDefined];
  }
  for (std::size_t k = 0; k < points; ++k) {
    // The linear part: -omega c, omega = 2 pi k / L.
    const double linear = std::numbers::pi * static_cast<double>(k) * static_cast<double>(last) /
                          static_cast<double>(length);
    views.phase[k] -= linear;
    views.groupDelay[k] += centre;
  }
  progress.Set(1);
  if (progress.StopRequested()) return std::nullopt;
  return views;
}

std::vector<double> StepResponse(std::span<const double> taps) {
  std::vector<double> step(taps.size());
  double sum = 0;
  for (std::size_t n = 0; n < taps.size(); ++n) {
    sum += taps[n];
    step[n] = sum;
  }
  return step;
}

}  // namespace korvena
