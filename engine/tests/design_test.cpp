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
      // r = 0.02 is stored a hair high: 275, odd, where 5.5 * 100000 / 2000 + 1
      // would give 276 (277 once raised to odd), as the README says.
      {WindowKind::Blackman, 2000, 100000, 275},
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

// Every window and every kind: an odd N from the formula stays, an even one
// gets one more, so that one coefficient sits in the middle; kept even, the
// plan has the formula's N. The window and the cut-offs do not change.
TEST(PlanDesign, OddLengthForEveryWindowAndKind) {
  const struct {
    std::int32_t attenuationDb, dfHz;  // at Fs 8000
    WindowKind window;
    std::int32_t formula;
  } cases[] = {
      {20, 500, WindowKind::Rectangular, 15}, {20, 400, WindowKind::Rectangular, 18},
      {30, 300, WindowKind::Hanning, 83},     {30, 500, WindowKind::Hanning, 50},
      {50, 500, WindowKind::Hamming, 53},     {50, 400, WindowKind::Hamming, 66},
      {60, 500, WindowKind::Blackman, 89},    {60, 400, WindowKind::Blackman, 110},
      {80, 400, WindowKind::Kaiser, 115},     {80, 500, WindowKind::Kaiser, 92},
  };
  for (const FilterKind kind :
       {FilterKind::LowPass, FilterKind::HighPass, FilterKind::BandPass, FilterKind::BandStop}) {
    for (const auto& c : cases) {
      const DesignRequest request{kind, 8000, 1500, 2500, c.dfHz, c.attenuationDb};
      ASSERT_EQ(CoefficientCount(c.window, c.dfHz, 8000), c.formula);
      const auto odd = PlanDesign(request);
      const auto kept = PlanDesign(request, EvenCount::Keep);
      ASSERT_TRUE(odd && kept);
      EXPECT_EQ(odd->count, c.formula % 2 == 1 ? c.formula : c.formula + 1)
          << "kind " << int(kind) << ", " << c.attenuationDb << " dB, Df " << c.dfHz;
      EXPECT_EQ(kept->count, c.formula);
      EXPECT_EQ(odd->window, c.window);
      EXPECT_EQ(kept->window, c.window);
      EXPECT_EQ(odd->fc1, kept->fc1);
      EXPECT_EQ(odd->fc2, kept->fc2);
      // Distances run (N-1)/2 down to 0 at the one middle position and back up.
      const std::int32_t n = odd->count;
      EXPECT_EQ(CoefficientGenerator::Distance(n / 2, n), 0);
      EXPECT_EQ(CoefficientGenerator::Distance(n / 2 - 1, n), 1);
      EXPECT_EQ(CoefficientGenerator::Distance(n / 2 + 1, n), 1);
      EXPECT_EQ(CoefficientGenerator::Distance(0, n), n / 2);
      EXPECT_EQ(CoefficientGenerator::Distance(n - 1, n), n / 2);
    }
  }
}

TEST(PlanDesign, LongestOddCountFits) {
  // 5.71 / 1e-8 + 1 truncates to 571000000; the odd plan has one more.
  const auto plan = PlanDesign({FilterKind::LowPass, 100000000, 1500, 0, 1, 80});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->count, 571000001);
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
  EXPECT_EQ(WindowLabel(WindowKind::AdjustableKaiser), "Kaizer");
  EXPECT_EQ(WindowLabel(static_cast<WindowKind>(6)), "");
}

}  // namespace
}  // namespace korvena
