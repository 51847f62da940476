#include "korvena/shortest_design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "korvena/progress.h"
#include "reference.h"
#include "stop_watcher.h"

namespace korvena {
namespace {

// The attained attenuation of the request with a window, N and shape of our
// own, or -1 where it is not a figure.
double AttainedWith(const DesignRequest& request, WindowKind window, std::int32_t count,
                    double beta = 0) {
  const auto analysis = AnalyseDesign(request, *PlanWith(request, window, count, beta));
  return analysis && analysis->attainedAttenuationDb ? *analysis->attainedAttenuationDb : -1;
}

// The most the adjustable Kaiser window of count taps attains with any shape
// from 0 to 6 above Kaiser's formula, in steps of 0.05: a sweep of our own.
double BestAttainedWithAnyShape(const DesignRequest& request, std::int32_t count) {
  double best = -1;
  for (int step = 0; step * 0.05 <= KaiserBeta(request.Attenuation) + 6; ++step) {
    best = std::max(best, AttainedWith(request, WindowKind::AdjustableKaiser, count, step * 0.05));
  }
  return best;
}

// The design found attains the request; one length shorter with the same
// window does not (the adjustable Kaiser window with no shape of a sweep of
// our own); and every candidate window before the one found fails at its
// length: the table's windows from the one chosen for A up win ties.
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
      const double shorter = plan.window == WindowKind::AdjustableKaiser
                                 ? BestAttainedWithAnyShape(request, plan.count - 2)
                                 : AttainedWith(request, plan.window, plan.count - 2);
      EXPECT_LT(shorter, request.Attenuation) << Describe(request) << ", N " << plan.count;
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

// The analysis a search hands back is the one AnalyseDesign gives its design,
// to the last bit of every figure and grid value.
void ExpectSameAnalysis(const ResponseAnalysis& found, const ResponseAnalysis& own,
                        const std::string& where) {
  EXPECT_EQ(found.count, own.count) << where;
  EXPECT_EQ(found.requestedAttenuationDb, own.requestedAttenuationDb) << where;
  ASSERT_EQ(found.bands.size(), own.bands.size()) << where;
  for (std::size_t i = 0; i < own.bands.size(); ++i) {
    EXPECT_EQ(found.bands[i].role, own.bands[i].role) << where;
    EXPECT_EQ(found.bands[i].lowHz, own.bands[i].lowHz) << where;
    EXPECT_EQ(found.bands[i].highHz, own.bands[i].highHz) << where;
  }
  EXPECT_EQ(found.gridStepHz, own.gridStepHz) << where;
  EXPECT_TRUE(found.magnitude == own.magnitude) << where;
  EXPECT_EQ(found.unmeasured, own.unmeasured) << where;
  EXPECT_EQ(found.attainedAttenuationDb, own.attainedAttenuationDb) << where;
  EXPECT_EQ(found.passBandRippleDb, own.passBandRippleDb) << where;
  EXPECT_EQ(found.delaySamples, own.delaySamples) << where;
  EXPECT_EQ(found.delayMs, own.delayMs) << where;
}

TEST(ShortestPassingDesign, WorkedDesigns) {
  using enum FilterKind;
  using enum WindowKind;
  const struct {
    DesignRequest request;
    WindowKind window;
    std::int32_t count;
    double beta;
    std::int32_t maxCount = kMaxSearchedCount;
  } cases[] = {
      // The adjustable Kaiser window with its shape tuned wins every one:
      // the default request at 53 dB with as many taps as Hamming's 51.6 dB.
      {{LowPass, 8000, 1500, 2500, 500, 53}, AdjustableKaiser, 53, 4.854},
      {{LowPass, 8000, 1500, 2500, 500, 90}, AdjustableKaiser, 93, 8.998},
      {{BandStop, 8000, 1500, 2500, 500, 80}, AdjustableKaiser, 83, 7.929},
      {{HighPass, 8000, 1500, 2500, 500, 30}, AdjustableKaiser, 25, 1.950},
      // Formula N about 2000 at each bound of the table, every kind; at 21 dB
      // half of Hamming's 4237.
      {{LowPass, 22222, 4444, 0, 10, 21}, AdjustableKaiser, 2053, 0.090},
      {{HighPass, 6452, 1290, 0, 10, 44}, AdjustableKaiser, 1621, 3.853},
      {{BandPass, 6061, 1212, 2020, 10, 53}, AdjustableKaiser, 1903, 4.880},
      {{BandStop, 3636, 727, 1212, 10, 74}, AdjustableKaiser, 1675, 7.212},
      {{HighPass, 3503, 700, 0, 10, 90}, AdjustableKaiser, 1985, 8.873},
      {{BandStop, 3503, 700, 1167, 10, 90}, AdjustableKaiser, 2005, 8.969},
      // Above the table: a third of the table's Kaiser's 42195.
      {{BandPass, 22222, 4444, 7407, 10, 100}, AdjustableKaiser, 14271, 10.081},
  };
  for (const auto& c : cases) {
    const MeetResult met = ShortestPassingDesign(c.request, c.maxCount);
    ASSERT_EQ(met.outcome, MeetOutcome::Met) << Describe(c.request);
    EXPECT_EQ(met.plan.window, c.window) << Describe(c.request);
    EXPECT_EQ(met.plan.count, c.count) << Describe(c.request);
    EXPECT_DOUBLE_EQ(met.plan.beta, c.beta) << Describe(c.request);
    const auto own = AnalyseDesign(c.request, met.plan);
    ASSERT_TRUE(met.analysis && own) << Describe(c.request);
    ExpectSameAnalysis(*met.analysis, *own, Describe(c.request));
  }
}

// One window alone: the table's windows find the shortest design of their
// own, and the adjustable Kaiser window with a fixed shape its own N.
TEST(ShortestPassingDesign, OneWindowAlone) {
  using enum FilterKind;
  using enum WindowKind;
  const struct {
    DesignRequest request;
    MeetChoice choice;
    std::int32_t count;
    std::int32_t maxCount = kMaxSearchedCount;
  } cases[] = {
      // 57 is the first odd N at which Hamming passes 53 dB; 59 falls back
      // below it and 61 passes again.
      {{LowPass, 8000, 1500, 2500, 500, 53}, {Hamming}, 57},
      {{LowPass, 8000, 1500, 2500, 500, 90}, {Kaiser}, 97},
      {{BandStop, 8000, 1500, 2500, 500, 80}, {Kaiser}, 91},
      {{HighPass, 8000, 1500, 2500, 500, 30}, {Hamming}, 41},
      // At 21 dB the rectangular window stays a hair below its bound past
      // twice its formula's N, 2001.
      {{LowPass, 22222, 4444, 0, 10, 21}, {Hamming}, 4237},
      {{LowPass, 22222, 4444, 0, 10, 21}, {Rectangular}, 4555},
      {{BandPass, 22222, 4444, 7407, 10, 100}, {Kaiser}, 42195},
      // Bounded below the crossing: nothing.
      {{LowPass, 22222, 4444, 0, 10, 21}, {Hamming}, 0, 4235},
  };
  for (const auto& c : cases) {
    const MeetResult met = ShortestPassingDesign(c.request, c.maxCount, {}, c.choice);
    if (c.count == 0) {
      EXPECT_EQ(met.outcome, MeetOutcome::TooLong) << Describe(c.request);
      continue;
    }
    ASSERT_EQ(met.outcome, MeetOutcome::Met) << Describe(c.request);
    EXPECT_EQ(met.plan.window, *c.choice.window) << Describe(c.request);
    EXPECT_EQ(met.plan.count, c.count) << Describe(c.request);
  }
  // The adjustable Kaiser window with a fixed shape: the fewest taps that
  // attain the request with it, and two fewer do not.
  const DesignRequest request{LowPass, 8000, 1500, 0, 500, 60};
  const MeetResult fixed =
      ShortestPassingDesign(request, kMaxSearchedCount, {}, MeetChoice{AdjustableKaiser, 6.5});
  ASSERT_EQ(fixed.outcome, MeetOutcome::Met);
  EXPECT_EQ(fixed.plan.window, AdjustableKaiser);
  EXPECT_EQ(fixed.plan.beta, 6.5);
  EXPECT_GE(AttainedWith(request, AdjustableKaiser, fixed.plan.count, 6.5), 60);
  EXPECT_LT(AttainedWith(request, AdjustableKaiser, fixed.plan.count - 2, 6.5), 60);
}

// On equal N the window earlier in the table wins, and the adjustable
// Kaiser window, searched first, only when no window of the table ties it.
TEST(ShortestPassingDesign, TiesGoToTheWindowEarlierInTheTable) {
  using enum FilterKind;
  using enum WindowKind;
  const struct {
    DesignRequest request;
    WindowKind window;
    std::int32_t count;
  } cases[] = {
      // At 10 dB the adjustable Kaiser window's shape is 0: the rectangular
      // window's taps.
      {{LowPass, 8000, 1500, 0, 700, 10}, Rectangular, 5},
      // One tap passes with every window.
      {{HighPass, 8000, 2500, 0, 700, 10}, Rectangular, 1},
  };
  for (const auto& c : cases) {
    const MeetResult met = ShortestPassingDesign(c.request);
    ASSERT_EQ(met.outcome, MeetOutcome::Met) << Describe(c.request);
    EXPECT_EQ(met.plan.window, c.window) << Describe(c.request);
    EXPECT_EQ(met.plan.count, c.count) << Describe(c.request);
    // A tie: the adjustable Kaiser window gets there with as few taps.
    const MeetResult kaiser =
        ShortestPassingDesign(c.request, kMaxSearchedCount, {}, MeetChoice{AdjustableKaiser});
    ASSERT_EQ(kaiser.outcome, MeetOutcome::Met) << Describe(c.request);
    EXPECT_EQ(kaiser.plan.count, c.count) << Describe(c.request);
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
      // The adjustable Kaiser window needs 93 coefficients for 90 dB.
      {{FilterKind::LowPass, 8000, 1500, 0, 500, 90}, 91, MeetOutcome::TooLong, kMsgMeetTooLong},
      // Requests no input field allows end the same way.
      {{FilterKind::LowPass, 8000, 1500, 0, 500, 2000000000},
       2001,
       MeetOutcome::TooLong,
       kMsgMeetTooLong},
      {{FilterKind::LowPass, 8000, 1500, 0, 500, 50}, -7, MeetOutcome::TooLong, kMsgMeetTooLong},
      // No sampling frequency gives a response to measure, nor a design
      // that attains even 0 dB.
      {{FilterKind::BandPass, -8000, 1000, 2000, 500, 0},
       kMaxSearchedCount,
       MeetOutcome::TooLong,
       kMsgMeetTooLong},
      {{FilterKind::LowPass, 0, 1500, 0, 500, 50}, 2001, MeetOutcome::TooLong, kMsgMeetTooLong},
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

// A request no window reaches within kMaxSearchedCount is refused on the
// stop-band edges alone: every length the search looks at already fails
// there, so none needs an FFT.
TEST(ShortestPassingDesign, RefusesWhatNoWindowReachesWithoutAnFft) {
  const DesignRequest cases[] = {
      // Kaiser's formula: 64 million taps, and 1.4 billion.
      {FilterKind::LowPass, 100000000, 20000000, 0, 10, 100},
      {FilterKind::BandPass, 100000000, 20000000, 30000000, 5, 200},
      // A stop band of 357 Hz in transitions of 21466 Hz.
      {FilterKind::BandStop, 721878, 356171, 356528, 21466, 74},
  };
  for (const DesignRequest& request : cases) {
    const MeetResult met = ShortestPassingDesign(request);
    EXPECT_EQ(met.outcome, MeetOutcome::TooLong) << Describe(request);
    EXPECT_EQ(met.analysed, 0) << Describe(request);
    EXPECT_GT(met.ruledOutAtEdges, 0) << Describe(request);
  }
}

// Where the stop band is narrow beside the transition, a larger shape of the
// adjustable Kaiser window needs fewer taps, and the shortest design lies far
// below the tuned one: the search gets there in a few dozen analyses (a walk
// down count by count took 20,843).
TEST(ShortestPassingDesign, ReachesAFarShorterKaiserDesignInFewSteps) {
  const DesignRequest request{FilterKind::HighPass, 2097329, 9216, 0, 194559, 247};
  const MeetResult met = ShortestPassingDesign(request, 1023);
  ASSERT_EQ(met.outcome, MeetOutcome::Met);
  EXPECT_EQ(met.plan.window, WindowKind::AdjustableKaiser);
  EXPECT_LE(met.plan.count, 187);
  EXPECT_GE(AttainedWith(request, WindowKind::AdjustableKaiser, met.plan.count, met.plan.beta),
            247);
  EXPECT_LT(met.analysed, 100);
}

// Hanning alone creeps below 44 dB up to 1.3 times its N: a search of 20
// designs analysed on the full grid.
constexpr DesignRequest kLongSearch{FilterKind::LowPass, 322581, 64516, 0, 10, 44};
constexpr MeetChoice kHanningAlone{WindowKind::Hanning};

// A search asked to stop, before it starts or once its progress has moved,
// ends Stopped with nothing found; the window's refusal line says so.
TEST(ShortestPassingDesign, StopsWhenAsked) {
  Progress before;
  before.RequestStop();
  const MeetResult early =
      ShortestPassingDesign(kLongSearch, kMaxSearchedCount, ProgressPart(&before), kHanningAlone);
  EXPECT_EQ(early.outcome, MeetOutcome::Stopped);
  EXPECT_EQ(early.analysed + early.ruledOutAtEdges, 0);
  EXPECT_FALSE(early.analysis);
  EXPECT_EQ(MeetRefusal(early), kMsgMeetStopped);
  // In the request's own design, early in the search and late in it.
  for (const double fraction : {0.0, 0.2, 0.8}) {
    Progress progress;
    const MeetResult met = StoppedPast(progress, fraction, [&] {
      return ShortestPassingDesign(kLongSearch, kMaxSearchedCount, ProgressPart(&progress),
                                   kHanningAlone);
    });
    EXPECT_EQ(met.outcome, MeetOutcome::Stopped) << fraction;
    EXPECT_FALSE(met.analysis) << fraction;
    EXPECT_LT(progress.Fraction(), 1) << fraction;
  }
}

// The fraction a watcher sees only moves forward and reaches 1 when the
// search ends, and the search finds what it finds unwatched.
TEST(ShortestPassingDesign, ProgressMovesForwardToTheEnd) {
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
  const MeetResult watched =
      ShortestPassingDesign(kLongSearch, kMaxSearchedCount, ProgressPart(&progress), kHanningAlone);
  done.store(true);
  watcher.join();
  EXPECT_TRUE(forward);
  EXPECT_GT(seen, 10);
  EXPECT_EQ(progress.Fraction(), 1);
  ASSERT_EQ(watched.outcome, MeetOutcome::Met);
  EXPECT_EQ(watched.plan.window, WindowKind::Hanning);
  EXPECT_EQ(watched.plan.count, 131125);
}

}  // namespace
}  // namespace korvena

namespace korvena {
namespace {

// The largest |H| over the stop bands of request for taps h, evaluated
// directly in long double on 16 points a side lobe (1/N cycles per sample)
// and at the band edges: a measure of our own, apart from the analysis's FFT
// and its refinement.
long double WorstStopByDirectSum(const DesignRequest& request, const std::vector<double>& h) {
  const auto n = static_cast<long double>(h.size());
  const long double centre = (n - 1) / 2;
  const auto magnitude = [&](long double hz) {
    const long double turn = 2 * std::numbers::pi_v<long double> * hz / request.Fs;
    long double sum = 0;
    for (std::size_t k = 0; k < h.size(); ++k) {
      sum += h[k] * std::cos(turn * (static_cast<long double>(k) - centre));
    }
    return std::fabs(sum);
  };
  long double worst = 0;
  for (const Band& band : ResponseBands(request)) {
    if (band.role != BandRole::Stop) continue;
    const long double step = request.Fs / (16 * n);
    for (long double hz = band.lowHz; hz < band.highHz; hz += step) {
      worst = std::max(worst, magnitude(hz));
    }
    worst = std::max(worst, magnitude(band.highHz));
  }
  return worst;
}

// Over every kind, attenuations from 20 to 150 dB and transitions of 0.005
// to 0.08 of Fs, the shortest design attains the request by the analysis and
// by a direct sum of our own, and the adjustable Kaiser window two taps
// shorter attains it with no shape of a sweep of our own.
TEST(ShortestPassingDesign, AttainsByAnIndependentMeasure) {
  using enum FilterKind;
  const struct {
    FilterKind kind;
    std::int32_t attenuationDb;
    std::int32_t dfHz;  // of Fs 10000 Hz
  } cases[] = {
      {LowPass, 20, 800},  {LowPass, 50, 100},   {LowPass, 150, 400},  {HighPass, 35, 200},
      {HighPass, 70, 100}, {HighPass, 110, 800}, {BandPass, 30, 400},  {BandPass, 130, 200},
      {BandStop, 40, 100}, {BandStop, 80, 200},  {BandStop, 120, 100},
  };
  for (const auto& c : cases) {
    const DesignRequest request{c.kind, 10000, 2000, 3000, c.dfHz, c.attenuationDb};
    const MeetResult met = ShortestPassingDesign(request);
    ASSERT_EQ(met.outcome, MeetOutcome::Met) << Describe(request);
    ASSERT_TRUE(met.analysis && met.analysis->attainedAttenuationDb) << Describe(request);
    const double analysed = *met.analysis->attainedAttenuationDb;
    EXPECT_GE(analysed, request.Attenuation) << Describe(request);
    const auto direct = static_cast<double>(
        -20 * std::log10(WorstStopByDirectSum(request, DesignCoefficients(request, met.plan))));
    EXPECT_GE(direct, request.Attenuation) << Describe(request);
    // The direct sum samples its lobes; the analysis climbs their tops, so
    // it is never the more hopeful of the two.
    EXPECT_LE(analysed, direct + 0.005) << Describe(request);
    if (met.plan.window == WindowKind::AdjustableKaiser && met.plan.count < 800) {
      EXPECT_LT(BestAttainedWithAnyShape(request, met.plan.count - 2), request.Attenuation)
          << Describe(request) << ", N " << met.plan.count;
    }
  }
}

}  // namespace
}  // namespace korvena
