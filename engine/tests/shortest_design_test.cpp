#include "korvena/shortest_design.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace korvena {
namespace {

std::string Describe(const DesignRequest& r) {
  return "kind " + std::to_string(int(r.Kind)) + ", Fs " + std::to_string(r.Fs) + ", F1 " +
         std::to_string(r.F1) + ", F2 " + std::to_string(r.F2) + ", Df " + std::to_string(r.Df) +
         ", " + std::to_string(r.Attenuation) + " dB";
}

// The attained attenuation of the request with a window and N of our own, or
// -1 where it is not a figure.
double AttainedWith(const DesignRequest& request, WindowKind window, std::int32_t count) {
  const auto analysis = AnalyseDesign(request, *PlanWith(request, window, count));
  return analysis && analysis->attainedAttenuationDb ? *analysis->attainedAttenuationDb : -1;
}

// The design found attains the request; one length shorter with the same
// window does not; and every candidate window below the one found fails at
// its length, so the window moves up only where the lower ones cannot pass.
TEST(ShortestPassingDesign, PassesAndNothingShorterDoes) {
  using enum FilterKind;
  const DesignRequest cases[] = {
      // The default low-pass at 53 dB: Hamming N 53 reaches 51.6.
      {LowPass, 8000, 1500, 2500, 500, 53},
      {LowPass, 8000, 1500, 2500, 500, 50},
      {LowPass, 8000, 1500, 2500, 500, 21},
      {LowPass, 8000, 1500, 2500, 500, 44},
      {LowPass, 8000, 1500, 2500, 500, 74},
      {LowPass, 8000, 1500, 2500, 500, 90},
      {HighPass, 8000, 1500, 2500, 500, 30},
      {HighPass, 44100, 5000, 0, 700, 62},
      {BandPass, 8000, 1500, 2500, 500, 60},
      {BandPass, 8000, 1000, 3000, 150, 45},
      {BandStop, 8000, 1500, 2500, 500, 80},
      {BandStop, 48000, 6000, 9000, 900, 20},
      // Above the table's last bound: the rectangular window is chosen, and
      // every window is a candidate.
      {LowPass, 8000, 1500, 2500, 500, 100},
  };
  for (const DesignRequest& request : cases) {
    const MeetResult met = ShortestPassingDesign(request);
    ASSERT_EQ(met.outcome, MeetOutcome::Met) << Describe(request);
    ASSERT_TRUE(met.analysis && met.analysis->attainedAttenuationDb) << Describe(request);
    const DesignPlan& plan = met.plan;
    EXPECT_EQ(plan.count % 2, 1) << Describe(request);
    EXPECT_GE(*met.analysis->attainedAttenuationDb, request.Attenuation) << Describe(request);
    EXPECT_EQ(met.analysis->count, plan.count);
    if (plan.count > 1) {
      EXPECT_LT(AttainedWith(request, plan.window, plan.count - 2), request.Attenuation)
          << Describe(request) << ", N " << plan.count;
    }
    const auto chosen = static_cast<int>(ChooseWindow(request.Attenuation));
    EXPECT_GE(static_cast<int>(plan.window), chosen) << Describe(request);
    for (int lower = chosen; lower < static_cast<int>(plan.window); ++lower) {
      EXPECT_LT(AttainedWith(request, static_cast<WindowKind>(lower), plan.count),
                request.Attenuation)
          << Describe(request) << ", window " << lower << " at N " << plan.count;
    }
    // The cut-offs are the request's own.
    const auto own = PlanDesign(request);
    EXPECT_EQ(plan.fc1, own->fc1);
    EXPECT_EQ(plan.fc2, own->fc2);
  }
}

TEST(ShortestPassingDesign, WorkedDesigns) {
  const struct {
    DesignRequest request;
    WindowKind window;
    std::int32_t count;
  } cases[] = {
      // 57 is the first odd N at which Hamming passes 53 dB; 59 falls back
      // below it and 61 passes again.
      {{FilterKind::LowPass, 8000, 1500, 2500, 500, 53}, WindowKind::Hamming, 57},
      {{FilterKind::LowPass, 8000, 1500, 2500, 500, 90}, WindowKind::Kaiser, 97},
      // Designs that pass anyway may get shorter.
      {{FilterKind::BandStop, 8000, 1500, 2500, 500, 80}, WindowKind::Kaiser, 91},
      {{FilterKind::HighPass, 8000, 1500, 2500, 500, 30}, WindowKind::Hamming, 41},
  };
  for (const auto& c : cases) {
    const MeetResult met = ShortestPassingDesign(c.request);
    ASSERT_EQ(met.outcome, MeetOutcome::Met) << Describe(c.request);
    EXPECT_EQ(met.plan.window, c.window) << Describe(c.request);
    EXPECT_EQ(met.plan.count, c.count) << Describe(c.request);
  }
}

TEST(ShortestPassingDesign, SaysWhyNothingIsFound) {
  const struct {
    DesignRequest request;
    std::int32_t maxCount;
    MeetOutcome outcome;
    std::string_view message;
  } cases[] = {
      {{FilterKind::LowPass, 8000, 3600, 0, 500, 50},
       kMaxSearchedCount,
       MeetOutcome::NothingToMeet,
       kMsgNothingToMeet},
      {{FilterKind::HighPass, 8000, 3900, 0, 500, 50},
       kMaxSearchedCount,
       MeetOutcome::CannotMeet,
       kMsgNoPassBandToMeet},
      // Kaiser needs 97 coefficients for 90 dB.
      {{FilterKind::LowPass, 8000, 1500, 0, 500, 90}, 95, MeetOutcome::TooLong, kMsgMeetTooLong},
      // Requests no input field allows end the same way.
      {{FilterKind::LowPass, 8000, 1500, 0, 500, 2000000000},
       2001,
       MeetOutcome::TooLong,
       kMsgMeetTooLong},
      {{FilterKind::LowPass, 8000, 1500, 0, 500, 50}, -7, MeetOutcome::TooLong, kMsgMeetTooLong},
  };
  for (const auto& c : cases) {
    const MeetResult met = ShortestPassingDesign(c.request, c.maxCount);
    EXPECT_EQ(met.outcome, c.outcome) << Describe(c.request);
    EXPECT_EQ(MeetRefusal(met), c.message) << Describe(c.request);
    EXPECT_FALSE(met.analysis) << Describe(c.request);
  }
  // A design whose taps all print as zero cannot be helped by any window.
  const MeetResult zero = ShortestPassingDesign({FilterKind::LowPass, 100000000, 1, 0, 47, 20});
  EXPECT_EQ(zero.outcome, MeetOutcome::CannotMeet);
  EXPECT_EQ(MeetRefusal(zero), kMsgZeroTapsToMeet);
}

}  // namespace
}  // namespace korvena
