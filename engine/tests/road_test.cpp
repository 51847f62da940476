#include "korvena/road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korvena/number_format.h"
#include "korvena/shortest_design.h"

namespace korvena {
namespace {

DesignRequest LowPass(std::int32_t attenuation) {
  DesignRequest request;
  request.Kind = FilterKind::LowPass;
  request.Fs = 8000;
  request.F1 = 1500;
  request.Df = 500;
  request.Attenuation = attenuation;
  return request;
}

DesignOrder OrderOf(const DesignRequest& request, OutputKind kind) {
  DesignOrder order;
  order.request = request;
  order.output.kind = kind;
  return order;
}

// Q15 and Q31 keep their own bits whatever word is chosen, and take its
// scaling; the word-length formats take the word whole.
TEST(Road, WordOfAnExport) {
  const DesignRequest request = LowPass(50);
  const DesignPlan plan = *PlanDesign(request);
  struct Case {
    ExportFormat format;
    IntegerWord chosen;
    std::int32_t bits;
  };
  for (const Case& c : {Case{ExportFormat::Q15, {12, Scaling::Pow2}, 16},
                        Case{ExportFormat::Q31, {12, Scaling::None}, 32},
                        Case{ExportFormat::Coe, {12, Scaling::Pow2}, 12},
                        Case{ExportFormat::Memh, {9, Scaling::None}, 9}}) {
    DesignOrder order = OrderOf(request, OutputKind::Export);
    order.output.format = c.format;
    order.options.integers = c.chosen;
    const RoadResult made = MakeDesign(order);
    ASSERT_TRUE(made.Ok()) << ExportFormatOf(c.format).name;
    EXPECT_EQ(made.design.word, ChooseWordFor(request, plan, c.bits, c.chosen.scaling))
        << ExportFormatOf(c.format).name;
  }
  // Without a word chosen, each format its own.
  DesignOrder order = OrderOf(request, OutputKind::Export);
  order.output.format = ExportFormat::Coe;
  EXPECT_EQ(MakeDesign(order).design.word, DefaultWord(ExportFormat::Coe, request, plan));
}

// The response dialog's view: Q15 and the printed coefficients beside the
// doubles without integers; the word's integers and the fewest bits with.
TEST(Road, ViewMeasuresTheFormShown) {
  const DesignRequest request = LowPass(50);
  DesignOrder order = OrderOf(request, OutputKind::View);
  order.plan = *PlanDesign(request);
  const RoadResult doubles = MakeDesign(order);
  ASSERT_TRUE(doubles.Ok());
  ASSERT_TRUE(doubles.design.analysis && doubles.design.quantised && doubles.design.figures);
  EXPECT_EQ(doubles.design.quantised->word, WordOf(FixedPoint::Q15));
  EXPECT_TRUE(doubles.design.figures->printed);
  EXPECT_FALSE(doubles.design.figures->smallestWord);

  order.options.integers = IntegerWord{10, Scaling::Pow2};
  const RoadResult integers = MakeDesign(order);
  ASSERT_TRUE(integers.Ok());
  ASSERT_TRUE(integers.design.quantised && integers.design.figures);
  EXPECT_EQ(integers.design.quantised->word.bits, 10);
  EXPECT_FALSE(integers.design.figures->printed);
  ASSERT_TRUE(integers.design.figures->smallestWord);
  EXPECT_TRUE(integers.design.figures->smallestWord->bits);
  // The doubles' response is the same either way.
  EXPECT_EQ(integers.design.analysis->magnitude, doubles.design.analysis->magnitude);
}

// The shortest design, in doubles and in integers, and the words of a
// refusal when no design's integers attain the request.
TEST(Road, ShortestDesign) {
  const DesignRequest request = LowPass(50);
  DesignOrder order = OrderOf(request, OutputKind::Summary);
  order.options.shortest = true;
  const RoadResult met = MakeDesign(order);
  ASSERT_TRUE(met.Ok());
  const DesignPlan shortest = ShortestPassingDesign(request).plan;
  ASSERT_TRUE(met.design.plan);
  EXPECT_EQ(met.design.plan->count, shortest.count);
  EXPECT_EQ(met.design.plan->window, shortest.window);
  EXPECT_EQ(met.design.plan->beta, shortest.beta);
  ASSERT_TRUE(met.design.figures);
  EXPECT_FALSE(met.design.figures->FallsShort());

  order.request = LowPass(90);
  order.options.integers = IntegerWord{6, Scaling::Pow2};
  const RoadResult refused = MakeDesign(order);
  EXPECT_EQ(refused.refusal, RoadRefusal::NotMet);
  EXPECT_EQ(refused.message.rfind("S 6 bita traženo slabljenje nije dostižno", 0), 0u)
      << refused.message;
}

struct Lines final : ReportSink {
  bool Line(std::string_view text) override {
    lines.emplace_back(text);
    return true;
  }
  bool Has(const std::string& text) const {
    return std::ranges::any_of(
        lines, [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
  std::vector<std::string> lines;
};

// The shortest design's working names every window the search tried, the
// winner, and what the winner's window attains with two coefficients fewer,
// measured here apart from the road.
TEST(Road, WorkingOfTheShortestDesignShowsTheSearch) {
  struct Case {
    const char* name;
    DesignRequest request;
    const char* winner;  // a table window winning on equal N, or the tuned Kaiser window
  };
  DesignRequest bandPass = LowPass(70);
  bandPass.Kind = FilterKind::BandPass;
  bandPass.Fs = 16000;
  bandPass.F1 = 1000;
  bandPass.F2 = 3000;
  bandPass.Df = 400;
  DesignRequest tie = LowPass(53);
  tie.F1 = 1000;
  const Case cases[] = {
      {"tuned Kaiser", bandPass, "Kaizer, β podešen"},
      {"table window on equal N", tie, "Hammingova"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesignOrder order = OrderOf(c.request, OutputKind::Working);
    order.options.shortest = true;
    order.output.decimalSeparator = ",";
    const RoadResult made = MakeDesign(order);
    ASSERT_TRUE(made.Ok());
    Lines working;
    ASSERT_TRUE(WriteDesign(order, made.design, working));
    const DesignPlan& plan = *made.design.plan;
    const std::string n = std::to_string(plan.count);
    EXPECT_TRUE(working.Has("  N = " + n + ", " + c.winner)) << n;

    const MeetResult met = ShortestPassingDesign(c.request);
    ASSERT_FALSE(met.trail.empty());
    for (const MeetTrial& trial : met.trail) {
      EXPECT_TRUE(working.Has(trial.count ? ": N = " + std::to_string(*trial.count)
                                          : ": ne postiže A s N ≤ " + std::to_string(trial.limit)));
    }
    const auto shorter = PlanWith(c.request, plan.window, plan.count - 2, plan.beta);
    ASSERT_TRUE(shorter);
    const auto analysis = AnalyseDesign(c.request, *shorter);
    ASSERT_TRUE(analysis && analysis->attainedAttenuationDb);
    const double db = *analysis->attainedAttenuationDb;
    EXPECT_LT(db, c.request.Attenuation);
    EXPECT_TRUE(working.Has("s N − 2 = " + std::to_string(plan.count - 2)));
    EXPECT_TRUE(working.Has("postiže " + FormatFixed(db, 2, ",") + " dB < " +
                            std::to_string(c.request.Attenuation) + " dB"));
  }
}

// Past the analysis's bound a summary or a response is refused, while an
// export still has its taps to write, with figures that say so.
TEST(Road, TooLongToMeasure) {
  DesignRequest request = LowPass(50);
  request.Fs = 100000000;
  request.F1 = 1000;
  request.Df = 100;
  ASSERT_GT(PlanDesign(request)->count, kMaxAnalysedCount);
  for (const OutputKind kind : {OutputKind::Summary, OutputKind::Response, OutputKind::View}) {
    EXPECT_EQ(MakeDesign(OrderOf(request, kind)).refusal, RoadRefusal::TooLongToMeasure);
  }
  DesignOrder order = OrderOf(request, OutputKind::Export);
  order.output.format = ExportFormat::C;
  const RoadResult made = MakeDesign(order);
  ASSERT_TRUE(made.Ok());
  ASSERT_TRUE(made.design.figures);
  EXPECT_EQ(made.design.figures->attained.unmeasured, Unmeasured::TooLong);
}

}  // namespace
}  // namespace korvena
