#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "korvena/engine.h"
#include "reference.h"

namespace korvena {
namespace {

constexpr WindowKind kAllWindows[] = {WindowKind::Rectangular, WindowKind::Hanning,
                                      WindowKind::Hamming, WindowKind::Blackman,
                                      WindowKind::Kaiser};

TEST(Coefficient, CentreIsTheIdealValueForEveryWindow) {
  const double fc1 = 0.15625, fc2 = 0.34375;
  const struct {
    FilterKind kind;
    double centre;
  } cases[] = {
      {FilterKind::LowPass, 2 * fc1},          {FilterKind::HighPass, 1 - 2 * fc1},
      {FilterKind::BandPass, 2 * (fc2 - fc1)}, {FilterKind::BandStop, 1 - 2 * (fc2 - fc1)},
      {static_cast<FilterKind>(4), 1},
  };
  for (const auto& c : cases) {
    for (const WindowKind window : kAllWindows) {
      for (const std::int32_t n : {1, 2, 53, 92}) {
        EXPECT_EQ(Coefficient(0, c.kind, window, n, fc1, fc2), c.centre)
            << "kind " << int(c.kind) << ", window " << int(window) << ", N " << n;
      }
    }
  }
}

TEST(Coefficient, LowPassHammingNextToCentre) {
  // hd = sin(0.4375 pi) / pi, w = 0.54 + 0.46 cos(2 pi / 53).
  const double expected = std::sin(0.4375 * M_PI) / M_PI * (0.54 + 0.46 * std::cos(2 * M_PI / 53));
  EXPECT_NEAR(Coefficient(1, FilterKind::LowPass, WindowKind::Hamming, 53, 0.21875, 0), expected,
              1e-15);
  EXPECT_NEAR(expected, 0.3111857, 1e-7);
}

TEST(Coefficient, KindsAreMirrorsOfTheLowPass) {
  const double lowAt1 = Coefficient(3, FilterKind::LowPass, WindowKind::Blackman, 89, 0.1, 0.3);
  const double lowAt2 = Coefficient(3, FilterKind::LowPass, WindowKind::Blackman, 89, 0.3, 0.3);
  EXPECT_EQ(Coefficient(3, FilterKind::HighPass, WindowKind::Blackman, 89, 0.1, 0.3), -lowAt1);
  EXPECT_NEAR(Coefficient(3, FilterKind::BandPass, WindowKind::Blackman, 89, 0.1, 0.3),
              lowAt2 - lowAt1, 1e-16);
  EXPECT_NEAR(Coefficient(3, FilterKind::BandStop, WindowKind::Blackman, 89, 0.1, 0.3),
              lowAt1 - lowAt2, 1e-16);
}

TEST(Coefficient, SymmetricBandPassCancelsNextToCentre) {
  // Cut-offs symmetric about a quarter of Fs: the two sines cancel at d = 1.
  EXPECT_LT(
      std::fabs(Coefficient(1, FilterKind::BandPass, WindowKind::Blackman, 89, 0.15625, 0.34375)),
      1e-15);
}

TEST(Coefficient, WindowsFallToTheirEdgeValues) {
  // At d = m of a 53-tap filter: Hanning and Hamming at 2 pi 26/53 from the
  // centre, Blackman at its zero-weight edge, Kaiser at 1 / I0(8.96).
  const double ideal = Coefficient(26, FilterKind::LowPass, WindowKind::Rectangular, 53, 0.2, 0);
  const double angle = 2 * M_PI * 26 / 53;
  const struct {
    WindowKind window;
    double edge;
  } cases[] = {
      {WindowKind::Hanning, 0.5 + 0.5 * std::cos(angle)},
      {WindowKind::Hamming, 0.54 + 0.46 * std::cos(angle)},
      {WindowKind::Blackman, 0.42 - 0.5 + 0.08},
      {WindowKind::Kaiser, 0.00094955},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Coefficient(26, FilterKind::LowPass, c.window, 53, 0.2, 0) / ideal, c.edge, 1e-8)
        << "window " << int(c.window);
  }
}

TEST(BesselI0, SeriesValues) {
  EXPECT_EQ(BesselI0(0), 1);
  EXPECT_NEAR(BesselI0(8.96), 1053.125, 1e-3);
  EXPECT_EQ(BesselI0(-8.96), BesselI0(8.96));
  EXPECT_NEAR(BesselI0(1), 1.2660658777520082, 1e-7);
}

TEST(BesselI0, OverflowAndNanEnd) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(BesselI0(1e6), kInf);
  EXPECT_EQ(BesselI0(kInf), kInf);
  EXPECT_EQ(BesselI0(-kInf), kInf);
  EXPECT_TRUE(std::isnan(BesselI0(std::nan(""))));
}

TEST(Coefficient, OutlandishArgumentsGiveValues) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
  // A zero cut-off passes nothing away from the centre.
  EXPECT_EQ(Coefficient(5, FilterKind::LowPass, WindowKind::Hamming, 11, 0, 0), 0);
  EXPECT_EQ(Coefficient(5, FilterKind::BandStop, WindowKind::Rectangular, 11, 0, 0), 0);
  // Denominators of zero taps.
  EXPECT_EQ(Coefficient(0, FilterKind::LowPass, WindowKind::Hanning, 0, 0.25, 0), 0.5);
  EXPECT_TRUE(std::isfinite(Coefficient(3, FilterKind::LowPass, WindowKind::Hanning, 0, 0.25, 0)));
  EXPECT_TRUE(std::isfinite(Coefficient(3, FilterKind::LowPass, WindowKind::Kaiser, 1, 0.25, 0)));
  // Distances past the edge, unknown windows, huge and NaN values.
  EXPECT_TRUE(std::isnan(Coefficient(30, FilterKind::LowPass, WindowKind::Kaiser, 53, 0.2, 0)));
  EXPECT_EQ(Coefficient(3, FilterKind::LowPass, static_cast<WindowKind>(99), 53, 0.25, 0),
            Coefficient(3, FilterKind::LowPass, WindowKind::Rectangular, 53, 0.25, 0));
  EXPECT_TRUE(std::isfinite(
      Coefficient(kMax32, FilterKind::BandPass, WindowKind::Blackman, kMax32, 0.1, 0.4)));
  EXPECT_TRUE(std::isnan(Coefficient(2, FilterKind::LowPass, WindowKind::Hamming, 53, kNan, 0)));
}

}  // namespace
}  // namespace korvena

namespace korvena {
namespace {

// Kaiser's shape parameter on its three pieces and at their joins: 0 up to
// 21 dB, the middle formula from 21 to 50 dB, 0.1102 (A - 8.7) above, each
// rounded to the thousandth.
TEST(KaiserBeta, PiecesAndJoins) {
  const struct {
    double attenuationDb;
    double beta;
  } cases[] =
      {
          {-5, 0},         {0, 0},      {20.999, 0},
          {21, 0},          // the middle formula gives 0 at its start
          {22, 0.663},      // 0.5842 + 0.07886
          {30, 2.117},      // 0.5842 * 9^0.4 + 0.07886 * 9 = 2.11662
          {50, 4.534},      // the middle formula's end
          {50.001, 4.551},  // the upper formula's start: 0.1102 * 41.301
          {60, 5.653},     {90, 8.959}, {120, 12.265},
          {200, 21.081},   {1000, 50},  // the shape's bound
      };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(KaiserBeta(c.attenuationDb), c.beta) << c.attenuationDb;
  }
  EXPECT_EQ(KaiserBeta(std::nan("")), 0);
}

// Kaiser's estimate of N: the smallest N with N - 1 >= (A - 7.95) / (2.285 *
// 2 pi * Df / Fs), raised to odd.
TEST(KaiserCount, SmallestOddN) {
  const struct {
    std::int32_t attenuationDb, dfHz, fsHz;
    std::optional<std::int32_t> count;
  } cases[] = {
      // 42.05 / (2.285 * 2 pi * 0.0625) = 46.86: N - 1 = 47, N 48, odd 49.
      {50, 500, 8000, 49},
      // 22.05 / (2.285 * 2 pi * 0.05) = 30.72: N 32, odd 33.
      {30, 50, 1000, 33},
      // 72.05 / (2.285 * 2 pi * 0.01) = 501.85: N 503.
      {80, 10, 1000, 503},
      // Below 7.95 dB the estimate is a single tap.
      {5, 500, 8000, 1},
      {50, 0, 8000, std::nullopt},
      {50, 500, -8000, std::nullopt},
      // 192.05 / (2.285 * 2 pi * 1e-8) = 1337667696.2, and an attenuation no
      // field allows, past 2^31.
      {200, 1, 100000000, 1337667697},
      {2000000, 1, 100000000, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KaiserCount(c.attenuationDb, c.dfHz, c.fsHz), c.count)
        << c.attenuationDb << " dB, Df " << c.dfHz << ", Fs " << c.fsHz;
  }
}

// The exact series against a high-precision evaluation (mpmath, 50 digits):
// I0 itself, and the adjustable Kaiser window of 21 taps at distances 0, 1,
// 5, 9 and 10, for shapes up to 50.
// The table's Kaiser window stops its series at the first term not above
// 1e-7, and its taps are those of that series: the low-pass of 21 taps at
// fc 0.21875, d = 0..10, worked out with 60 digits (the ideal response and
// both sums of the series stopped at 1e-7). The doubles' own rounding moves
// them by less than 6e-15 of their size; the series stopped at 1e-12 moves
// every tap but the centre by 3e-13 of its size or more.
TEST(Coefficient, TableKaiserAgainstItsSeries) {
  const double expected[] = {0.4375,
                             0.29925728334294269,
                             0.051358763330278945,
                             -0.05982925340035978,
                             -0.027859596311634959,
                             0.01147098532126556,
                             0.0091679375841262519,
                             -0.00081582562668480794,
                             -0.0014422631337031706,
                             -0.000068262053632258024,
                             0.000027924506078220368};
  const CoefficientGenerator generator(FilterKind::LowPass, WindowKind::Kaiser, 21, 0.21875, 0);
  for (std::int32_t d = 0; d <= 10; ++d) {
    const double want = expected[static_cast<std::size_t>(d)];
    EXPECT_NEAR(generator(d), want, std::fabs(want) * 2e-14) << "d " << d;
  }
}

TEST(AdjustableKaiser, AgainstHighPrecision) {
  const struct {
    double beta;
    double i0;
    double window[5];  // at d = 0, 1, 5, 9, 10 of 21 taps
  } cases[] = {
      {0.5,
       1.0634833707413235,
       {1.0, 0.99939384471691386, 0.98490226988383253, 0.95150552260256501, 0.94030619331915731}},
      {5.653,
       49.036899048868933,
       {1.0, 0.97464450486237125, 0.506113139884485, 0.065275535013150166, 0.020392806629216609}},
      {8.96,
       1053.1251224911702,
       {1.0, 0.95856300219162314, 0.32432590042608124, 0.0098931821744920437,
        0.00094955478569773119}},
      {12.2653,
       24431.338365836567,
       {1.0, 0.94278990849079911, 0.2081327146973218, 0.0015212538809762764,
        0.000040931036401933048}},
      {25,
       5774560606.4663103,
       {1.0, 0.88446244968820274, 0.03775508635364617, 0.000001144413989460505,
        0.00000000017317334913416744}},
      {50,
       2.9325537838493363e+20,
       {1.0, 0.78027980022698494, 0.0013249058037932958, 0.00000000000085559928046466996,
        0.000000000000000000003409997134604561}},
  };
  constexpr double kRelative = 4e-15;
  for (const auto& c : cases) {
    EXPECT_NEAR(BesselI0Exact(c.beta), c.i0, c.i0 * kRelative) << c.beta;
    const CoefficientGenerator generator(FilterKind::LowPass, WindowKind::AdjustableKaiser, 21, 0.2,
                                         0, c.beta);
    const std::int32_t distances[] = {0, 1, 5, 9, 10};
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(generator.WindowAt(distances[i]), c.window[i], c.window[i] * kRelative)
          << "beta " << c.beta << ", d " << distances[i];
    }
  }
  // The table's Kaiser keeps its own series, which stops at 1e-7.
  EXPECT_NEAR(BesselI0(kKaiserBeta), BesselI0Exact(kKaiserBeta), 1e-7);
  EXPECT_NE(BesselI0(kKaiserBeta), BesselI0Exact(kKaiserBeta));
}

}  // namespace
}  // namespace korvena
