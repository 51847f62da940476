#include "korvena/analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "analysis_grid.h"
#include "korvena/engine.h"
#include "korvena/progress.h"
#include "reference.h"
#include "stop_watcher.h"

namespace korvena {
namespace {

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// The four worked designs: Hamming N 53, Blackman N 89, Kaiser N 93, Hanning N 51
// (92 and 50 kept even).
constexpr DesignRequest kLowPass{FilterKind::LowPass, 8000, 1500, 2500, 500, 50};
constexpr DesignRequest kBandPass{FilterKind::BandPass, 8000, 1500, 2500, 500, 60};
constexpr DesignRequest kBandStop{FilterKind::BandStop, 8000, 1500, 2500, 500, 80};
constexpr DesignRequest kHighPass{FilterKind::HighPass, 8000, 1500, 2500, 500, 30};

// |sum over k of h[k] exp(-2 pi i f k)|, straight from the definition, in
// extended precision.
double ReferenceMagnitude(const std::vector<double>& h, long double cyclesPerSample) {
  std::complex<long double> sum = 0;
  for (std::size_t k = 0; k < h.size(); ++k) {
    const long double angle = -2 * std::numbers::pi_v<long double> * cyclesPerSample * k;
    sum += static_cast<long double>(h[k]) * std::polar(1.0L, angle);
  }
  return static_cast<double>(std::abs(sum));
}

// The analysis of a request's own design; empty when it has no plan.
// The grid can be refined on purpose, as only tests do.
std::optional<ResponseAnalysis> Analyse(const DesignRequest& request, int gridDoublings = 0,
                                        EvenCount even = EvenCount::RaiseToOdd) {
  const auto plan = PlanDesign(request, even);
  if (!plan) return std::nullopt;
  if (gridDoublings == 0) return AnalyseDesign(request, *plan);
  if (request.Fs <= 0) return std::nullopt;
  return detail::AnalyseOnGrid(request, DesignCoefficients(request, *plan), gridDoublings);
}

std::vector<double> Taps(const DesignRequest& request) {
  const auto plan = PlanDesign(request);
  return plan ? DesignCoefficients(request, *plan) : std::vector<double>();
}

TEST(DesignCoefficients, AreTheValuesTheReportPrints) {
  for (const DesignRequest& request : {kLowPass, kBandPass, kBandStop, kHighPass}) {
    const DesignPlan plan = *PlanDesign(request);
    const std::vector<double> h = DesignCoefficients(request, plan);
    std::vector<std::string> lines;
    ASSERT_TRUE(DesignFilter(request, lines, "."));
    ASSERT_EQ(static_cast<std::int32_t>(h.size()), plan.count) << Describe(request);
    const std::size_t n = h.size();
    const std::size_t firstLine = lines.size() - n;
    for (std::size_t k = 0; k < n; ++k) {
      const auto d = static_cast<std::int32_t>((n - 1) / 2 - std::min(k, n - 1 - k));
      EXPECT_EQ(h[k], Coefficient(d, request.Kind, plan.window, plan.count, plan.fc1, plan.fc2))
          << Describe(request) << ", k " << k;
      const std::string& line = lines[firstLine + k];
      EXPECT_EQ(line.substr(line.find("= ") + 2), FormatCoefficient(h[k], "."))
          << Describe(request) << ", k " << k;
    }
  }
}

TEST(AnalyseDesign, GridIsTheResponseFromZeroToHalfFs) {
  const DesignRequest singleTap{FilterKind::HighPass, 8000, 1500, 0, 50000, 30};
  for (const DesignRequest& request : {kLowPass, kBandPass, kBandStop, kHighPass, singleTap}) {
    const auto analysis = Analyse(request);
    ASSERT_TRUE(analysis) << Describe(request);
    const std::vector<double> h = Taps(request);
    const std::vector<double>& grid = analysis->magnitude;
    ASSERT_GE(grid.size(), 2u);
    EXPECT_DOUBLE_EQ(analysis->gridStepHz * static_cast<double>(grid.size() - 1), request.Fs / 2.0);
    const std::size_t last = grid.size() - 1;
    for (const std::size_t i :
         {std::size_t{0}, std::size_t{1}, last / 3, last / 2, last - 1, last}) {
      const long double f = static_cast<long double>(i) * analysis->gridStepHz / request.Fs;
      EXPECT_NEAR(grid[i], ReferenceMagnitude(h, f), 1e-9) << Describe(request) << ", i " << i;
    }
    // The direct evaluation between grid points, at the cut-offs and the ends.
    for (const double f : {0.0, 0.0123456789, 0.15625, 0.21875, 0.25, 0.34375, 0.4999, 0.5}) {
      EXPECT_NEAR(MagnitudeAt(h, f), ReferenceMagnitude(h, f), 1e-9)
          << Describe(request) << ", f " << f;
    }
  }
}

// The direct sum holds for any taps: antisymmetric ones (a sine sum), of odd
// and even length, and taps that mirror in no way.
TEST(MagnitudeAt, IsTheResponseOfAnyTaps) {
  const std::vector<double> cases[] = {
      {0.125, 0.25, 0, -0.25, -0.125}, {0.5, -0.5}, {-0.1, 0.3, 0.7, -0.7, -0.3, 0.1},
      {0.1, 0.5, 0.2, -0.4},           {0.3},
  };
  for (const std::vector<double>& h : cases) {
    for (const double f : {0.0, 0.0123456789, 0.1, 0.25, 0.34375, 0.4999, 0.5}) {
      EXPECT_NEAR(MagnitudeAt(h, f), ReferenceMagnitude(h, f), 1e-12)
          << h.size() << " taps, f " << f;
    }
  }
  // [1, 2, 0, -2, -1]/8: |sin 2w + 2 sin w| / 4.
  EXPECT_DOUBLE_EQ(MagnitudeAt(cases[0], 0.25), 0.5);
  EXPECT_NEAR(MagnitudeAt(cases[0], 0.0), 0.0, 1e-17);
}

// Antisymmetric taps (Hamming-windowed low-pass prototypes moved up by a
// sine) are measured as a dense independent evaluation of their response
// finds them.
TEST(AnalyseTaps, MeasuresAntisymmetricTaps) {
  const auto modulated = [](std::size_t n, double fc, double f0, double gain) {
    const double centre = static_cast<double>(n - 1) / 2;
    std::vector<double> h(n);
    for (std::size_t k = 0; k < n; ++k) {
      const double x = static_cast<double>(k) - centre;
      const double pi = std::numbers::pi;
      const double lowPass = x == 0 ? 2 * fc : std::sin(2 * pi * fc * x) / (pi * x);
      const double window =
          0.54 - 0.46 * std::cos(2 * pi * static_cast<double>(k) / static_cast<double>(n - 1));
      h[k] = lowPass * window * gain * std::sin(2 * pi * f0 * x);
    }
    return h;
  };
  const struct {
    DesignRequest request;
    std::vector<double> taps;
    double attenuationDb;  // from the dense evaluation
    double rippleDb;
  } cases[] = {
      // Odd N: zeros at 0 and Fs/2, a band-pass.
      {{FilterKind::BandPass, 8000, 1800, 2200, 700, 40},
       modulated(31, 0.05, 0.25, 2),
       47.87784618721571,
       1.177433042806792},
      // Even N: a zero at 0, a high-pass.
      {{FilterKind::HighPass, 8000, 2700, 0, 1000, 40},
       modulated(30, 0.1, 0.5, 1),
       50.17741997805654,
       0.018854735054825975},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(FirstUnmirroredTap(c.taps, Mirror::Odd), std::nullopt) << Describe(c.request);
    const auto analysis = AnalyseTaps(c.request, c.taps);
    ASSERT_TRUE(analysis && analysis->attainedAttenuationDb && analysis->passBandRippleDb)
        << Describe(c.request);
    EXPECT_NEAR(*analysis->attainedAttenuationDb, c.attenuationDb, 1e-4) << Describe(c.request);
    EXPECT_NEAR(*analysis->passBandRippleDb, c.rippleDb, 1e-4) << Describe(c.request);
  }
}

TEST(ResponseBands, CutOffsSitMidTransition) {
  using enum BandRole;
  const struct {
    DesignRequest request;
    std::vector<Band> bands;
  } cases[] = {
      {kLowPass, {{Pass, 0, 1500}, {Stop, 2000, 4000}}},
      {kHighPass, {{Stop, 0, 1500}, {Pass, 2000, 4000}}},
      {kBandPass, {{Stop, 0, 1000}, {Pass, 1500, 2500}, {Stop, 3000, 4000}}},
      {kBandStop, {{Pass, 0, 1000}, {Stop, 1500, 2500}, {Pass, 3000, 4000}}},
      // Fs / 2 is a real halving.
      {{FilterKind::LowPass, 8001, 1500, 0, 500, 50}, {{Pass, 0, 1500}, {Stop, 2000, 4000.5}}},
      // A band narrowed to one frequency stays; an empty one is left out.
      {{FilterKind::LowPass, 8000, 3500, 0, 500, 50}, {{Pass, 0, 3500}, {Stop, 4000, 4000}}},
      {{FilterKind::LowPass, 8000, 3600, 0, 500, 50}, {{Pass, 0, 3600}}},
      {{FilterKind::HighPass, 8000, 3900, 0, 500, 50}, {{Stop, 0, 3900}}},
      {{FilterKind::BandPass, 8000, 500, 2500, 500, 60},
       {{Stop, 0, 0}, {Pass, 500, 2500}, {Stop, 3000, 4000}}},
      {{FilterKind::BandPass, 8000, 400, 2500, 500, 60}, {{Pass, 400, 2500}, {Stop, 3000, 4000}}},
      {{FilterKind::BandStop, 8000, 2500, 1500, 500, 80}, {{Pass, 0, 2000}, {Pass, 2000, 4000}}},
      // F2 + Df past 32 bits is worked in doubles, not wrapped around.
      {{FilterKind::BandStop, kMax32, 1000, kMax32 - 10, 100, 80},
       {{Pass, 0, 900}, {Stop, 1000, kMax32 / 2.0}}},
      {{static_cast<FilterKind>(4), 8000, 1500, 2500, 500, 50}, {}},
      {{FilterKind::LowPass, 0, 1500, 2500, 500, 50}, {}},
      {{FilterKind::LowPass, kMin32, 1500, 2500, 500, 50}, {}},
  };
  for (const auto& c : cases) {
    const std::vector<Band> bands = ResponseBands(c.request);
    ASSERT_EQ(bands.size(), c.bands.size()) << Describe(c.request);
    for (std::size_t i = 0; i < bands.size(); ++i) {
      EXPECT_EQ(bands[i].role, c.bands[i].role) << Describe(c.request) << ", band " << i;
      EXPECT_EQ(bands[i].lowHz, c.bands[i].lowHz) << Describe(c.request) << ", band " << i;
      EXPECT_EQ(bands[i].highHz, c.bands[i].highHz) << Describe(c.request) << ", band " << i;
    }
  }
}

// Long odd-length low-passes: each window comes close to its table bound, and,
// as the window method does, ripples about as much in the pass band as in the
// stop band.
TEST(AnalyseDesign, WindowsComeNearTheirTableAttenuation) {
  const struct {
    std::int32_t dfHz, attenuationDb;  // at Fs 8000, F1 1500
    double atLeastDb, belowDb;
  } cases[] = {
      {10, 20, 19, 25},  // rectangular, N 721, table 21
      {30, 40, 42, 45},  // Hanning, N 827, table 44
      {11, 50, 51, 54},  // Hamming, N 2401, table 53
      {30, 70, 72, 75},  // Blackman, N 1467, table 74
      {30, 80, 85, 91},  // Kaiser, N 1523, table 90
  };
  for (const auto& c : cases) {
    const DesignRequest request{FilterKind::LowPass, 8000, 1500, 0, c.dfHz, c.attenuationDb};
    const auto analysis = Analyse(request);
    ASSERT_TRUE(analysis && analysis->attainedAttenuationDb && analysis->passBandRippleDb);
    ASSERT_EQ(analysis->count % 2, 1) << Describe(request);
    EXPECT_GT(*analysis->attainedAttenuationDb, c.atLeastDb) << Describe(request);
    EXPECT_LT(*analysis->attainedAttenuationDb, c.belowDb) << Describe(request);
    const double stopDeviation = std::pow(10, -*analysis->attainedAttenuationDb / 20);
    const double passDeviation = std::pow(10, *analysis->passBandRippleDb / 20) - 1;
    EXPECT_NEAR(passDeviation / stopDeviation, 1, 0.2) << Describe(request);
  }
}

// An even N, kept as the formula gives it, makes the response vanish at
// Fs/2, where a high-pass or band-stop has its pass band: the ripple is the
// whole gain, 20 log10(2) ~ 6.02 dB. The odd N of the same request passes
// Fs/2 and meets the request.
TEST(AnalyseDesign, EvenCountLosesThePassBandAtHalfFs) {
  const struct {
    DesignRequest request;
    EvenCount even;
    std::int32_t count;
    bool zeroAtHalfFs;
  } cases[] = {
      {kHighPass, EvenCount::Keep, 50, true},
      {kBandStop, EvenCount::Keep, 92, true},
      {kHighPass, EvenCount::RaiseToOdd, 51, false},
      {kBandStop, EvenCount::RaiseToOdd, 93, false},
      {{FilterKind::HighPass, 8000, 1500, 0, 510, 30}, EvenCount::Keep, 49, false},
      {{FilterKind::BandStop, 8000, 1500, 2500, 70, 80}, EvenCount::Keep, 653, false},
  };
  for (const auto& c : cases) {
    const auto analysis = Analyse(c.request, 0, c.even);
    ASSERT_TRUE(analysis && analysis->passBandRippleDb);
    ASSERT_EQ(analysis->count, c.count) << Describe(c.request);
    if (c.zeroAtHalfFs) {
      EXPECT_LT(analysis->magnitude.back(), 1e-12) << Describe(c.request);
      EXPECT_NEAR(*analysis->passBandRippleDb, 20 * std::log10(2.0), 1e-6) << Describe(c.request);
      EXPECT_TRUE(analysis->FallsShort()) << Describe(c.request);
    } else {
      EXPECT_NEAR(analysis->magnitude.back(), 1, 0.01) << Describe(c.request);
      EXPECT_LT(*analysis->passBandRippleDb, 0.1) << Describe(c.request);
      EXPECT_FALSE(analysis->FallsShort()) << Describe(c.request);
    }
  }
}

TEST(AnalyseDesign, FiguresDoNotDependOnTheGrid) {
  const DesignRequest longKaiser{FilterKind::LowPass, 8000, 1500, 0, 30, 80};
  const DesignRequest longRectangular{FilterKind::BandPass, 8000, 1500, 2500, 10, 20};
  const DesignRequest shortRectangular{FilterKind::LowPass, 8000, 1500, 0, 510, 20};
  for (const DesignRequest& request :
       {kLowPass, kBandPass, kBandStop, kHighPass, longKaiser, longRectangular, shortRectangular}) {
    const auto coarse = Analyse(request, 0);
    ASSERT_TRUE(coarse && coarse->attainedAttenuationDb && coarse->passBandRippleDb);
    for (int doublings = 1; doublings <= detail::kMaxGridDoublings; ++doublings) {
      const auto fine = Analyse(request, doublings);
      ASSERT_TRUE(fine && fine->attainedAttenuationDb && fine->passBandRippleDb);
      EXPECT_EQ(fine->magnitude.size() - 1, (coarse->magnitude.size() - 1) << doublings);
      EXPECT_NEAR(*fine->attainedAttenuationDb, *coarse->attainedAttenuationDb, 0.05)
          << Describe(request) << ", " << doublings << " doublings";
      EXPECT_NEAR(*fine->passBandRippleDb, *coarse->passBandRippleDb, 0.05)
          << Describe(request) << ", " << doublings << " doublings";
    }
  }
}

// Requests the input fields or the checks would never let through: each gives
// a defined answer, never a crash.
TEST(AnalyseDesign, AnswersEveryRequest) {
  using enum Unmeasured;
  const struct {
    DesignRequest request;
    bool analysed;
    Unmeasured unmeasured;
    bool passBand;
  } cases[] = {
      {{FilterKind::HighPass, 8000, 3900, 0, 500, 50}, true, NoPassBand, false},
      {{FilterKind::LowPass, 8000, 3600, 0, 500, 50}, true, NoStopBand, true},
      {{static_cast<FilterKind>(200), 8000, 1500, 2500, 500, 50}, true, NoStopBand, false},
      {{FilterKind::BandPass, 8000, 2500, 1500, 500, 60}, true, NoPassBand, false},
      {{FilterKind::BandStop, kMax32, kMax32, kMin32, kMax32, 80}, true, NoStopBand, true},
      {{FilterKind::LowPass, 8000, kMin32, kMax32, 3, 50}, true, NoPassBand, false},
      {{FilterKind::LowPass, 8000, 1500, 2500, 500, kMin32}, true, None, true},
      {{FilterKind::HighPass, 1, 1, 1, 1, 90}, true, NoPassBand, false},
      {{FilterKind::LowPass, 0, 1500, 2500, 500, 50}, false, None, false},
      {{FilterKind::LowPass, 8000, 1500, 2500, 0, 50}, false, None, false},
      {{FilterKind::LowPass, 8000, 1500, 2500, -500, 50}, false, None, false},
      {{FilterKind::LowPass, kMin32, 1500, 2500, kMin32, 50}, false, None, false},
      // N = 571000000 fits a count but not the analysis.
      {{FilterKind::LowPass, 100000000, 1500, 2500, 1, 80}, false, None, false},
  };
  for (const auto& c : cases) {
    const auto analysis = Analyse(c.request);
    ASSERT_EQ(analysis.has_value(), c.analysed) << Describe(c.request);
    if (!analysis) continue;
    EXPECT_EQ(analysis->unmeasured, c.unmeasured) << Describe(c.request);
    EXPECT_EQ(analysis->attainedAttenuationDb.has_value(), c.unmeasured == None)
        << Describe(c.request);
    EXPECT_EQ(analysis->passBandRippleDb.has_value(), c.passBand) << Describe(c.request);
    EXPECT_EQ(
        analysis->FallsShort(),
        c.unmeasured == NoPassBand || c.unmeasured == ZeroTaps ||
            (c.unmeasured == None && *analysis->attainedAttenuationDb < c.request.Attenuation))
        << Describe(c.request);
    for (const std::string& line : SummaryLines(Summarise(*analysis), ".")) {
      EXPECT_EQ(line.find("nan"), std::string::npos) << Describe(c.request) << ": " << line;
      EXPECT_EQ(line.find("inf"), std::string::npos) << Describe(c.request) << ": " << line;
    }
  }
}

TEST(AnalyseDesign, ZeroInAOneFrequencyStopBandGivesAFiniteFigure) {
  // Hanning, N 50 kept even: the stop band is Fs/2 alone, where an even N
  // gives 0 but for rounding.
  const auto analysis = Analyse({FilterKind::LowPass, 8000, 3500, 0, 500, 40}, 0, EvenCount::Keep);
  ASSERT_TRUE(analysis && analysis->attainedAttenuationDb);
  EXPECT_GT(*analysis->attainedAttenuationDb, 250);
  EXPECT_LE(*analysis->attainedAttenuationDb, 300);
  EXPECT_EQ(MagnitudeDb(0), -300);
}

TEST(SummaryLines, WorkedDesigns) {
  const struct {
    DesignRequest request;
    const char* separator;
    std::vector<std::string> lines;
  } cases[] = {
      {kLowPass,
       ".",
       {"Traženo slabljenje: 50 dB", "Postignuto slabljenje: 51.6 dB",
        "Valovitost propusnog opsega: 0.021 dB", "Kašnjenje: 26 uzoraka (3.250 ms)"}},
      {kBandPass,
       ".",
       {"Traženo slabljenje: 60 dB", "Postignuto slabljenje: 73.5 dB",
        "Valovitost propusnog opsega: 0.002 dB", "Kašnjenje: 44 uzorka (5.500 ms)"}},
      {kBandStop,
       ",",
       {"Traženo slabljenje: 80 dB", "Postignuto slabljenje: 89,7 dB",
        "Valovitost propusnog opsega: 0,000 dB", "Kašnjenje: 46 uzoraka (5,750 ms)"}},
      {kHighPass,
       ".",
       {"Traženo slabljenje: 30 dB", "Postignuto slabljenje: 43.9 dB",
        "Valovitost propusnog opsega: 0.055 dB", "Kašnjenje: 25 uzoraka (3.125 ms)"}},
      {{FilterKind::HighPass, 8000, 3900, 0, 500, 50},
       ".",
       {"Traženo slabljenje: 50 dB", "Postignuto slabljenje: nema propusnog opsega",
        "Valovitost propusnog opsega: nema propusnog opsega", "Kašnjenje: 26 uzoraka (3.250 ms)"}},
      {{FilterKind::LowPass, 8000, 3600, 0, 500, 50},
       ".",
       {"Traženo slabljenje: 50 dB", "Postignuto slabljenje: nema nepropusnog opsega",
        "Valovitost propusnog opsega: 0.028 dB", "Kašnjenje: 26 uzoraka (3.250 ms)"}},
  };
  for (const auto& c : cases) {
    const auto analysis = Analyse(c.request);
    ASSERT_TRUE(analysis) << Describe(c.request);
    EXPECT_EQ(SummaryLines(Summarise(*analysis), c.separator), c.lines) << Describe(c.request);
  }
}

// Taps that all print as zero pass nothing: a stop band that looks perfect
// says nothing then, and the design falls short. One tap of 1e-6 prints and
// is measured.
TEST(AnalyseDesign, TapsThatAllPrintAsZeroAreNotAFigure) {
  const struct {
    std::vector<double> taps;
    Unmeasured unmeasured;
  } cases[] = {
      {{1e-9, 4.9e-7, 1e-9}, Unmeasured::ZeroTaps},
      {{-4.9e-7, 0, -4.9e-7}, Unmeasured::ZeroTaps},
      {{0, 0, 0}, Unmeasured::ZeroTaps},
      {{1e-9, 1e-6, 1e-9}, Unmeasured::None},
  };
  for (const auto& c : cases) {
    const auto analysis = detail::AnalyseOnGrid(kLowPass, c.taps, 0);
    ASSERT_TRUE(analysis);
    EXPECT_EQ(analysis->unmeasured, c.unmeasured) << c.taps[1];
    EXPECT_EQ(analysis->FallsShort(), c.unmeasured == Unmeasured::ZeroTaps) << c.taps[1];
    if (c.unmeasured == Unmeasured::ZeroTaps) {
      EXPECT_EQ(AttainedLine(Summarise(*analysis), "."),
                "Postignuto slabljenje: svi koeficijenti su nula");
    }
  }
}

// A stop asked before the start leaves no coefficients and no analysis; one
// asked while a million coefficients are analysed ends the analysis early,
// whichever stage it is in, and leaves nothing behind (see the leak check of
// the sanitiser build).
TEST(AnalyseDesign, StopsWhenAsked) {
  const DesignRequest request{FilterKind::BandStop, 1000000, 100000, 200000, 5, 80};
  const DesignPlan plan = *PlanDesign(request);
  ASSERT_GT(plan.count, 1000000);
  for (const DesignRequest& r : {kLowPass, request}) {
    const DesignPlan p = *PlanDesign(r);
    Progress stopped;
    stopped.RequestStop();
    EXPECT_TRUE(DesignCoefficients(r, p, ProgressPart(&stopped)).empty()) << Describe(r);
    EXPECT_FALSE(AnalyseDesign(r, p, ProgressPart(&stopped))) << Describe(r);
    EXPECT_FALSE(AnalyseQuantised(r, p, FixedPoint::Q15, ProgressPart(&stopped))) << Describe(r);
  }
  // Once the coefficients, the grid and the bands are under way.
  for (const double fraction : {0.0, 0.06, 0.7}) {
    Progress progress;
    const auto analysis = StoppedPast(
        progress, fraction, [&] { return AnalyseDesign(request, plan, ProgressPart(&progress)); });
    EXPECT_FALSE(analysis) << fraction;
    EXPECT_LT(progress.Fraction(), 1) << fraction;
  }
}

// The fraction a watcher sees only moves forward, and reaches 1 when the
// analysis ends; what is measured does not change for being watched.
TEST(AnalyseDesign, ProgressMovesForwardToTheEnd) {
  const DesignRequest request{FilterKind::BandPass, 1000000, 100000, 200000, 20, 60};
  const DesignPlan plan = *PlanDesign(request);
  Progress progress;
  std::atomic<bool> done{false};
  bool forward = true;
  int seen = 0;
  std::thread watcher([&] {
    double last = 0;
    while (!done.load()) {
      const double now = progress.Fraction();
      forward = forward && now >= last;
      seen += now > last ? 1 : 0;
      last = now;
      std::this_thread::yield();
    }
  });
  const auto watched = AnalyseDesign(request, plan, ProgressPart(&progress));
  done.store(true);
  watcher.join();
  EXPECT_TRUE(forward);
  EXPECT_GT(seen, 2);
  EXPECT_EQ(progress.Fraction(), 1);
  const auto unwatched = AnalyseDesign(request, plan);
  ASSERT_TRUE(watched && unwatched);
  EXPECT_EQ(watched->attainedAttenuationDb, unwatched->attainedAttenuationDb);
  EXPECT_EQ(watched->passBandRippleDb, unwatched->passBandRippleDb);
  EXPECT_TRUE(watched->magnitude == unwatched->magnitude);
}

// The delay line counts its samples in Bosnian: "uzorak" after 1, 21, 31 but
// not 11; "uzorka" after 2 to 4, 22 to 24 but not 12 to 14, and after a
// fraction; "uzoraka" otherwise.
TEST(SummaryLines, DelayTakesTheBosnianPlural) {
  const struct {
    std::size_t count;
    const char* delay;
  } cases[] = {
      {1, "Kašnjenje: 0 uzoraka (0,000 ms)"},      {3, "Kašnjenje: 1 uzorak (0,125 ms)"},
      {5, "Kašnjenje: 2 uzorka (0,250 ms)"},       {9, "Kašnjenje: 4 uzorka (0,500 ms)"},
      {11, "Kašnjenje: 5 uzoraka (0,625 ms)"},     {23, "Kašnjenje: 11 uzoraka (1,375 ms)"},
      {25, "Kašnjenje: 12 uzoraka (1,500 ms)"},    {29, "Kašnjenje: 14 uzoraka (1,750 ms)"},
      {43, "Kašnjenje: 21 uzorak (2,625 ms)"},     {45, "Kašnjenje: 22 uzorka (2,750 ms)"},
      {223, "Kašnjenje: 111 uzoraka (13,875 ms)"}, {225, "Kašnjenje: 112 uzoraka (14,000 ms)"},
      {203, "Kašnjenje: 101 uzorak (12,625 ms)"},  {4, "Kašnjenje: 1,5 uzorka (0,188 ms)"},
      {50, "Kašnjenje: 24,5 uzorka (3,063 ms)"},
  };
  for (const auto& c : cases) {
    std::vector<double> taps(c.count, 0.0);
    taps[c.count / 2] = 1;
    taps[(c.count - 1) / 2] = 1;
    const auto analysis = detail::AnalyseOnGrid(kLowPass, taps, 0);
    ASSERT_TRUE(analysis);
    EXPECT_EQ(DelayLine(Summarise(*analysis), ","), c.delay) << c.count;
  }
}

}  // namespace
}  // namespace korvena
