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
