#include "korvena/fixed_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "korvena/analysis.h"
#include "korvena/design.h"
#include "korvena/number_format.h"
#include "korvena/progress.h"
#include "korvena/shortest_design.h"
#include "korvena/summary.h"
#include "reference.h"
#include "stop_watcher.h"

namespace korvena {
namespace {

// The shift: the largest at which the largest tap still rounds into the
// word; none where it does not even at k = 0, or there is nothing to scale.
TEST(ChooseWord, LargestShiftThatFits) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    std::int32_t bits;
    Scaling scaling;
    double largest;
    std::int32_t shift;
  } cases[] = {
      {16, Scaling::None, 0.01, 0},
      {16, Scaling::Pow2, 0.3, 1},              // 19660.8 fits, 39321.6 does not
      {16, Scaling::Pow2, 0.25, 1},             // 16384 fits; 32768 is past the top
      {16, Scaling::Pow2, 0.5, 0},              // a power of two: 16384, never 32768
      {16, Scaling::Pow2, 0.49999, 1},          // 32767.3 rounds to the top itself
      {16, Scaling::Pow2, 32767.5 / 65536, 0},  // 32767.5 rounds past it
      {2, Scaling::Pow2, 0.2, 1},               // 0.8 rounds to 1, the top
      {32, Scaling::Pow2, 0.75, 0},
      {32, Scaling::Pow2, 1e-300, 996},
      {16, Scaling::Pow2, 1e-320, kMaxWordShift},  // subnormal: the ratio is infinite
      {16, Scaling::Pow2, 1e300, 0},               // the scaled tap is infinite
      {16, Scaling::Pow2, 2.0, 0},                 // saturates whatever the shift
      {16, Scaling::Pow2, 0.0, 0},
      {16, Scaling::Pow2, kInf, 0},
      {16, Scaling::Pow2, std::nan(""), 0},
      {40, Scaling::Pow2, 0.3, 1},  // bits clamped to 32
      {1, Scaling::Pow2, 0.2, 1},   // and to 2
  };
  for (const auto& c : cases) {
    const WordFormat word = ChooseWord(c.bits, c.scaling, c.largest);
    EXPECT_EQ(word.shift, c.shift) << c.bits << " bits, " << c.largest;
    EXPECT_EQ(word.bits, std::clamp(c.bits, kMinWordBits, kMaxWordBits));
  }
}

TEST(Quantise, WordsOfAnyLength) {
  const struct {
    double value;
    WordFormat word;
    std::int32_t integer;
  } cases[] = {
      {0.5, {2, 0}, 1},       // the top of two bits
      {0.75, {2, 0}, 1},      // 1.5 rounds to 2: saturated
      {-1.0, {2, 0}, -2},     // the bottom
      {-0.25, {2, 0}, -1},    // -0.5: away from zero
      {0.01, {8, 3}, 10},     // 10.24
      {-0.01, {8, 3}, -10},   // -10.24
      {0.3, {16, 1}, 19661},  // 19660.8
      {0.3, {16, 2}, 32767},  // 39321.6: saturated
      {-1.0, {32, 0}, std::numeric_limits<std::int32_t>::min()},
      {1e-300, {32, 996}, 1438154508},  // 2^1027 itself is past a double
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quantise(c.value, c.word), c.integer)
        << c.value << " in " << c.word.bits << " bits, k " << c.word.shift;
  }
  // Q15 and Q31 are the words of 16 and 32 bits without a shift.
  for (const double value : {0.4375, -0.7, 1.0, 0.5 / 32768, 3e-10}) {
    EXPECT_EQ(Quantise(value, FixedPoint::Q15), Quantise(value, WordFormat{16, 0}));
    EXPECT_EQ(Quantise(value, FixedPoint::Q31), Quantise(value, WordFormat{32, 0}));
  }
}

TEST(WordLabel, NamesTheWord) {
  EXPECT_EQ(WordLabel({16, 0}), "Q15");
  EXPECT_EQ(WordLabel({32, 0}), "Q31");
  EXPECT_EQ(WordLabel({16, 1}), "16 bita, k = 1");
  EXPECT_EQ(WordLabel({18, 0}), "18 bita");
}

// The designs of the tests below: the worked ones, one whose largest tap is
// exactly 1/2 (a cut-off at Fs/4), and a long Kaiser design.
const DesignRequest kDesigns[] = {
    {FilterKind::LowPass, 8000, 1500, 0, 500, 50},
    {FilterKind::BandPass, 8000, 1500, 2500, 500, 60},
    {FilterKind::BandStop, 8000, 1500, 2500, 500, 80},
    {FilterKind::HighPass, 8000, 1500, 0, 500, 30},
    {FilterKind::LowPass, 8000, 1750, 0, 500, 20},
    {FilterKind::LowPass, 48000, 3000, 0, 200, 90},
};

// Every tap's integer against one worked out apart: the tap times the
// word's scale in long double, rounded halves away from zero by llroundl and
// clamped to the word.
TEST(Quantise, DesignsAgainstAnIndependentComputation) {
  for (const DesignRequest& request : kDesigns) {
    const DesignPlan plan = *PlanDesign(request);
    const CoefficientGenerator coefficient(request.Kind, plan);
    for (const std::int32_t bits : {2, 5, 12, 16, 23, 32}) {
      for (const Scaling scaling : {Scaling::None, Scaling::Pow2}) {
        const WordFormat word = ChooseWord(bits, scaling, LargestTap(request, plan));
        const long long top = 1LL << (bits - 1);
        for (std::int32_t k = 0; k < plan.count; ++k) {
          const long double scaled =
              std::ldexp(static_cast<long double>(coefficient.At(k)), bits - 1 + word.shift);
          const long long expected = std::clamp(std::llround(scaled), -top, top - 1);
          ASSERT_EQ(Quantise(coefficient.At(k), word), expected)
              << Describe(request) << ", " << bits << " bits, k " << word.shift << ", tap " << k;
        }
      }
    }
  }
  // The largest tap of exactly 1/2 stays at half the range: doubled it would
  // be 2^(B-1), one past the top.
  const DesignRequest half = kDesigns[4];
  const DesignPlan plan = *PlanDesign(half);
  ASSERT_EQ(LargestTap(half, plan), 0.5);
  const WordFormat word = ChooseWord(16, Scaling::Pow2, 0.5);
  EXPECT_EQ(word.shift, 0);
  EXPECT_EQ(Quantise(CoefficientGenerator(half.Kind, plan).At(plan.count / 2), word), 16384);
}

// What the integers of a word of bits, its shift chosen by scaling for the
// design's largest tap, attain; -inf where it is not a figure.
double IntegersAttain(const DesignRequest& request, const DesignPlan& plan, std::int32_t bits,
                      Scaling scaling) {
  const auto quantised =
      AnalyseQuantised(request, plan, ChooseWord(bits, scaling, LargestTap(request, plan)));
  return quantised && quantised->analysis.attainedAttenuationDb
             ? *quantised->analysis.attainedAttenuationDb
             : -HUGE_VAL;
}

// The fewest bits: that word attains the request, one bit fewer does not.
TEST(SmallestWord, TheWordAttainsAndOneBitFewerDoesNot) {
  const struct {
    DesignRequest request;
    Scaling scaling;
    std::int32_t bits;
  } cases[] = {
      {{FilterKind::BandStop, 8000, 1500, 2500, 500, 80}, Scaling::Pow2, 17},
      {{FilterKind::BandStop, 8000, 1500, 2500, 500, 80}, Scaling::None, 17},
      {{FilterKind::LowPass, 8000, 1500, 0, 500, 50}, Scaling::None, 13},
      {{FilterKind::LowPass, 8000, 1500, 0, 500, 50}, Scaling::Pow2, 12},
      {{FilterKind::HighPass, 8000, 1500, 0, 500, 30}, Scaling::Pow2, 8},
      {{FilterKind::BandPass, 8000, 1500, 2500, 500, 60}, Scaling::Pow2, 12},
  };
  for (const auto& c : cases) {
    const DesignPlan plan = *PlanDesign(c.request);
    const auto bits = SmallestWord(c.request, plan, c.scaling);
    ASSERT_TRUE(bits) << Describe(c.request);
    EXPECT_EQ(*bits, c.bits) << Describe(c.request);
    EXPECT_GE(IntegersAttain(c.request, plan, *bits, c.scaling), c.request.Attenuation);
    EXPECT_LT(IntegersAttain(c.request, plan, *bits - 1, c.scaling), c.request.Attenuation);
  }
  // A design that falls short in doubles has no word; nor has a request with
  // no stop band.
  const DesignRequest short90{FilterKind::LowPass, 8000, 1500, 0, 500, 90};
  EXPECT_FALSE(SmallestWord(short90, *PlanDesign(short90), Scaling::Pow2));
  const DesignRequest noStop{FilterKind::LowPass, 8000, 3600, 0, 500, 50};
  EXPECT_FALSE(SmallestWord(noStop, *PlanDesign(noStop), Scaling::Pow2));
}

// The shortest design in integers: its integers attain the request, and the
// same window two taps shorter does not, in integers of the same word.
TEST(ShortestPassingDesign, InIntegers) {
  const struct {
    DesignRequest request;
    MeetChoice choice;
  } cases[] = {
      {{FilterKind::BandStop, 8000, 1500, 2500, 500, 80},
       {WindowKind::Kaiser, std::nullopt, IntegerWord{16, Scaling::Pow2}}},
      {{FilterKind::BandStop, 8000, 1500, 2500, 500, 70},
       {WindowKind::Blackman, std::nullopt, IntegerWord{16, Scaling::None}}},
      {{FilterKind::LowPass, 8000, 1500, 0, 500, 60},
       {WindowKind::AdjustableKaiser, 5.653, IntegerWord{14, Scaling::Pow2}}},
      {{FilterKind::LowPass, 8000, 1500, 0, 500, 50},
       {std::nullopt, std::nullopt, IntegerWord{11, Scaling::Pow2}}},
  };
  for (const auto& c : cases) {
    const MeetResult met = ShortestPassingDesign(c.request, kMaxSearchedCount, {}, c.choice);
    ASSERT_EQ(met.outcome, MeetOutcome::Met) << Describe(c.request);
    ASSERT_TRUE(met.word && met.analysis);
    EXPECT_EQ(*met.word, ChooseWord(c.choice.integers->bits, c.choice.integers->scaling,
                                    LargestTap(c.request, met.plan)));
    const double integers =
        IntegersAttain(c.request, met.plan, c.choice.integers->bits, c.choice.integers->scaling);
    EXPECT_GE(integers, c.request.Attenuation) << Describe(c.request);
    EXPECT_DOUBLE_EQ(*met.analysis->attainedAttenuationDb, integers);
    if (c.choice.window && met.plan.count > 2) {
      const DesignPlan shorter =
          *PlanWith(c.request, met.plan.window, met.plan.count - 2, met.plan.beta);
      EXPECT_LT(
          IntegersAttain(c.request, shorter, c.choice.integers->bits, c.choice.integers->scaling),
          c.request.Attenuation)
          << Describe(c.request);
    }
  }
}

// Where no design attains the request in a word, the refusal names the
// fewest bits with which the search finds one.
TEST(ShortestPassingDesign, FewestBitsWhenNoneMeets) {
  const DesignRequest request{FilterKind::BandStop, 8000, 1500, 2500, 500, 80};
  for (const std::int32_t bits : {12, 15}) {
    const MeetChoice choice{std::nullopt, std::nullopt, IntegerWord{bits, Scaling::Pow2}};
    EXPECT_EQ(ShortestPassingDesign(request, kMaxSearchedCount, {}, choice).outcome,
              MeetOutcome::TooLong);
    const auto needed = FewestBitsToMeet(request, kMaxSearchedCount, {}, choice);
    ASSERT_TRUE(needed) << bits;
    EXPECT_EQ(needed->bits, 16) << bits;
    EXPECT_FALSE(needed->estimate) << bits;
    EXPECT_EQ(IntegersRefusal(bits, needed),
              "S " + std::to_string(bits) +
                  " bita traženo slabljenje nije dostižno; potrebno je najmanje 16 bita.");
  }
  BitsToMeet thirtyOne;
  thirtyOne.bits = 31;
  EXPECT_EQ(IntegersRefusal(21, thirtyOne),
            "S 21 bitom traženo slabljenje nije dostižno; potrebno je najmanje 31 bit.");
  EXPECT_EQ(IntegersRefusal(16, std::nullopt),
            "S 16 bita traženo slabljenje nije dostižno, a ni sa 32 bita.");
}

// Requests whose designs in doubles run to hundreds of thousands of taps,
// which a word of 16 bits cannot reach: the search refuses on a handful of
// analyses, where one search with 32 bits analysed 181 designs of up to a
// million taps; the bits named attain the request with the design they come
// with. Where searching each word length would take minutes, they are an
// estimate, and the refusal says fewer bits may do; otherwise the search
// with one bit fewer fails.
TEST(ShortestPassingDesign, RefusesLongDesignsInIntegersOnFewAnalyses) {
  using enum FilterKind;
  const struct {
    DesignRequest request;
    WindowKind window;
    std::int32_t needed;
    bool estimate;
    std::int32_t maxAnalysed;  // by the search for the bits
    std::string_view refusal;
  } cases[] = {
      // The rectangular window needs 237311 taps in doubles.
      {{LowPass, 1000, 300, 0, 50, 96},
       WindowKind::Rectangular,
       29,
       true,
       20,
       "S 16 bita traženo slabljenje nije dostižno; dostižno je sa 29 bita, a možda i s manje."},
      {{BandPass, 1000, 200, 300, 50, 96},
       WindowKind::Rectangular,
       27,
       true,
       20,
       "S 16 bita traženo slabljenje nije dostižno; dostižno je sa 27 bita, a možda i s manje."},
      // 1525 taps: short enough to search each word length.
      {{LowPass, 1000, 300, 0, 50, 120},
       WindowKind::Hanning,
       27,
       false,
       100,
       "S 16 bita traženo slabljenje nije dostižno; potrebno je najmanje 27 bita."},
  };
  for (const auto& c : cases) {
    const MeetChoice choice{c.window, std::nullopt, IntegerWord{16, Scaling::Pow2}};
    const MeetResult met = ShortestPassingDesign(c.request, kMaxSearchedCount, {}, choice);
    EXPECT_EQ(met.outcome, MeetOutcome::TooLong) << Describe(c.request);
    EXPECT_LE(met.analysed, 2) << Describe(c.request);
    const auto needed = FewestBitsToMeet(c.request, kMaxSearchedCount, {}, choice);
    ASSERT_TRUE(needed) << Describe(c.request);
    EXPECT_EQ(needed->bits, c.needed) << Describe(c.request);
    EXPECT_EQ(needed->estimate, c.estimate) << Describe(c.request);
    EXPECT_LE(needed->analysed, c.maxAnalysed) << Describe(c.request);
    EXPECT_EQ(IntegersRefusal(16, needed), c.refusal);
    EXPECT_EQ(needed->plan.window, c.window) << Describe(c.request);
    EXPECT_GE(IntegersAttain(c.request, needed->plan, needed->bits, Scaling::Pow2),
              c.request.Attenuation)
        << Describe(c.request);
    if (!c.estimate) {
      MeetChoice fewer = choice;
      fewer.integers->bits = c.needed - 1;
      EXPECT_EQ(ShortestPassingDesign(c.request, kMaxSearchedCount, {}, fewer).outcome,
                MeetOutcome::TooLong)
          << Describe(c.request);
    }
  }
}

// Asked to stop while it searches word lengths or estimates one, the search
// for the bits ends with none, its progress short of the end.
TEST(ShortestPassingDesign, FewestBitsStopWhenAsked) {
  const DesignRequest request{FilterKind::LowPass, 1000, 300, 0, 50, 96};
  const MeetChoice choice{WindowKind::Rectangular, std::nullopt, IntegerWord{16, Scaling::Pow2}};
  for (const double fraction : {0.0, 0.9}) {
    Progress progress;
    const auto needed = StoppedPast(progress, fraction, [&] {
      return FewestBitsToMeet(request, kMaxSearchedCount, ProgressPart(&progress), choice);
    });
    EXPECT_FALSE(needed) << fraction;
    EXPECT_LT(progress.Fraction(), 1) << fraction;
  }
}

TEST(PrintedCoefficient, TheReportsSixDecimalsReadBack) {
  const struct {
    double value;
    double printed;
  } cases[] = {
      {0.25, 0.25},
      {1.0000004, 1.0},
      {-0.3333333, -0.333333},
      {3.99e-7, 0.0},
      {5.0000001e-7, 0.000001},
      {-5.0000001e-7, -0.000001},
      // The double nearest 5e-7 is below it: its 18 digits round down.
      {5e-7, 0.0},
      {-0.0, 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintedCoefficient(c.value), c.printed) << c.value;
  EXPECT_TRUE(std::isnan(PrintedCoefficient(std::nan(""))));
}

// A long design's small taps print as zero: what the report's coefficients
// attain falls far below the design, and the summary says so.
TEST(AnalysePrinted, ALongDesignsReportFallsShort) {
  const DesignRequest request{FilterKind::LowPass, 1000000, 1000, 0, 100, 80};
  const DesignPlan plan = *PlanDesign(request);
  ASSERT_EQ(plan.count, 57101);
  const auto summary = SummariseDesign(request, plan, SummaryMeasures{.printed = true});
  ASSERT_TRUE(summary && summary->attained.db && summary->printed && summary->printed->db);
  EXPECT_NEAR(*summary->attained.db, 89.9, 0.05);
  EXPECT_NEAR(*summary->printed->db, 61.5, 0.05);
  EXPECT_FALSE(summary->FallsShort());
  EXPECT_TRUE(summary->PrintedFallsShort());
  EXPECT_EQ(AttainedLine(*summary, ","),
            "Postignuto slabljenje: 89,9 dB (izvještaj, 6 decimala: 61,5 dB)");
  // A short design's report keeps what it attains.
  const DesignRequest worked{FilterKind::LowPass, 8000, 1500, 0, 500, 50};
  const auto kept = SummariseDesign(worked, *PlanDesign(worked), SummaryMeasures{.printed = true});
  ASSERT_TRUE(kept && kept->printed);
  EXPECT_FALSE(kept->PrintedFallsShort());
}

TEST(Summary, WordLine) {
  DesignSummary summary;
  EXPECT_EQ(WordLine(summary), "");
  summary.smallestWord = DesignSummary::WordNeed{19};
  EXPECT_EQ(WordLine(summary), "Najmanja dužina riječi: 19 bita");
  summary.smallestWord = DesignSummary::WordNeed{21};
  EXPECT_EQ(WordLine(summary), "Najmanja dužina riječi: 21 bit");
  summary.smallestWord = DesignSummary::WordNeed{};
  EXPECT_EQ(WordLine(summary),
            "Najmanja dužina riječi: nijedna od 2 do 32 bita ne postiže traženo slabljenje");
}

}  // namespace
}  // namespace korvena
