// Magnitude response of a design and the figures it attains.
//
// References:
//   [FFTW] M. Frigo, S. G. Johnson, FFTW 3 manual, 4.3.3 "Real-data DFTs" (an
//          in-place r2c transform of n reals needs 2 (n/2 + 1) of them), 4.6
//          "New-array Execute Functions" (a plan runs on any array of its size
//          aligned like the one it was made on, as all from fftw_malloc are)
//          and 5.4 "Thread safety" (only fftw_execute is thread-safe).
//   [H78]  F. J. Harris, On the use of windows for harmonic analysis with the
//          discrete Fourier transform, Proc. IEEE 66(1), 1978: side lobes of an
//          N-tap window are 1/N cycles per sample apart.
#include "korvena/analysis.h"

#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <mutex>
#include <numbers>
#include <utility>

#include "analysis_grid.h"
#include "analysis_parts.h"
#include "korvena/number_format.h"
#include "korvena/progress.h"

namespace korvena {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// MagnitudeAt turns its phasor by a rotation per term and starts it afresh
// from cos and sin every this many terms: the rounding error stays below
// about 256 * 2^-53 ~ 3e-14 and only one term in 256 pays for cos and sin.
constexpr std::size_t kPhasorRestart = 256;

// A grid point that samples a side lobe of shape cos(pi N (f - f0)) at most
// half a grid step, 1/(2 * 8 N), from its top lies within cos(pi/16) ~ 0.981 of
// it [H78]. Every local maximum within this ratio of the worst grid value may
// hide the true worst, so it is refined.
constexpr double kRefineRatio = 0.9;
// At most this many local maxima of one band are refined, worst first; each
// costs one O(N) direct evaluation.
constexpr std::size_t kMaxRefinements = 8;
// Golden sections that climb a lobe's top: two grid steps, 1/(4 N) cycles
// per sample at most, shrink to 0.618^16 of it, about 1e-4 of a lobe, where
// the lobe's top is flat to far below a thousandth of a dB.
constexpr int kClimbSteps = 16;

// Shares of the progress of one analysis, as its stages take their time from
// a million coefficients up: the coefficients, then of the rest the grid
// (see below), the stop bands, the pass bands, and the copy of the grid into
// the analysis.
constexpr double kCoefficientsShare = 0.06;
constexpr double kTransformShare = 0.85;
constexpr double kStopBandsEnd = 0.9;
constexpr double kPassBandsEnd = 0.95;
// Of the grid: the plan (made once for each length), the buffer filled, the
// FFT, then the magnitudes.
constexpr double kPlannedShare = 0.3;
constexpr double kFilledShare = 0.4;
constexpr double kTransformedShare = 0.9;

// How far a magnitude is from what its band wants: its size in a stop band,
// its distance from 1 in a pass band. Larger is worse.
double Badness(BandRole role, double magnitude) {
  return role == BandRole::Stop ? magnitude : std::fabs(magnitude - 1);
}

// The badness of a band at frequency hz, evaluated directly.
double BadnessAt(const Band& band, std::span<const double> h, double fsHz, double hz) {
  return Badness(band.role, MagnitudeAt(h, hz / fsHz));
}

// The worse of a band's two edges.
double WorseEdge(const Band& band, std::span<const double> h, double fsHz) {
  return std::max(BadnessAt(band, h, fsHz, band.lowHz), BadnessAt(band, h, fsHz, band.highHz));
}

// The worst badness over a band: the grid points inside it, its two edges
// evaluated directly, and the worst local maxima on the grid refined to the
// top of a parabola through their neighbours and evaluated there directly.
// The top of f on low..high, where f has one peak: golden sections down to
// kClimbSteps, each a direct evaluation.
template <typename F>
double ClimbPeak(const F& f, double low, double high) {
  constexpr double kGolden = 0.6180339887498949;  // (sqrt(5) - 1) / 2
  double left = high - kGolden * (high - low);
  double right = low + kGolden * (high - low);
  double leftValue = f(left);
  double rightValue = f(right);
  for (int step = 0; step < kClimbSteps; ++step) {
    if (leftValue < rightValue) {
      low = left;
      left = right;
      leftValue = rightValue;
      right = low + kGolden * (high - low);
      rightValue = f(right);
    } else {
      high = right;
      right = left;
      rightValue = leftValue;
      left = high - kGolden * (high - low);
      leftValue = f(left);
    }
  }
  return std::max(leftValue, rightValue);
}

double WorstOverBand(const Band& band, std::span<const double> h, double fsHz,
                     std::span<const double> grid, double stepHz, ProgressPart progress) {
  const auto badnessAt = [&](double hz) { return BadnessAt(band, h, fsHz, hz); };
  double worst = WorseEdge(band, h, fsHz);

  // Grid points within the band; lowHz and highHz lie within 0..Fs/2, so the
  // quotients lie within 0..bins-1 but for rounding, clamped away here.
  const double last = static_cast<double>(grid.size() - 1);
  const double firstIndex = std::clamp(std::ceil(band.lowHz / stepHz), 0.0, last);
  const double lastIndex = std::clamp(std::floor(band.highHz / stepHz), 0.0, last);
  if (!(firstIndex <= lastIndex)) return worst;
  const auto first = static_cast<std::size_t>(firstIndex);
  const auto end = static_cast<std::size_t>(lastIndex) + 1;

  const auto at = [&](std::size_t i) { return Badness(band.role, grid[i]); };
  double worstOnGrid = 0;
  const bool scanned = detail::ForEachWatched(first, end, progress.Sub(0, 0.2), [&](std::size_t i) {
    worstOnGrid = std::max(worstOnGrid, at(i));
  });
  if (!scanned) return worst;
  worst = std::max(worst, worstOnGrid);

  std::vector<std::pair<double, std::size_t>> peaks;  // (badness, grid index)
  const std::size_t peakEnd = std::min(end, grid.size() - 1);
  const bool searched = detail::ForEachWatched(
      std::max<std::size_t>(first, 1), peakEnd, progress.Sub(0.2, 0.4), [&](std::size_t i) {
        const double value = at(i);
        if (value >= at(i - 1) && value > at(i + 1) && value >= kRefineRatio * worstOnGrid) {
          peaks.emplace_back(value, i);
        }
      });
  if (!searched) return worst;
  const std::size_t refined = std::min(peaks.size(), kMaxRefinements);
  std::partial_sort(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(refined),
                    peaks.end(), std::greater<>());
  for (std::size_t p = 0; p < refined; ++p) {
    if (progress.StopRequested()) return worst;
    progress.Set(0.4 + 0.6 * static_cast<double>(p) / static_cast<double>(refined));
    const std::size_t i = peaks[p].second;
    const double before = at(i - 1);
    const double centre = at(i);
    const double after = at(i + 1);
    const double curvature = before - 2 * centre + after;  // negative at a maximum
    const double offset =
        curvature < 0 ? std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5) : 0.0;
    const double hz =
        std::clamp((static_cast<double>(i) + offset) * stepHz, band.lowHz, band.highHz);
    const double vertex = badnessAt(hz);
    worst = std::max(worst, vertex);
    // Next to a transition a lobe leans to one side, and its parabola misses
    // the top: a peak that may be the worst is climbed by golden sections
    // within a grid step either side.
    if (vertex >= kRefineRatio * worst) {
      worst = std::max(
          worst, ClimbPeak(badnessAt, std::max(band.lowHz, (static_cast<double>(i) - 1) * stepHz),
                           std::min(band.highHz, (static_cast<double>(i) + 1) * stepHz)));
    }
  }
  return worst;
}

// True when a coefficient prints as zero in the report: below half a unit of
// its sixth decimal.
bool PrintsAsZero(double tap) {
  // Well below the half, or clearly above it, without formatting.
  if (std::fabs(tap) < 4e-7) return true;
  if (!(std::fabs(tap) < 6e-7)) return false;
  return FormatCoefficient(tap, ".") == "+0.000000";
}

}  // namespace

std::mutex& FftwPlannerMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<Band> ResponseBands(const DesignRequest& request) {
  if (request.Fs <= 0) return {};
  const double half = request.Fs / 2.0;
  const double f1 = request.F1;
  const double f2 = request.F2;
  const double df = request.Df;
  constexpr BandRole kPass = BandRole::Pass;
  constexpr BandRole kStop = BandRole::Stop;
  std::vector<Band> raw;
  switch (request.Kind) {
    case FilterKind::LowPass: raw = {{kPass, 0, f1}, {kStop, f1 + df, half}}; break;
    case FilterKind::HighPass: raw = {{kStop, 0, f1}, {kPass, f1 + df, half}}; break;
    case FilterKind::BandPass:
      raw = {{kStop, 0, f1 - df}, {kPass, f1, f2}, {kStop, f2 + df, half}};
      break;
    case FilterKind::BandStop:
      raw = {{kPass, 0, f1 - df}, {kStop, f1, f2}, {kPass, f2 + df, half}};
      break;
  }
  std::vector<Band> bands;
  for (Band band : raw) {
    band.lowHz = std::max(band.lowHz, 0.0);
    band.highHz = std::min(band.highHz, half);
    if (band.lowHz <= band.highHz) bands.push_back(band);
  }
  return bands;
}

std::vector<double> DesignCoefficients(const DesignRequest& request, const DesignPlan& plan,
                                       ProgressPart progress) {
  const std::int32_t n = plan.count;
  if (n < 1 || n > kMaxAnalysedCount) return {};
  // The generator the report prints: the same values, bit for bit. Mirrored
  // positions share their distance d.
  const CoefficientGenerator coefficient(request.Kind, plan);
  std::vector<double> h(static_cast<std::size_t>(n));
  const std::size_t half = static_cast<std::size_t>(n - 1) / 2 + 1;  // k = 0..(N-1)/2
  const bool done = detail::ForEachWatched(0, half, progress, [&](std::size_t i) {
    const auto k = static_cast<std::int32_t>(i);
    const double value = coefficient.At(k);
    h[i] = value;
    h[static_cast<std::size_t>(n - 1 - k)] = value;
  });
  if (!done) return {};
  progress.Set(1);
  return h;
}

double MagnitudeAt(std::span<const double> coefficients, double cyclesPerSample) {
  const std::size_t n = coefficients.size();
  if (n == 0) return 0;
  // About the centre c = (N-1)/2, H(f) = exp(-2 pi i f c) (A(f) + i B(f)) with
  // pairs k, N-1-k adding (h[k] + h[N-1-k]) cos(2 pi f (c - k)) to the real A
  // and (h[k] - h[N-1-k]) sin(2 pi f (c - k)) to B, and an odd N adding the
  // centre tap to A: B is 0 for symmetric taps, A for antisymmetric ones.
  const double centre = static_cast<double>(n - 1) / 2;
  const double turn = kTwoPi * cyclesPerSample;  // radians per tap
  const double turnCos = std::cos(turn);
  const double turnSin = std::sin(turn);
  double cosines = 0;
  double sines = 0;
  for (std::size_t start = 0; start < n / 2; start += kPhasorRestart) {
    const double angle = turn * (centre - static_cast<double>(start));
    double c = std::cos(angle);
    double s = std::sin(angle);
    const std::size_t stop = std::min(n / 2, start + kPhasorRestart);
    for (std::size_t k = start; k < stop; ++k) {
      const double tap = coefficients[k];
      const double mirror = coefficients[n - 1 - k];
      cosines += (tap + mirror) * c;
      sines += (tap - mirror) * s;
      // The angle falls by turn from one tap to the next.
      const double nextC = c * turnCos + s * turnSin;
      s = s * turnCos - c * turnSin;
      c = nextC;
    }
  }
  if (n % 2 == 1) cosines += coefficients[n / 2];
  return std::hypot(cosines, sines);
}

double MagnitudeDb(double magnitude) {
  return 20 * std::log10(std::max(magnitude, kMagnitudeFloor));
}

bool ResponseAnalysis::FallsShort() const { return Summarise(*this).FallsShort(); }

namespace detail {

std::int64_t FftLength(std::int32_t count, int gridDoublings) {
  const auto perLobe = std::bit_ceil(static_cast<std::uint64_t>(count) * kGridPointsPerLobe);
  auto length = std::max<std::int64_t>(kMinFftLength, static_cast<std::int64_t>(perLobe));
  length <<= std::clamp(gridDoublings, 0, kMaxGridDoublings);
  return std::min(length, kMaxFftLength);
}

GridTransform::~GridTransform() {
  {
    const std::lock_guard lock(FftwPlannerMutex());
    for (const auto& [length, plan] : plans_) {
      if (plan != nullptr) fftw_destroy_plan(plan);
    }
  }
  fftw_free(buffer_);
}

double* GridTransform::Prepare(std::int64_t fftLength) {
  const auto doubles = 2 * static_cast<std::size_t>(fftLength / 2 + 1);
  if (doubles > capacity_) {
    // A plan made on the old buffer runs on the new one: both come from
    // fftw_alloc_real, so they are aligned alike [FFTW].
    fftw_free(buffer_);
    buffer_ = fftw_alloc_real(doubles);
    capacity_ = buffer_ != nullptr ? doubles : 0;
    if (buffer_ == nullptr) return nullptr;
  }
  fftw_plan& plan = plans_[fftLength];
  if (plan == nullptr) {
    // In place: L reals in, L/2 + 1 complex values out over the same
    // 2 (L/2 + 1) doubles [FFTW]. FFTW_ESTIMATE leaves the buffer alone.
    const std::lock_guard lock(FftwPlannerMutex());
    plan = fftw_plan_dft_r2c_1d(static_cast<int>(fftLength), buffer_,
                                reinterpret_cast<fftw_complex*>(buffer_), FFTW_ESTIMATE);
  }
  return plan != nullptr ? buffer_ : nullptr;
}

void GridTransform::Run(std::int64_t fftLength) {
  const auto found = plans_.find(fftLength);
  fftw_execute_dft_r2c(found->second, buffer_, reinterpret_cast<fftw_complex*>(buffer_));
  if (!keepPlans_) {
    const std::lock_guard lock(FftwPlannerMutex());
    fftw_destroy_plan(found->second);
    plans_.erase(found);
  }
}

std::span<const double> GridTransform::Magnitudes(std::span<const double> h, std::int64_t fftLength,
                                                  ProgressPart progress) {
  const auto bins = static_cast<std::size_t>(fftLength / 2 + 1);
  if (Prepare(fftLength) == nullptr || progress.StopRequested()) return {};
  progress.Set(kPlannedShare);
  // The buffer still holds the last spectrum: the taps, then zeros to its end.
  std::copy(h.begin(), h.end(), buffer_);
  std::fill(buffer_ + h.size(), buffer_ + 2 * bins, 0.0);
  if (progress.StopRequested()) return {};
  progress.Set(kFilledShare);
  Run(fftLength);
  // Magnitudes overwrite the spectrum front to back: slot i is written after
  // slots 2i and 2i + 1, the ones it is made of, have been read.
  const bool done = ForEachWatched(0, bins, progress.Sub(kTransformedShare, 1), [&](std::size_t i) {
    const double re = buffer_[2 * i];
    const double im = buffer_[2 * i + 1];
    buffer_[i] = std::sqrt(re * re + im * im);
  });
  if (!done) return {};
  return {buffer_, bins};
}

std::optional<double> WorstOverBands(std::span<const Band> bands, BandRole role,
                                     std::span<const double> h, double fsHz,
                                     std::span<const double> grid, double stepHz,
                                     ProgressPart progress) {
  std::optional<double> worst;
  const double share = 1.0 / static_cast<double>(std::max<std::size_t>(bands.size(), 1));
  for (std::size_t b = 0; b < bands.size(); ++b) {
    if (bands[b].role != role) continue;
    const double at = static_cast<double>(b) * share;
    const double value =
        WorstOverBand(bands[b], h, fsHz, grid, stepHz, progress.Sub(at, at + share));
    worst = std::max(worst.value_or(value), value);
  }
  return worst;
}

double WorstAtStopEdges(std::span<const Band> bands, std::span<const double> h, double fsHz) {
  std::optional<double> worst;
  for (const Band& band : bands) {
    if (band.role != BandRole::Stop) continue;
    const double value = WorseEdge(band, h, fsHz);
    worst = std::max(worst.value_or(value), value);
  }
  return worst.value_or(0);
}

bool AllPrintAsZero(std::span<const double> h) {
  return std::all_of(h.begin(), h.end(), PrintsAsZero);
}

ResponseAnalysis AssembleAnalysis(const DesignRequest& request, std::span<const double> h,
                                  std::vector<Band> bands, std::vector<double> magnitude,
                                  double stepHz, std::optional<double> worstStop,
                                  std::optional<double> worstPass) {
  ResponseAnalysis analysis;
  analysis.count = static_cast<std::int32_t>(h.size());
  analysis.requestedAttenuationDb = request.Attenuation;
  analysis.bands = std::move(bands);
  analysis.gridStepHz = stepHz;
  analysis.magnitude = std::move(magnitude);
  if (worstPass) analysis.passBandRippleDb = MagnitudeDb(1 + *worstPass);
  if (!worstStop) {
    analysis.unmeasured = Unmeasured::NoStopBand;
  } else if (!worstPass) {
    analysis.unmeasured = Unmeasured::NoPassBand;
  } else if (AllPrintAsZero(h)) {
    analysis.unmeasured = Unmeasured::ZeroTaps;
  } else {
    analysis.attainedAttenuationDb = -MagnitudeDb(*worstStop);
  }
  analysis.delaySamples = (analysis.count - 1) / 2.0;
  analysis.delayMs = analysis.delaySamples * 1000 / request.Fs;
  return analysis;
}

std::optional<ResponseAnalysis> AnalyseOnGrid(const DesignRequest& request,
                                              std::span<const double> h, int gridDoublings,
                                              GridTransform& transform, ProgressPart progress) {
  if (request.Fs <= 0 || h.empty() || h.size() > static_cast<std::size_t>(kMaxAnalysedCount)) {
    return std::nullopt;
  }
  const auto count = static_cast<std::int32_t>(h.size());
  const std::int64_t fftLength = FftLength(count, gridDoublings);
  const std::span<const double> grid =
      transform.Magnitudes(h, fftLength, progress.Sub(0, kTransformShare));
  if (grid.empty()) return std::nullopt;
  const double fsHz = request.Fs;
  const double stepHz = fsHz / static_cast<double>(fftLength);
  std::vector<Band> bands = ResponseBands(request);
  const auto worstStop = WorstOverBands(bands, BandRole::Stop, h, fsHz, grid, stepHz,
                                        progress.Sub(kTransformShare, kStopBandsEnd));
  const auto worstPass = WorstOverBands(bands, BandRole::Pass, h, fsHz, grid, stepHz,
                                        progress.Sub(kStopBandsEnd, kPassBandsEnd));
  if (progress.StopRequested()) return std::nullopt;
  auto analysis = AssembleAnalysis(request, h, std::move(bands), {grid.begin(), grid.end()}, stepHz,
                                   worstStop, worstPass);
  if (progress.StopRequested()) return std::nullopt;
  progress.Set(1);
  return analysis;
}

std::optional<ResponseAnalysis> AnalyseOnGrid(const DesignRequest& request,
                                              std::span<const double> h, int gridDoublings,
                                              ProgressPart progress) {
  GridTransform transform(/*keepPlans=*/false);
  return AnalyseOnGrid(request, h, gridDoublings, transform, progress);
}

}  // namespace detail

std::optional<ResponseAnalysis> AnalyseDesign(const DesignRequest& request, const DesignPlan& plan,
                                              ProgressPart progress) {
  if (request.Fs <= 0) return std::nullopt;
  const std::vector<double> h =
      DesignCoefficients(request, plan, progress.Sub(0, kCoefficientsShare));
  return detail::AnalyseOnGrid(request, h, 0, progress.Sub(kCoefficientsShare, 1));
}

std::optional<QuantisedResponse> AnalyseQuantised(const DesignRequest& request,
                                                  const DesignPlan& plan, WordFormat word,
                                                  ProgressPart progress) {
  if (request.Fs <= 0) return std::nullopt;
  std::vector<double> taps = DesignCoefficients(request, plan, progress.Sub(0, kCoefficientsShare));
  for (double& tap : taps) tap = WordValue(Quantise(tap, word), word);
  auto analysis = detail::AnalyseOnGrid(request, taps, 0, progress.Sub(kCoefficientsShare, 1));
  if (!analysis) return std::nullopt;
  return QuantisedResponse{word, std::move(*analysis)};
}

std::optional<QuantisedResponse> AnalyseQuantised(const DesignRequest& request,
                                                  const DesignPlan& plan, FixedPoint format,
                                                  ProgressPart progress) {
  return AnalyseQuantised(request, plan, WordOf(format), progress);
}

std::optional<ResponseAnalysis> AnalysePrinted(const DesignRequest& request, const DesignPlan& plan,
                                               ProgressPart progress) {
  if (request.Fs <= 0) return std::nullopt;
  std::vector<double> taps = DesignCoefficients(request, plan, progress.Sub(0, kCoefficientsShare));
  for (double& tap : taps) tap = PrintedCoefficient(tap);
  return detail::AnalyseOnGrid(request, taps, 0, progress.Sub(kCoefficientsShare, 1));
}

namespace {

// SmallestWord of taps h, given.
std::optional<std::int32_t> SmallestWordOf(const DesignRequest& request, std::span<const double> h,
                                           Scaling scaling, ProgressPart progress) {
  if (request.Fs <= 0 || h.empty() || h.size() > static_cast<std::size_t>(kMaxAnalysedCount)) {
    return std::nullopt;
  }
  const std::vector<Band> bands = ResponseBands(request);
  const auto has = [&](BandRole role) {
    return std::any_of(bands.begin(), bands.end(),
                       [role](const Band& band) { return band.role == role; });
  };
  if (!has(BandRole::Stop) || !has(BandRole::Pass)) return std::nullopt;
  double largest = 0;
  for (const double tap : h) largest = std::max(largest, std::fabs(tap));
  const double fsHz = request.Fs;
  std::vector<double> integers(h.size());
  constexpr int kWords = kMaxWordBits - kMinWordBits + 1;
  for (std::int32_t bits = kMinWordBits; bits <= kMaxWordBits; ++bits) {
    const int index = bits - kMinWordBits;
    const ProgressPart part =
        progress.Sub(static_cast<double>(index) / kWords, static_cast<double>(index + 1) / kWords);
    if (part.StopRequested()) return std::nullopt;
    const WordFormat word = ChooseWord(bits, scaling, largest);
    for (std::size_t k = 0; k < h.size(); ++k) integers[k] = WordValue(Quantise(h[k], word), word);
    // The edges bound the attained figure from above.
    if (-MagnitudeDb(detail::WorstAtStopEdges(bands, integers, fsHz)) < request.Attenuation) {
      continue;
    }
    const auto analysis = detail::AnalyseOnGrid(request, integers, 0, part);
    if (analysis && analysis->attainedAttenuationDb &&
        *analysis->attainedAttenuationDb >= request.Attenuation) {
      return bits;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int32_t> SmallestWord(const DesignRequest& request, const DesignPlan& plan,
                                         Scaling scaling, ProgressPart progress) {
  if (request.Fs <= 0 || plan.count < 1 || plan.count > kMaxAnalysedCount) return std::nullopt;
  const std::vector<Band> bands = ResponseBands(request);
  const auto has = [&](BandRole role) {
    return std::any_of(bands.begin(), bands.end(),
                       [role](const Band& band) { return band.role == role; });
  };
  if (!has(BandRole::Stop) || !has(BandRole::Pass)) return std::nullopt;
  const std::vector<double> h = DesignCoefficients(request, plan, progress.Sub(0, 0.05));
  if (h.empty()) return std::nullopt;
  return SmallestWordOf(request, h, scaling, progress.Sub(0.05, 1));
}

DesignSummary Summarise(const ResponseAnalysis& analysis, const QuantisedResponse* quantised) {
  DesignSummary summary;
  summary.requestedAttenuationDb = analysis.requestedAttenuationDb;
  summary.count = analysis.count;
  summary.attained = {analysis.unmeasured, analysis.attainedAttenuationDb};
  if (quantised != nullptr) {
    summary.quantised = DesignSummary::Quantised{
        quantised->word,
        {quantised->analysis.unmeasured, quantised->analysis.attainedAttenuationDb}};
  }
  summary.passBandRippleDb = analysis.passBandRippleDb;
  summary.delaySamples = analysis.delaySamples;
  summary.delayMs = analysis.delayMs;
  return summary;
}

namespace {

// The figures of taps h (a design's, or given) with what measures asks for,
// and the responses they are read off: each measure an equal share of
// progress but the fewest bits, four shares. A known response of h is taken
// instead of being measured again.
std::optional<MeasuredFigures> MeasureOf(const DesignRequest& request, std::span<const double> h,
                                         const SummaryMeasures& measures, int done, int parts,
                                         ProgressPart progress,
                                         std::optional<ResponseAnalysis> known) {
  const auto next = [&](int share) {
    const ProgressPart part =
        progress.Sub(static_cast<double>(done) / parts, static_cast<double>(done + share) / parts);
    done += share;
    return part;
  };
  MeasuredFigures measured;
  if (known) {
    measured.analysis = std::move(known);
    next(1);
  } else {
    measured.analysis = detail::AnalyseOnGrid(request, h, 0, next(1));
    if (!measured.analysis) return std::nullopt;
  }
  std::vector<double> taps;
  if (measures.word) {
    taps.assign(h.begin(), h.end());
    for (double& tap : taps) tap = WordValue(Quantise(tap, *measures.word), *measures.word);
    auto integers = detail::AnalyseOnGrid(request, taps, 0, next(1));
    if (!integers) return std::nullopt;
    measured.quantised = QuantisedResponse{*measures.word, std::move(*integers)};
  }
  DesignSummary& summary = measured.summary;
  summary = Summarise(*measured.analysis, measured.quantised ? &*measured.quantised : nullptr);
  if (measures.printed) {
    taps.assign(h.begin(), h.end());
    for (double& tap : taps) tap = PrintedCoefficient(tap);
    const auto printed = detail::AnalyseOnGrid(request, taps, 0, next(1));
    if (!printed) return std::nullopt;
    summary.printed = Attained{printed->unmeasured, printed->attainedAttenuationDb};
  }
  if (measures.smallestWord) {
    const ProgressPart part = next(4);
    summary.smallestWord =
        DesignSummary::WordNeed{SmallestWordOf(request, h, *measures.smallestWord, part)};
    if (part.StopRequested()) return std::nullopt;
  }
  return measured;
}

// The number of shares of progress MeasureOf takes for measures, and one
// for the design's taps.
int SummaryParts(const SummaryMeasures& measures) {
  return 1 + 1 + (measures.word ? 1 : 0) + (measures.printed ? 1 : 0) +
         (measures.smallestWord ? 4 : 0);
}

}  // namespace

std::optional<MeasuredFigures> MeasureFigures(const DesignRequest& request, const DesignPlan& plan,
                                              const SummaryMeasures& measures,
                                              ProgressPart progress,
                                              std::optional<ResponseAnalysis> known) {
  if (request.Fs <= 0) return std::nullopt;
  if (plan.count > kMaxAnalysedCount) {
    MeasuredFigures measured;
    DesignSummary& summary = measured.summary;
    summary.requestedAttenuationDb = request.Attenuation;
    summary.count = plan.count;
    summary.attained.unmeasured = Unmeasured::TooLong;
    summary.delaySamples = (plan.count - 1) / 2.0;
    summary.delayMs = summary.delaySamples * 1000 / request.Fs;
    summary.window = DesignSummary::Window{plan.window, plan.beta};
    return measured;
  }
  const int parts = SummaryParts(measures);
  const std::vector<double> h = DesignCoefficients(request, plan, progress.Sub(0, 1.0 / parts));
  if (h.empty()) return std::nullopt;
  auto measured = MeasureOf(request, h, measures, 1, parts, progress, std::move(known));
  if (measured) measured->summary.window = DesignSummary::Window{plan.window, plan.beta};
  return measured;
}

std::optional<MeasuredFigures> MeasureFigures(const DesignRequest& request,
                                              std::span<const double> taps,
                                              const SummaryMeasures& measures,
                                              ProgressPart progress) {
  if (request.Fs <= 0) return std::nullopt;
  return MeasureOf(request, taps, measures, 0, SummaryParts(measures) - 1, progress, std::nullopt);
}

std::optional<DesignSummary> SummariseDesign(const DesignRequest& request, const DesignPlan& plan,
                                             std::optional<FixedPoint> fixed,
                                             ProgressPart progress) {
  SummaryMeasures measures;
  if (fixed) measures.word = WordOf(*fixed);
  return SummariseDesign(request, plan, measures, progress);
}

std::optional<DesignSummary> SummariseDesign(const DesignRequest& request, const DesignPlan& plan,
                                             const SummaryMeasures& measures,
                                             ProgressPart progress) {
  auto measured = MeasureFigures(request, plan, measures, progress);
  if (!measured) return std::nullopt;
  return measured->summary;
}

std::optional<ResponseAnalysis> AnalyseTaps(const DesignRequest& request,
                                            std::span<const double> taps, ProgressPart progress) {
  return detail::AnalyseOnGrid(request, taps, 0, progress);
}

std::optional<DesignSummary> SummariseTaps(const DesignRequest& request,
                                           std::span<const double> taps,
                                           const SummaryMeasures& measures, ProgressPart progress) {
  auto measured = MeasureFigures(request, taps, measures, progress);
  if (!measured) return std::nullopt;
  return measured->summary;
}

std::optional<std::size_t> FirstUnmirroredTap(std::span<const double> taps, Mirror mirror) {
  double largest = 0;
  for (const double tap : taps) largest = std::max(largest, std::fabs(tap));
  const double sign = mirror == Mirror::Even ? 1.0 : -1.0;
  const std::size_t n = taps.size();
  for (std::size_t k = 0; k < (n + 1) / 2; ++k) {
    if (!(std::fabs(taps[k] - sign * taps[n - 1 - k]) <= 1e-9 * largest)) return k;
  }
  return std::nullopt;
}

std::string LinearPhaseRefusal(std::span<const double> taps) {
  const auto even = FirstUnmirroredTap(taps, Mirror::Even);
  const auto odd = FirstUnmirroredTap(taps, Mirror::Odd);
  if (!even || !odd) return {};
  const std::size_t last = taps.size() - 1;
  return "Koeficijenti nisu ni simetrični ni antisimetrični: h[" + std::to_string(*even) +
         "] se razlikuje od h[" + std::to_string(last - *even) + "], a h[" + std::to_string(*odd) +
         "] od -h[" + std::to_string(last - *odd) + "]; mjere se samo filtri linearne faze.";
}

}  // namespace korvena
