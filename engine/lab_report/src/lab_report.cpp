/*
 * Turns a design's working and its response analysis into a LabReport, the plain data that the
 * HTML and PDF writers draw from. The text parts come from shared line builders, and the two plots
 * are prepared here. A plot's axis range is fixed first, because Outline clips the curve to it and
 * NiceTicks places the labels within it. Nothing is drawn here, so a change to ranges, ticks or
 * thinning shows in both output formats.
 */
#include "korvena/lab_report.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "korvena/number_format.h"
#include "korvena/working.h"

namespace korvena {
namespace {

constexpr int kWantedTicks = 8;
// The dB axis reaches this far below the requested attenuation, in steps of
// kDbStep, and this far above 0 dB.
constexpr double kDbBelow = 30;
constexpr double kDbStep = 10;
constexpr double kDbAbove = 10;
// Up to this many taps each is drawn as a stem.
constexpr std::int32_t kMaxStems = 128;

Plot MagnitudePlot(const ResponseAnalysis& analysis, std::string_view separator) {
  Plot plot;
  plot.title = std::string("Amplitudna karakteristika");
  plot.xLabel = std::string("f [Hz]");
  plot.yLabel = std::string("|H(f)| [dB]");
  const std::size_t points = analysis.magnitude.size();
  // The points span one interval fewer than their number: 5 points 100 Hz apart end at 400 Hz.
  // Testing for more than one point also keeps the unsigned subtraction from wrapping on an empty
  // analysis.
  plot.xMax = points > 1 ? static_cast<double>(points - 1) * analysis.gridStepHz : 1;
  // Written as a negation so that NaN, which fails every comparison, falls back to 1 as well.
  if (!(plot.xMax > 0) || !std::isfinite(plot.xMax)) plot.xMax = 1;
  const double attenuation = std::max(0, analysis.requestedAttenuationDb);
  plot.yMax = kDbAbove;
  // Rounded outwards to a whole step: 45 dB gives ceil(75 / 10) * 10, so the axis starts at -80;
  // 60 dB gives -90.
  plot.yMin = -std::ceil((attenuation + kDbBelow) / kDbStep) * kDbStep;
  std::vector<double> db(points);
  std::transform(analysis.magnitude.begin(), analysis.magnitude.end(), db.begin(), MagnitudeDb);
  plot.curve = Outline(db, 0, analysis.gridStepHz, plot.yMin, plot.yMax, plot.outline);
  plot.xTicks = NiceTicks(plot.xMin, plot.xMax, kWantedTicks, separator);
  plot.yTicks = NiceTicks(plot.yMin, plot.yMax, kWantedTicks, separator);
  for (const Band& band : analysis.bands) {
    plot.bands.push_back({band.role, std::clamp(band.lowHz, plot.xMin, plot.xMax),
                          std::clamp(band.highHz, plot.xMin, plot.xMax)});
  }
  plot.level = -attenuation;
  plot.levelLabel =
      "traženo slabljenje: " + std::to_string(analysis.requestedAttenuationDb) + " dB";
  return plot;
}

Plot ImpulsePlot(const std::vector<double>& taps, std::string_view separator) {
  Plot plot;
  plot.title = std::string("Impulsni odziv");
  plot.xLabel = std::string("k");
  plot.yLabel = std::string("h[k]");
  const auto n = static_cast<double>(taps.size());
  plot.xMax = taps.size() > 1 ? n - 1 : 1;
  // Starting both at 0 keeps the zero line inside the range even when the taps share one sign.
  double low = 0;
  double high = 0;
  for (const double tap : taps) {
    if (!std::isfinite(tap)) continue;
    low = std::min(low, tap);
    high = std::max(high, tap);
  }
  // Taps that are all zero, or none at all, would leave an axis without height; it then runs from
  // -0.05 to 1.05.
  if (high - low <= 0) high = low + 1;
  const double margin = (high - low) * 0.05;
  plot.yMin = low - margin;
  plot.yMax = high + margin;
  plot.curve = Outline(taps, 0, 1, plot.yMin, plot.yMax, plot.outline);
  // Must follow the call to Outline, which sets plot.outline.
  plot.stems = !plot.outline && taps.size() <= static_cast<std::size_t>(kMaxStems);
  plot.xTicks = NiceTicks(plot.xMin, plot.xMax, kWantedTicks, separator);
  plot.yTicks = NiceTicks(plot.yMin, plot.yMax, kWantedTicks, separator);
  return plot;
}

}  // namespace

// Picks the smallest step of 1, 2, 5 or 10 times a power of ten that gives at most `wanted`
// intervals. For 0 to 4000 and 8 wanted, rough is 500 and power 100, so the step is 500 and there
// are 9 ticks. A range that is empty, reversed or not finite gives no ticks.
std::vector<PlotTick> NiceTicks(double low, double high, int wanted,
                                std::string_view decimalSeparator) {
  std::vector<PlotTick> ticks;
  if (!std::isfinite(low) || !std::isfinite(high) || !(high > low) || wanted < 1) return ticks;
  const double rough = (high - low) / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    step = factor * power;
    if (step >= rough) break;
  }
  // Enough decimals for the step's leading digit: 0.05 has a logarithm of about -1.3, whose floor
  // of -2 gives 2. The small addend keeps a power of ten from slipping to the next decimal through
  // rounding.
  const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 9);
  // The tolerance keeps a tick on a limit that is a multiple of the step but for rounding error.
  const double first = std::ceil(low / step - 1e-9);
  const double last = std::floor(high / step + 1e-9);
  for (double i = first; i <= last; ++i) {
    double value = i * step;
    if (value == 0) value = 0;  // no "-0"
    ticks.push_back({value, FormatFixed(value, decimals, decimalSeparator)});
  }
  return ticks;
}

// Up to kMaxPlotPoints values become one point each, with low equal to high. More are gathered
// into kPlotColumns columns holding their extremes, so a narrow peak survives the thinning.
std::vector<PlotColumn> Outline(const std::vector<double>& values, double x0, double step,
                                double low, double high, bool& outline) {
  // std::clamp would hand NaN back unchanged, so NaN is sent to the lower edge explicitly.
  const auto clip = [&](double value) {
    return std::isnan(value) ? low : std::clamp(value, low, high);
  };
  std::vector<PlotColumn> curve;
  outline = values.size() > kMaxPlotPoints;
  if (!outline) {
    curve.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double value = clip(values[i]);
      curve.push_back({x0 + static_cast<double>(i) * step, value, value});
    }
    return curve;
  }
  curve.reserve(kPlotColumns);
  const std::size_t n = values.size();
  for (std::size_t column = 0; column < kPlotColumns; ++column) {
    // Neighbouring columns share their boundary, so no value is skipped: 10 values in 4 columns
    // would split at 0, 2, 5, 7 and 10.
    const std::size_t begin = column * n / kPlotColumns;
    const std::size_t end = std::max(begin + 1, (column + 1) * n / kPlotColumns);
    // The extremes start swapped so that the first value replaces both. The x is the middle of the
    // column's samples: 4 to 7 give 5.5.
    PlotColumn part{x0 + (static_cast<double>(begin + end - 1) / 2) * step, high, low};
    for (std::size_t i = begin; i < end && i < n; ++i) {
      const double value = clip(values[i]);
      part.low = std::min(part.low, value);
      part.high = std::max(part.high, value);
    }
    curve.push_back(part);
  }
  return curve;
}

LabReport MakeLabReport(const Working& working, const ResponseAnalysis& analysis,
                        std::string_view decimalSeparator) {
  const DesignRequest& request = working.request;
  const DesignPlan& plan = working.plan;
  const std::optional<DesignSummary>& figures = working.check;
  LabReport report;
  report.title = "Laboratorijski izvještaj: FIR filtar metodom prozora";
  report.request = RequestEcho(request);
  report.design = PlanEcho(plan, decimalSeparator);
  // Under its own heading: the steps without the working's title.
  report.working = WorkingMarkedLines(working, decimalSeparator);
  // The min keeps the erase within bounds when the working has fewer lines than its title would
  // take.
  report.working.erase(report.working.begin(),
                       report.working.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                    kWorkingTitleLines, report.working.size())));
  // Without a check the figures stay empty, and both writers then leave that section out, heading
  // included.
  if (figures) {
    report.figures = DesignSummaryLines(*figures, decimalSeparator);
    for (const std::string_view warning : SummaryWarnings(*figures)) {
      report.figures.emplace_back(warning);
    }
  }
  report.magnitude = MagnitudePlot(analysis, decimalSeparator);
  report.impulse = ImpulsePlot(DesignCoefficients(request, plan), decimalSeparator);
  report.report = ReportLines(request, plan, decimalSeparator);
  return report;
}

}  // namespace korvena
