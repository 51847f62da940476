#include "korvena/views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "korvena/analysis.h"
#include "korvena/engine.h"
#include "reference.h"

namespace korvena {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct Designed {
  DesignRequest request;
  std::vector<double> taps;
  ResponseAnalysis analysis;
  PhaseViews views;
};

// A request's design, its analysis and its views on the analysis grid.
Designed Design(const DesignRequest& request, EvenCount even = EvenCount::RaiseToOdd) {
  const DesignPlan plan = *PlanDesign(request, even);
  Designed designed{request, DesignCoefficients(request, plan), *AnalyseDesign(request, plan), {}};
  designed.views = *AnalysePhase(designed.taps, request.Fs, designed.analysis.magnitude.size());
  return designed;
}

// Low-pass Hamming N 53, band-pass Blackman N 89, band-stop Kaiser N 93,
// high-pass Hanning N 51, and a low-pass Kaiser of 57101 taps.
const std::vector<DesignRequest>& OddDesigns() {
  static const std::vector<DesignRequest> requests{
      {FilterKind::LowPass, 8000, 1500, 2500, 500, 50},
      {FilterKind::BandPass, 8000, 1500, 2500, 500, 60},
      {FilterKind::BandStop, 8000, 1500, 2500, 500, 80},
      {FilterKind::HighPass, 8000, 1500, 2500, 500, 30},
      {FilterKind::LowPass, 1000000, 1000, 2000, 100, 80},
  };
  return requests;
}

// An odd-length symmetric design delays by (N-1)/2 samples: within 1e-6 of a
// sample wherever |H| is above -80 dB of its peak, and everywhere else within
// the tolerance of rounding, on the analysis's own grid.
TEST(AnalysePhase, GroupDelayOfASymmetricDesignIsHalfItsLength) {
  for (const DesignRequest& request : OddDesigns()) {
    const Designed d = Design(request);
    const auto n = static_cast<double>(d.taps.size());
    ASSERT_EQ(std::fmod(n, 2.0), 1.0) << Describe(request);
    ASSERT_EQ(d.views.groupDelay.size(), d.analysis.magnitude.size());
    EXPECT_EQ(d.views.gridStepHz, d.analysis.gridStepHz) << Describe(request);
    double peak = 0;
    for (const double m : d.analysis.magnitude) peak = std::max(peak, m);
    for (std::size_t k = 0; k < d.analysis.magnitude.size(); ++k) {
      const double tolerance = d.analysis.magnitude[k] > 1e-4 * peak ? 1e-6 : kDelayTolerance;
      ASSERT_NEAR(d.views.groupDelay[k], (n - 1) / 2, tolerance)
          << Describe(request) << ", k " << k;
    }
  }
}

// Over each pass band the phase falls by pi (N-1)/Fs a hertz: odd and even
// lengths alike.
TEST(AnalysePhase, PhaseIsLinearOverThePassBand) {
  std::vector<Designed> designs;
  for (const DesignRequest& request : OddDesigns()) designs.push_back(Design(request));
  // Blackman N 88 and Hanning N 50 kept even.
  designs.push_back(Design({FilterKind::BandPass, 8000, 1500, 2500, 500, 60}, EvenCount::Keep));
  designs.push_back(Design({FilterKind::LowPass, 8000, 1500, 2500, 500, 40}, EvenCount::Keep));
  for (const Designed& d : designs) {
    const double slope = -std::numbers::pi * static_cast<double>(d.taps.size() - 1) / d.request.Fs;
    for (const Band& band : d.analysis.bands) {
      if (band.role != BandRole::Pass) continue;
      const auto first = static_cast<std::size_t>(std::ceil(band.lowHz / d.views.gridStepHz));
      const auto last = static_cast<std::size_t>(std::floor(band.highHz / d.views.gridStepHz));
      ASSERT_LT(first, last) << Describe(d.request);
      for (std::size_t k = first; k <= last; ++k) {
        const double hz = static_cast<double>(k - first) * d.views.gridStepHz;
        ASSERT_NEAR(d.views.phase[k] - d.views.phase[first], slope * hz, 1e-6)
            << Describe(d.request) << ", N " << d.taps.size() << ", k " << k;
      }
    }
  }
}

// Taps of no symmetry: the phase is arg H up to whole turns, and the delay is
// Re(sum n h[n] e^(-j omega n) / H), both from the definition at every point.
TEST(AnalysePhase, AsymmetricTapsMatchTheDefinition) {
  const std::vector<std::vector<double>> cases{
      {1, 0.5},
      {0.2, 1, -0.3, 0.05},
      {-0.4, 0.1, 0.9, 0.3, -0.2, 0.6, 0.01},
  };
  const std::size_t points = 65;
  for (const std::vector<double>& taps : cases) {
    const auto views = AnalysePhase(taps, 1000, points);
    ASSERT_TRUE(views);
    double previous = 0;
    for (std::size_t k = 0; k < points; ++k) {
      const double omega = std::numbers::pi * static_cast<double>(k) / (points - 1);
      std::complex<double> h = 0;
      std::complex<double> g = 0;
      for (std::size_t n = 0; n < taps.size(); ++n) {
        const std::complex<double> turn = std::polar(1.0, -omega * static_cast<double>(n));
        h += taps[n] * turn;
        g += static_cast<double>(n) * taps[n] * turn;
      }
      const double turns = (views->phase[k] - std::arg(h)) / (2 * std::numbers::pi);
      EXPECT_NEAR(turns, std::round(turns), 1e-9) << "k " << k;
      EXPECT_NEAR(views->groupDelay[k], (g / h).real(), 1e-9) << "k " << k;
      // Unwrapped: no step of more than pi on this grid.
      if (k > 0) {
        EXPECT_LT(std::fabs(views->phase[k] - previous), std::numbers::pi);
      }
      previous = views->phase[k];
    }
  }
}

// Zeros of |H| (at Fs/2, at 0 Hz, everywhere) and taps that are no numbers
// leave every phase and delay finite; a zero takes the values of the point
// before it, or after it at the start.
TEST(AnalysePhase, ZerosOfTheResponseStayFinite) {
  struct Case {
    const char* name;
    std::vector<double> taps;
  };
  const std::vector<Case> cases{
      {"zero at Fs/2", {1, 1}},         {"zero at 0 Hz", {1, -1}}, {"zero at Fs/4", {1, 0, 1}},
      {"all zero", {0, 0, 0}},          {"NaN", {kNaN, 1, 0.5}},   {"infinity", {kInf, 1}},
      {"huge", {1e308, 1e308, -1e308}},
  };
  for (const Case& c : cases) {
    const auto views = AnalysePhase(c.taps, 8000, 257);
    ASSERT_TRUE(views) << c.name;
    for (std::size_t k = 0; k < 257; ++k) {
      ASSERT_TRUE(std::isfinite(views->phase[k])) << c.name << ", k " << k;
      ASSERT_TRUE(std::isfinite(views->groupDelay[k])) << c.name << ", k " << k;
    }
  }
  // {1, 1} delays by half a sample up to its zero at Fs/2, and there too.
  const auto pair = *AnalysePhase(std::vector<double>{1, 1}, 8000, 257);
  for (const double delay : pair.groupDelay) EXPECT_NEAR(delay, 0.5, 1e-12);
  // {1, 0, 1}: a pi jump at Fs/4 in the line of a one-sample delay.
  const auto notch = *AnalysePhase(std::vector<double>{1, 0, 1}, 8000, 257);
  EXPECT_NEAR(notch.phase[127] - notch.phase[129], std::numbers::pi * 2 / 256 + std::numbers::pi,
              1e-9);

  // The even high-pass Hanning N 50 has its zero at Fs/2.
  const Designed even = Design({FilterKind::HighPass, 8000, 1500, 2500, 500, 30}, EvenCount::Keep);
  ASSERT_EQ(even.taps.size() % 2, 0U);
  for (std::size_t k = 0; k < even.views.phase.size(); ++k) {
    ASSERT_TRUE(std::isfinite(even.views.phase[k]) && std::isfinite(even.views.groupDelay[k]))
        << "k " << k;
  }
}

TEST(AnalysePhase, RefusesWhatItCannotMeasure) {
  const std::vector<double> taps{0.25, 0.5, 0.25};
  EXPECT_FALSE(AnalysePhase({}, 8000, 65));
  EXPECT_FALSE(AnalysePhase(taps, 8000, 0));
  EXPECT_FALSE(AnalysePhase(taps, 8000, 1));
  EXPECT_FALSE(AnalysePhase(taps, 8000, kMaxViewPoints + 1));
  for (const double fs : {0.0, -8000.0, kNaN, kInf}) EXPECT_FALSE(AnalysePhase(taps, fs, 65));
  EXPECT_TRUE(AnalysePhase(taps, 8000, 2));
  Progress stopped;
  stopped.RequestStop();
  EXPECT_FALSE(AnalysePhase(taps, 8000, 65, ProgressPart(&stopped)));
}

// More taps than grid steps fold onto the grid: the same response.
TEST(AnalysePhase, TapsLongerThanTheGrid) {
  std::vector<double> taps(301);
  for (std::size_t n = 0; n < taps.size(); ++n) taps[n] = std::sin(0.37 * n) / (1.0 + n);
  const auto coarse = *AnalysePhase(taps, 1000, 17);
  const auto fine = *AnalysePhase(taps, 1000, 1025);
  for (std::size_t k = 0; k < 17; ++k) {
    const double turns = (coarse.phase[k] - fine.phase[64 * k]) / (2 * std::numbers::pi);
    EXPECT_NEAR(turns, std::round(turns), 1e-9) << "k " << k;
    EXPECT_NEAR(coarse.groupDelay[k], fine.groupDelay[64 * k], 1e-6) << "k " << k;
  }
}

// The step response ends at the gain at 0 Hz, the magnitude the analysis
// measures there, for each design.
TEST(StepResponse, EndsAtTheSumOfTheTaps) {
  for (const DesignRequest& request : OddDesigns()) {
    const Designed d = Design(request);
    const std::vector<double> step = StepResponse(d.taps);
    ASSERT_EQ(step.size(), d.taps.size());
    EXPECT_EQ(step.back(), std::accumulate(d.taps.begin(), d.taps.end(), 0.0));
    EXPECT_NEAR(std::fabs(step.back()), d.analysis.magnitude.front(), 1e-9) << Describe(request);
    EXPECT_EQ(step.front(), d.taps.front());
  }
  EXPECT_TRUE(StepResponse({}).empty());
}

}  // namespace
}  // namespace korvena
