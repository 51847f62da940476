#include "korvena/lab_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "korvena/file_output.h"
#include "korvena/road.h"

namespace korvena {
namespace {

DesignRequest BandPass() {
  DesignRequest request;
  request.Kind = FilterKind::BandPass;
  request.Fs = 8000;
  request.F1 = 1500;
  request.F2 = 2500;
  request.Df = 500;
  request.Attenuation = 60;
  return request;
}

// Few values are drawn as they are; many as the least and greatest of each
// column, so a one-sample spike still shows, in its own column.
TEST(LabReport, OutlineKeepsEveryExtreme) {
  std::vector<double> few{1, -2, 3};
  bool outline = true;
  const auto points = Outline(few, 10, 0.5, -1, 5, outline);
  EXPECT_FALSE(outline);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_DOUBLE_EQ(points[1].x, 10.5);
  EXPECT_DOUBLE_EQ(points[1].low, -1);  // clipped to the axis
  EXPECT_DOUBLE_EQ(points[2].high, 3);

  const std::size_t n = 100003;
  std::vector<double> many(n, 0.0);
  const std::size_t spike = 77777;
  many[spike] = 4;
  many[spike + 1] = -0.5;
  const auto columns = Outline(many, 0, 1, -1, 5, outline);
  EXPECT_TRUE(outline);
  ASSERT_EQ(columns.size(), kPlotColumns);
  const auto top = std::max_element(columns.begin(), columns.end(),
                                    [](const auto& a, const auto& b) { return a.high < b.high; });
  EXPECT_DOUBLE_EQ(top->high, 4);
  EXPECT_NEAR(top->x, static_cast<double>(spike), static_cast<double>(n / kPlotColumns));
  const auto bottom = std::min_element(columns.begin(), columns.end(),
                                       [](const auto& a, const auto& b) { return a.low < b.low; });
  EXPECT_DOUBLE_EQ(bottom->low, -0.5);
  EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end(),
                             [](const auto& a, const auto& b) { return a.x < b.x; }));
}

TEST(LabReport, TicksAtRoundSteps) {
  struct Case {
    double low, high;
    std::vector<std::string> labels;
  };
  for (const Case& c : {
           Case{0, 4000, {"0", "500", "1000", "1500", "2000", "2500", "3000", "3500", "4000"}},
           Case{-90, 10, {"-80", "-60", "-40", "-20", "0"}},
           Case{-0.0215, 0.46, {"0,0", "0,1", "0,2", "0,3", "0,4"}},
           Case{0,
                0.0003,
                {"0,00000", "0,00005", "0,00010", "0,00015", "0,00020", "0,00025", "0,00030"}},
       }) {
    std::vector<std::string> labels;
    for (const PlotTick& tick : NiceTicks(c.low, c.high, 8, ",")) labels.push_back(tick.label);
    EXPECT_EQ(labels, c.labels) << c.low << ".." << c.high;
  }
  EXPECT_TRUE(NiceTicks(1, 1, 8, ".").empty());
  EXPECT_TRUE(NiceTicks(0, 1.0 / 0.0, 8, ".").empty());
}

// The road measures the response once and the lab report draws it: every
// grid point, the request's bands, the attenuation's line; its figures are
// the summary's.
TEST(LabReport, DrawsTheResponseTheRoadMeasured) {
  DesignOrder order;
  order.request = BandPass();
  order.output.kind = OutputKind::Export;
  order.output.format = ExportFormat::Html;
  const RoadResult made = MakeDesign(order);
  ASSERT_TRUE(made.Ok());
  ASSERT_TRUE(made.design.analysis && made.design.figures);
  const ResponseAnalysis& analysis = *made.design.analysis;
  const LabReport report = MakeLabReport(
      WorkOut(order.request, order.options, *made.design.plan, made.design.figures), analysis, ",");
  const Plot& plot = report.magnitude;
  ASSERT_EQ(plot.curve.size(), analysis.magnitude.size());
  EXPECT_FALSE(plot.outline);
  for (std::size_t i = 0; i < plot.curve.size(); i += 97) {
    EXPECT_DOUBLE_EQ(plot.curve[i].x, static_cast<double>(i) * analysis.gridStepHz);
    EXPECT_DOUBLE_EQ(plot.curve[i].high,
                     std::clamp(MagnitudeDb(analysis.magnitude[i]), plot.yMin, plot.yMax));
  }
  ASSERT_EQ(plot.bands.size(), 3u);
  EXPECT_EQ(plot.bands[1].role, BandRole::Pass);
  EXPECT_DOUBLE_EQ(plot.bands[1].low, 1500);
  EXPECT_DOUBLE_EQ(plot.bands[1].high, 2500);
  EXPECT_EQ(plot.level, -60.0);
  EXPECT_LT(plot.yMin, -60);
  EXPECT_EQ(report.figures, DesignSummaryLines(*made.design.figures, ","));
  EXPECT_EQ(report.impulse.curve.size(), static_cast<std::size_t>(made.design.plan->count));
  EXPECT_EQ(report.CoefficientLines(), made.design.plan->count);
  EXPECT_EQ(report.CoefficientLine(0), report.report.Line(report.report.HeadCount()));
}

// A design too long to measure makes no lab report, as no summary.
TEST(LabReport, TooLongToMeasureIsRefused) {
  DesignOrder order;
  order.request = BandPass();
  order.request.Df = 1;
  order.request.Fs = 100000000;
  order.output.kind = OutputKind::Export;
  order.output.format = ExportFormat::Html;
  EXPECT_EQ(MakeDesign(order).refusal, RoadRefusal::TooLongToMeasure);
}

// Bytes pass the line sink unchanged, after the lines before them, whatever
// its line end.
TEST(LabReport, BytesPassTheLineSinkUnchanged) {
  class Kept final : public ByteOutput {
   public:
    bool Write(std::string_view bytes) override {
      text += bytes;
      return true;
    }
    std::string Failure() const override { return {}; }
    std::string text;
  } kept;
  LineOutput sink(kept, "\r\n");
  const std::string binary("%PDF\n\r\n\0\xff\n", 11);
  ASSERT_TRUE(sink.Line("a"));
  ASSERT_TRUE(sink.Bytes(binary));
  ASSERT_TRUE(sink.Flush());
  EXPECT_EQ(kept.text, "a\r\n" + binary);
}

// The PDF reaches its sink as it is made; once the sink refuses (a failed
// write, a stop), no more of it is drawn and the write says it failed.
TEST(LabReport, PdfStopsWhenItsSinkRefuses) {
  if (!PdfUnavailable().empty()) GTEST_SKIP() << PdfUnavailable();
  DesignOrder order;
  order.request = BandPass();
  order.request.Df = 2;  // 23,997 coefficients: over a hundred pages
  order.output.kind = OutputKind::Export;
  order.output.format = ExportFormat::Pdf;
  const RoadResult made = MakeDesign(order);
  ASSERT_TRUE(made.Ok());
  const LabReport report =
      MakeLabReport(WorkOut(order.request, order.options, *made.design.plan, made.design.figures),
                    *made.design.analysis, ".");
  class Refusing final : public ReportSink {
   public:
    explicit Refusing(int take) : take_(take) {}
    bool Line(std::string_view) override { return false; }
    bool Bytes(std::string_view bytes) override {
      if (offered == take_) return false;
      ++offered;
      written += bytes.size();
      return true;
    }
    int offered = 0;
    std::size_t written = 0;

   private:
    int take_;
  };
  Refusing whole(-1);
  EXPECT_EQ(WriteLabReportPdf(report, whole), "");
  Refusing early(1);
  EXPECT_EQ(WriteLabReportPdf(report, early), kPdfNotWritten);
  EXPECT_EQ(early.offered, 1);
  EXPECT_LT(early.written * 2, whole.written);
  const PdfBytes kept = LabReportPdf(report);
  EXPECT_EQ(kept.bytes.size(), whole.written);
  EXPECT_TRUE(kept.bytes.starts_with("%PDF-"));
}

}  // namespace
}  // namespace korvena
