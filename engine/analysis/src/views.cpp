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

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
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

// The turn of point k of an L-point grid by the delay of c = (N-1)/2
// samples, pi k (N-1) / L, reduced exactly modulo 2 pi in integers: both
// factors stay below 2L <= 2^25.
class DelayTurn {
 public:
  DelayTurn(std::size_t length, std::size_t last)
      : length_(length),
        turns_(2 * static_cast<std::uint64_t>(length)),
        lastModTurns_(static_cast<std::uint64_t>(last) % turns_) {}

  double operator()(std::size_t k) const {
    const std::uint64_t r = (static_cast<std::uint64_t>(k) * lastModTurns_) % turns_;
    return std::numbers::pi * static_cast<double>(r) / static_cast<double>(length_);
  }

 private:
  std::size_t length_;
  std::uint64_t turns_;
  std::uint64_t lastModTurns_;
};

// Each point's arg Hc, unwrapped, and its group delay less c, from Hc and
// Gc there; carried over from the last point that has them where |Hc|
// counts as zero or the delay's rounding error is too large.
class Unwrapper {
 public:
  // bound, weightedBound: sum |h[n]| and sum |(n - c) h[n]|, bounds of |Hc|
  // and |Gc|; roundoff: an FFT output's rounding error over the sum of its
  // inputs' sizes.
  Unwrapper(double bound, double weightedBound, double roundoff)
      : bound_(bound),
        weightedBound_(weightedBound),
        zero_(kViewZeroRatio * bound),
        roundoff_(roundoff) {}

  // Takes point k, Hc = hcRe + j hcIm and Gc = gcRe + j gcIm there; its
  // unwrapped phase and excess delay are then Residue() and Excess().
  void Take(std::size_t k, double hcRe, double hcIm, double gcRe, double gcIm) {
    const double size = std::hypot(hcRe, hcIm);
    const double delay = (gcRe * hcRe + gcIm * hcIm) / (size * size);
    // The delay's error: each transform's error over |Hc|, times |Gc| / |Hc|
    // for Hc's.
    const double delayError =
        roundoff_ * (weightedBound_ + bound_ * std::hypot(gcRe, gcIm) / size) / size;
    if (!(size > zero_ && std::isfinite(size) && std::isfinite(delay) &&
          delayError <= kDelayTolerance)) {
      return;
    }
    const double raw = std::atan2(hcIm, hcRe);
    if (defined_) {
      double step = raw - lastRaw_;
      step -= 2 * std::numbers::pi * std::round(step / (2 * std::numbers::pi));
      residue_ += step;
    } else {
      residue_ = raw;
      firstDefined_ = k;
      defined_ = true;
    }
    lastRaw_ = raw;
    excess_ = delay;
  }

  double Residue() const { return residue_; }
  double Excess() const { return excess_; }
  // The first point that has a phase, if any.
  std::optional<std::size_t> FirstDefined() const {
    return defined_ ? std::optional(firstDefined_) : std::nullopt;
  }

 private:
  double bound_;
  double weightedBound_;
  double zero_;  // |Hc| at or below this counts as zero
  double roundoff_;
  // Until a point has a phase, the three figures are 0.
  bool defined_ = false;
  double residue_ = 0;  // arg Hc unwrapped, at the last point that has it
  double lastRaw_ = 0;  // arg Hc in -pi..pi there
  double excess_ = 0;   // tau - c there
  std::size_t firstDefined_ = 0;
};

// Gives the points before firstDefined its values, and adds the linear part
// of the phase, -omega c with omega = 2 pi k / L, and c to the delay.
void AddLinearPart(PhaseViews& views, std::optional<std::size_t> firstDefined, std::size_t last,
                   std::size_t length) {
  const double centre = 0.5 * static_cast<double>(last);
  for (std::size_t k = 0; firstDefined && k < *firstDefined; ++k) {
    views.phase[k] = views.phase[*firstDefined];
    views.groupDelay[k] = views.groupDelay[*firstDefined];
  }
  for (std::size_t k = 0; k < views.phase.size(); ++k) {
    const double linear = std::numbers::pi * static_cast<double>(k) * static_cast<double>(last) /
                          static_cast<double>(length);
    views.phase[k] -= linear;
    views.groupDelay[k] += centre;
  }
}

}  // namespace

std::optional<PhaseViews> AnalysePhase(std::span<const double> taps, double fsHz,
                                       std::size_t points, ProgressPart progress) {
  if (taps.empty() || points < 2 || points > kMaxViewPoints) return std::nullopt;
  if (!(fsHz > 0) || !std::isfinite(fsHz)) return std::nullopt;
  const std::size_t length = 2 * (points - 1);
  const std::size_t reals = 2 * points;  // the in-place output: points complex values
  detail::GridTransform transform;
  double* data = transform.Prepare(static_cast<std::int64_t>(length));
  if (data == nullptr) return std::nullopt;

  const std::size_t last = taps.size() - 1;
  const double centre = 0.5 * static_cast<double>(last);
  double bound = 0;          // sum |h[n]|, a bound of |Hc|
  double weightedBound = 0;  // sum |(n - c) h[n]|, a bound of |Gc|
  for (std::size_t n = 0; n < taps.size(); ++n) {
    bound += std::fabs(taps[n]);
    weightedBound += std::fabs((static_cast<double>(n) - centre) * taps[n]);
  }
  // The rounding error of an FFT output is within about eps log2(L) of the
  // sum of its inputs' sizes: the error of each transform's values.
  const double roundoff = std::numeric_limits<double>::epsilon() *
                          std::log2(static_cast<double>(length) + 1) * kRoundoffMargin;
  const DelayTurn turn(length, last);

  PhaseViews views;
  views.gridStepHz = fsHz / static_cast<double>(length);
  views.phase.assign(points, 0.0);
  views.groupDelay.assign(points, 0.0);
  // Hc until each point's own values replace it: the views' vectors hold its
  // real and imaginary parts, rather than two more of the same size.
  std::vector<double>& hcRe = views.phase;
  std::vector<double>& hcIm = views.groupDelay;
  if (!Fold(taps, data, length, reals, progress.Sub(0, kFirstFilled),
            [](std::size_t) { return 1.0; })) {
    return std::nullopt;
  }
  transform.Run(static_cast<std::int64_t>(length));
  if (!detail::ForEachWatched(0, points, progress.Sub(kFirstFilled, kFirstDone),
                              [&](std::size_t k) {
                                const double angle = turn(k);
                                const double re = data[2 * k];
                                const double im = data[2 * k + 1];
                                const double cosine = std::cos(angle);
                                const double sine = std::sin(angle);
                                hcRe[k] = re * cosine - im * sine;
                                hcIm[k] = re * sine + im * cosine;
                              })) {
    return std::nullopt;
  }

  // Gc, then each point's values in place of Hc's.
  if (!Fold(taps, data, length, reals, progress.Sub(kFirstDone, kSecondFilled),
            [&](std::size_t n) { return static_cast<double>(n) - centre; })) {
    return std::nullopt;
  }
  transform.Run(static_cast<std::int64_t>(length));
  Unwrapper unwrapper(bound, weightedBound, roundoff);
  const bool done = detail::ForEachWatched(
      0, points, progress.Sub(kSecondFilled, kSecondDone), [&](std::size_t k) {
        const double angle = turn(k);
        const double re = data[2 * k];
        const double im = data[2 * k + 1];
        const double gcRe = re * std::cos(angle) - im * std::sin(angle);
        const double gcIm = re * std::sin(angle) + im * std::cos(angle);
        unwrapper.Take(k, hcRe[k], hcIm[k], gcRe, gcIm);
        views.phase[k] = unwrapper.Residue();
        views.groupDelay[k] = unwrapper.Excess();
      });
  if (!done) return std::nullopt;
  AddLinearPart(views, unwrapper.FirstDefined(), last, length);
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
