// The lab report a student hands in: the request, the design, its working,
// the magnitude and impulse responses drawn, the attained figures and the
// coefficients, in one self-contained HTML file or an A4 PDF.
//
// MakeLabReport gathers it as values from what the road made: the working
// (with the plan and the figures) and the measured response, never
// measured again here. The plots'
// geometry (the curve or its outline in data coordinates, the axes' ticks)
// is computed there once; both renderers only map it onto their page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvena/analysis.h"
#include "korvena/design.h"
#include "korvena/design_options.h"
#include "korvena/report.h"
#include "korvena/summary.h"
#include "korvena/working.h"

namespace korvena {

// Curves with up to this many points are drawn point by point; longer ones
// as their outline, the least and greatest value of each of kPlotColumns
// columns.
inline constexpr std::size_t kMaxPlotPoints = 4096;
inline constexpr std::size_t kPlotColumns = 800;

// The HTML lists every coefficient up to this count; above it the first and
// the last kShownCoefficients.
inline constexpr std::int64_t kMaxListedCoefficients = 10000;
inline constexpr std::int64_t kShownCoefficients = 100;

// One point of a curve, or one column of its outline (low <= high).
struct PlotColumn {
  double x = 0;
  double low = 0;
  double high = 0;
};

struct PlotTick {
  double value = 0;
  std::string label;  // with the report's decimal separator
};

// A shaded stretch of the x axis.
struct PlotBand {
  BandRole role = BandRole::Pass;
  double low = 0;
  double high = 0;
};

// A plot in data coordinates.
struct Plot {
  std::string title;
  std::string xLabel;
  std::string yLabel;
  double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
  std::vector<PlotTick> xTicks, yTicks;
  std::vector<PlotColumn> curve;  // increasing x, values clipped to yMin..yMax
  bool outline = false;           // curve is an outline: draw it as a band
  bool stems = false;             // few points: draw each as a stem from 0
  std::vector<PlotBand> bands;
  std::optional<double> level;  // a horizontal line (the requested attenuation)
  std::string levelLabel;
};

struct LabReport {
  std::string title;
  std::vector<std::string> request;  // RequestEcho
  std::vector<std::string> design;   // PlanEcho
  std::vector<std::string> working;  // WorkingMarkedLines, the steps without the title
  std::vector<std::string> figures;  // DesignSummaryLines and SummaryWarnings, when measured
  Plot magnitude;
  Plot impulse;
  ReportLines report;  // the coefficients' lines follow its head

  std::int64_t CoefficientLines() const { return report.Count() - report.HeadCount(); }
  // The coefficient line k (0 <= k < CoefficientLines()), as the report prints it.
  std::string CoefficientLine(std::int64_t k) const { return report.Line(report.HeadCount() + k); }
};

// The lab report of a design worked out (its check the figures the road
// measured), drawn from the doubles' measured response.
LabReport MakeLabReport(const Working& working, const ResponseAnalysis& analysis,
                        std::string_view decimalSeparator);

// Ticks at 1, 2 or 5 times a power of ten, about `wanted` of them, within
// low..high; labels with as many decimals as the step needs.
std::vector<PlotTick> NiceTicks(double low, double high, int wanted,
                                std::string_view decimalSeparator);

// The outline of values[i] at x = x0 + i·step: points as they are up to
// kMaxPlotPoints, else the least and greatest of each of kPlotColumns
// columns; every value clipped to low..high.
std::vector<PlotColumn> Outline(const std::vector<double>& values, double x0, double step,
                                double low, double high, bool& outline);

// The report as one HTML5 file: no outside resource, plots as inline SVG.
std::string LabReportHtml(const LabReport& report);

// The report as an A4 PDF, fonts embedded; empty with why set when it
// cannot be made (no font found).
struct PdfBytes {
  std::string bytes;
  std::string why;
};
PdfBytes LabReportPdf(const LabReport& report);

// The same PDF into sink's Bytes as it is made, page by page, so that a long
// one is neither held whole nor drawn on once the sink refuses (a failed
// write or a stop). Empty when all of it was written; else why not: the
// fonts, cairo's reason, or kPdfNotWritten.
std::string WriteLabReportPdf(const LabReport& report, ReportSink& sink);
inline constexpr std::string_view kPdfNotWritten = "PDF nije zapisan.";

// Why no PDF can be made here (the fonts it needs are not found); empty when
// one can.
std::string PdfUnavailable();

}  // namespace korvena
