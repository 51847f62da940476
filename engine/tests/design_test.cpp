#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "korvena/engine.h"

namespace korvena {
namespace {

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

TEST(ChooseWindow, EveryBound) {
  const struct {
    std::int32_t attenuationDb;
    WindowKind window;
  } cases[] = {
      {kMin32, WindowKind::Rectangular}, {0, WindowKind::Rectangular},
      {21, WindowKind::Rectangular},     {22, WindowKind::Hanning},
      {44, WindowKind::Hanning},         {45, WindowKind::Hamming},
      {53, WindowKind::Hamming},         {54, WindowKind::Blackman},
      {74, WindowKind::Blackman},        {75, WindowKind::Kaiser},
      {90, WindowKind::Kaiser},          {91, WindowKind::Rectangular},
      {kMax32, WindowKind::Rectangular},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseWindow(c.attenuationDb), c.window) << c.attenuationDb << " dB";
  }
}

TEST(CoefficientCount, TruncatesInExtendedPrecision) {
  const struct {
    WindowKind window;
    std::int32_t dfHz, fsHz;
    std::optional<std::int32_t> count;
  } cases[] = {
      {WindowKind::Rectangular, 500, 8000, 15},
      {WindowKind::Hanning, 500, 8000, 50},
      // 3.3 is stored a hair below 3.3: the sum stays below 53.8.
      {WindowKind::Hamming, 500, 8000, 53},
      {WindowKind::Blackman, 500, 8000, 89},
      {WindowKind::Kaiser, 500, 8000, 92},
      // Whole numbers in decimal fall a hair short in extended precision;
      // doubles would round them up to 10, 32 and 111.
      {WindowKind::Rectangular, 100, 1000, 9},
      {WindowKind::Hanning, 100, 1000, 31},
      {WindowKind::Hamming, 3, 100, 110},
      // A transition wider than D * Fs leaves a single coefficient.
      {WindowKind::Kaiser, 50000, 8000, 1},
      // The largest count the input fields allow; 5.71 is stored a hair low.
      {WindowKind::Kaiser, 1, 100000000, 571000000},
      // Counts that do not fit a positive 32-bit integer.
      {WindowKind::Kaiser, 1, kMax32, std::nullopt},
      {WindowKind::Hamming, 0, 8000, std::nullopt},
      {WindowKind::Hamming, 500, 0, std::nullopt},
      {WindowKind::Hamming, -500, 8000, std::nullopt},
      {WindowKind::Rectangular, -8000, 8000, std::nullopt},
      {WindowKind::Hamming, kMin32, kMin32, 4},
      {static_cast<WindowKind>(9), 500, 8000, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CoefficientCount(c.window, c.dfHz, c.fsHz), c.count)
        << "window " << int(c.window) << ", Df " << c.dfHz << ", Fs " << c.fsHz;
  }
}

TEST(PlanDesign, CutOffsSitMidTransition) {
  const struct {
    DesignRequest request;
    double fc1, fc2;
  } cases[] = {
      {{FilterKind::LowPass, 8000, 1500, 2500, 500, 50}, 0.21875, 0.34375},
      {{FilterKind::HighPass, 8000, 1500, 2500, 500, 30}, 0.21875, 0.34375},
      {{FilterKind::BandPass, 8000, 1500, 2500, 500, 60}, 0.15625, 0.34375},
      {{FilterKind::BandStop, 8000, 1500, 2500, 500, 80}, 0.15625, 0.34375},
      // Df / 2 is a real halving.
      {{FilterKind::LowPass, 128, 2, 0, 1, 20}, 2.5 / 128, 0.5 / 128},
  };
  for (const auto& c : cases) {
    const auto plan = PlanDesign(c.request);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->fc1, c.fc1);
    EXPECT_EQ(plan->fc2, c.fc2);
  }
}

TEST(PlanDesign, NoPlanWithoutACount) {
  for (const DesignRequest& request : {DesignRequest{FilterKind::LowPass, 0, 1500, 2500, 500, 50},
                                       DesignRequest{FilterKind::LowPass, 8000, 1500, 0, 0, 50},
                                       DesignRequest{FilterKind::BandStop, kMax32, 1, 2, 1, 80}}) {
    EXPECT_FALSE(PlanDesign(request)) << "Fs " << request.Fs << ", Df " << request.Df;
  }
}

TEST(FilterLabel, NamesEveryKind) {
  EXPECT_EQ(FilterLabel(FilterKind::LowPass), "NF filter");
  EXPECT_EQ(FilterLabel(FilterKind::HighPass), "VF filter");
  EXPECT_EQ(FilterLabel(FilterKind::BandPass), "Filter propusnik opsega");
  EXPECT_EQ(FilterLabel(FilterKind::BandStop), "Filter nepropusnik opsega");
  EXPECT_EQ(FilterLabel(static_cast<FilterKind>(200)), "");
  EXPECT_EQ(WindowLabel(WindowKind::Kaiser), "Kaizer");
  EXPECT_EQ(WindowLabel(static_cast<WindowKind>(5)), "");
}

}  // namespace
}  // namespace korvena
