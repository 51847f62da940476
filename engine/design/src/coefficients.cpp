// Ideal impulse responses and window functions of the window method.
//
// References:
//   [OS] A. V. Oppenheim, R. W. Schafer, Discrete-Time Signal Processing,
//        section 7.5: ideal responses, the window table (transition width D,
//        attenuation) and the Kaiser window.
//   [AS] M. Abramowitz, I. A. Stegun, Handbook of Mathematical Functions,
//        9.6.12: I0(x) = sum over k >= 0 of ((x/2)^k / k!)^2.
//   [Kaiser:1974] J. F. Kaiser, Nonrecursive digital filter design using the
//        I0-sinh window function, Proc. IEEE ISCAS 1974: the window
//        I0(beta sqrt(1 - e^2)) / I0(beta), and N - 1 = (A - 7.95) /
//        (2.285 * 2 pi * Df/Fs) for an attenuation of A dB.
//   [Kaiser:1980] J. F. Kaiser, R. W. Schafer, On the use of the I0-sinh
//        window for spectrum analysis, IEEE Trans. ASSP 28(1), 1980: beta =
//        0.1102 (A - 8.7) above 50 dB, 0.5842 (A - 21)^0.4 + 0.07886 (A - 21)
//        from 21 to 50 dB, 0 below 21 ([OS] 7.5.3 gives both formulas).
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "korvena/design.h"

namespace korvena {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kFourPi = 4 * std::numbers::pi;

// The series stops after the first term not above this [AS].
constexpr long double kBesselTolerance = 1e-7L;
// I0 of any finite argument has converged or overflowed long before this
// many terms; the bound only keeps a NaN or infinite argument from looping.
constexpr int kBesselMaxTerms = 400;

// Ideal low-pass response with cut-off fc (cycles per sample) at distance d > 0:
// 2 fc sin(x) / x with x = 2 pi d fc [OS]. A zero cut-off passes nothing.
double IdealLowPass(std::int32_t d, double fc) {
  const double x = 2.0 * d * kPi * fc;
  if (x == 0) return 0;
  return 2 * fc * std::sin(x) / x;
}

}  // namespace

double BesselI0(double x) {
  const double half = x / 2;
  double sum = 1;
  double term = 1;
  double power = 1;      // (x/2)^k
  double factorial = 1;  // k!, exact in a double up to 22!
  for (int k = 1; k <= kBesselMaxTerms && static_cast<long double>(term) > kBesselTolerance; ++k) {
    power *= half;
    factorial *= k;
    const double ratio = power / factorial;
    term = ratio * ratio;
    sum += term;
  }
  // Past the range of a double the terms overflow and end as inf/inf; the
  // function itself has overflowed then.
  if (std::isnan(sum) && !std::isnan(x)) return std::numeric_limits<double>::infinity();
  return sum;
}

double BesselI0Exact(double x) {
  // term_k = term_{k-1} (x/2)^2 / k^2 [AS]: no power or factorial of its own
  // overflows, and the sum stops once a term leaves it unchanged. The
  // division is a product with 1/k^2 from a table: a third faster, within
  // 2e-15 of dividing.
  static constexpr auto kInverseSquares = [] {
    std::array<double, kBesselMaxTerms + 1> inverse{};
    for (int k = 1; k <= kBesselMaxTerms; ++k) inverse[k] = 1 / (static_cast<double>(k) * k);
    return inverse;
  }();
  const double quarterSquare = x * x / 4;
  double sum = 1;
  double term = 1;
  for (int k = 1; k <= kBesselMaxTerms; ++k) {
    term *= quarterSquare * kInverseSquares[static_cast<std::size_t>(k)];
    const double next = sum + term;
    if (next == sum) break;
    sum = next;
  }
  return sum;
}

CoefficientGenerator::CoefficientGenerator(FilterKind kind, WindowKind window, std::int32_t n,
                                           double fc1, double fc2, double beta)
    : kind_(kind), window_(window), n_(n), fc1_(fc1), fc2_(fc2) {
  if (window == WindowKind::Kaiser) kaiserNorm_ = BesselI0(kKaiserBeta);
  if (window == WindowKind::AdjustableKaiser) {
    beta_ = beta > 0 ? std::min(beta, kMaxKaiserBeta) : 0;
    kaiserNorm_ = BesselI0Exact(beta_);
  }
}

double CoefficientGenerator::Ideal(std::int32_t d) const {
  if (d == 0) {
    switch (kind_) {
      case FilterKind::LowPass: return 2 * fc1_;
      case FilterKind::HighPass: return 1 - 2 * fc1_;
      case FilterKind::BandPass: return 2 * (fc2_ - fc1_);
      case FilterKind::BandStop: return 1 - 2 * (fc2_ - fc1_);
    }
    return 1;
  }
  switch (kind_) {
    case FilterKind::LowPass: return IdealLowPass(d, fc1_);
    case FilterKind::HighPass: return -IdealLowPass(d, fc1_);
    case FilterKind::BandPass: return IdealLowPass(d, fc2_) - IdealLowPass(d, fc1_);
    case FilterKind::BandStop: return IdealLowPass(d, fc1_) - IdealLowPass(d, fc2_);
  }
  return 1;
}

// Every window is exactly 1 at the centre. Hann and Hamming divide by N,
// Blackman and Kaiser by N - 1: those are the formulas of the classic
// window-method table, with which the program's listings were made, and the
// coefficients keep them; the mix is not a slip to mend. With N the Hann and
// Hamming windows stay a little above their minimum at the end taps. N - 1
// is zero for a single tap: that tap is the centre.
double CoefficientGenerator::Window(std::int32_t d) const {
  if (d == 0) return 1;
  const double span = static_cast<double>(n_) - 1;
  switch (window_) {
    case WindowKind::Rectangular: return 1;
    case WindowKind::Hanning:
      if (n_ == 0) return 1;
      return 0.5 + 0.5 * std::cos(kTwoPi * d / n_);
    case WindowKind::Hamming:
      if (n_ == 0) return 1;
      return 0.54 + 0.46 * std::cos(kTwoPi * d / n_);
    case WindowKind::Blackman:
      if (span == 0) return 1;
      return 0.42 + 0.5 * std::cos(kTwoPi * d / span) + 0.08 * std::cos(kFourPi * d / span);
    case WindowKind::Kaiser: {
      if (span == 0) return 1;
      const double e = 2.0 * d / span;
      return BesselI0(kKaiserBeta * std::sqrt(1 - e * e)) / kaiserNorm_;
    }
    case WindowKind::AdjustableKaiser: {
      if (span == 0) return 1;
      const double e = 2.0 * d / span;
      // Past the ends (d beyond (N-1)/2) the window is 0, as the square root
      // of a negative number would leave no value.
      if (!(e * e <= 1)) return 0;
      return BesselI0Exact(beta_ * std::sqrt(1 - e * e)) / kaiserNorm_;
    }
  }
  return 1;
}

}  // namespace korvena
