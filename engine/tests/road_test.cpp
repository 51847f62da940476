#include "korvena/road.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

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
