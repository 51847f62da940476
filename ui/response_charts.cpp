#include "response_charts.h"

#include <QAreaSeries>
#include <QChart>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <optional>

#include "korvena/number_format.h"

namespace {

// dB a step on the magnitude axis.
constexpr double kDbTick = 20;
// The magnitude axis reaches this far below the deeper of the requested and
// the attained attenuation, and never below the analysis floor; attenuations
// beyond kDbAxisLimit are drawn at it.
constexpr double kDbMargin = 30;
constexpr double kDbFloor = -300;
constexpr double kDbAxisLimit = 250;
// The linear axis ends at a round tenth with 5 % room above the peak.
constexpr double kLinearTick = 0.1;
constexpr double kLinearHeadroom = 1.05;
// Each axis is cut into at most this many round steps.
constexpr int kAxisSteps = 8;
// Room between the plot and the chart's edges, in pixels.
const QMargins kChartMargins(4, 4, 8, 4);
// Pen widths in pixels: the curves, the stems and the requested attenuation.
constexpr double kCurveWidth = 1.5;
constexpr double kThinWidth = 1;
// A stem's marker: its room less this gap, within these sizes, in pixels.
constexpr double kMarkerGap = 2;
constexpr double kMarkerLeast = 3;
constexpr double kMarkerMost = 7;
// The sample views' axis: the values' span widened by this share either side.
constexpr double kSampleShare = 0.08;
// The group delay counts where |H| is within 60 dB (1e-3) of its peak; its
// axis is widened by 5 % either side and to at least two samples.
constexpr double kDelayFloor = 1e-3;
constexpr double kDelayShare = 0.05;
constexpr double kDelayLeast = 2;
// The readouts' decimals: hertz and dB to a tenth, the linear magnitude to
// five places, the phase in radians to four, the delay in samples to three,
// and the samples to six, as the report prints the taps.
constexpr int kHzDecimals = 1;
constexpr int kDbDecimals = 1;
constexpr int kLinearDecimals = 5;
constexpr int kPhaseDecimals = 4;
constexpr int kDelayDecimals = 3;
constexpr int kSampleDecimals = 6;

// Shading of the bands: translucent, so the grid shows through.
const QColor kPassShade(0, 150, 0, 36);
const QColor kStopShade(200, 0, 0, 30);
const QColor kResponseColour(0, 70, 190);
const QColor kWordColour(230, 120, 0);
const QColor kRequestColour(200, 0, 0);
// A signal's spectra: the input grey under the output, the filter's response
// over both.
const QColor kInputColour(150, 150, 150);
const QColor kFilterColour(230, 120, 0);
// The spectra's axis reaches no further than this below its top: a channel
// of silence is at the analysis floor.
constexpr double kSpectrumSpanDb = 200;

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A step of 1, 2 or 5 times a power of ten that cuts span into at most
// `ticks` parts.
double NiceStep(double span, int ticks) {
  if (!(span > 0)) return 1;
  const double raw = span / ticks;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * decade >= raw) return factor * decade;
  }
  return 10 * decade;
}

QLineSeries* Curve(QList<QPointF> points, const QPen& pen) {
  auto* series = new QLineSeries;
  series->replace(points);
  series->setPen(pen);
  return series;
}

QLineSeries* NamedCurve(QList<QPointF> points, const char* name) {
  QLineSeries* curve = Curve(std::move(points), QPen(kResponseColour, kCurveWidth));
  curve->setObjectName(QString::fromLatin1(name));
  return curve;
}

// A band shaded over the full height of the plot. The area does not own its
// two edges: they are made its children, so they go with it.
QAreaSeries* Shade(const korvena::Band& band, double bottom, double top) {
  auto* area = new QAreaSeries;
  auto* upper = new QLineSeries(area);
  upper->append(band.lowHz, top);
  upper->append(band.highHz, top);
  auto* lower = new QLineSeries(area);
  lower->append(band.lowHz, bottom);
  lower->append(band.highHz, bottom);
  area->setUpperSeries(upper);
  area->setLowerSeries(lower);
  area->setPen(Qt::NoPen);
  area->setBrush(band.role == korvena::BandRole::Pass ? kPassShade : kStopShade);
  return area;
}

// A value axis from low to high, ticks at round values.
QValueAxis* MakeAxis(double low, double high, const QString& title) {
  if (!(high > low)) high = low + 1;
  auto* axis = new QValueAxis;
  axis->setRange(low, high);
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setTickInterval(NiceStep(high - low, kAxisSteps));
  axis->setLabelFormat(QStringLiteral("%.10g"));
  axis->setTitleText(title);
  return axis;
}

// A chart of series on the axes x and y, without a legend.
QChart* PlainChart(QValueAxis* x, QValueAxis* y, const std::vector<QAbstractSeries*>& series) {
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundRoundness(0);
  chart->setMargins(kChartMargins);
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* s : series) {
    chart->addSeries(s);
    s->attachAxis(x);
    s->attachAxis(y);
  }
  return chart;
}

// low..high widened by a share of their span either side and to at least
// `least` in all.
std::pair<double, double> Padded(double low, double high, double share, double least) {
  const double pad = std::max(share * (high - low), 0.5 * std::max(0.0, least - (high - low)));
  return {low - pad, high + pad};
}

// The stems of values, one line that runs along 0 between them, and their
// markers, no wider than a stem's room on a plot width pixels wide.
std::vector<QAbstractSeries*> Stems(const std::vector<double>& values, int width, const char* name,
                                    const char* stemsName) {
  const std::size_t count = values.size();
  QList<QPointF> stems;
  QList<QPointF> markers;
  for (std::size_t n = 0; n < count; ++n) {
    const auto x = static_cast<double>(n);
    stems << QPointF(x, 0) << QPointF(x, values[n]) << QPointF(x, 0);
    markers << QPointF(x, values[n]);
  }
  QLineSeries* stemLine = NamedCurve(stems, stemsName);
  stemLine->setPen(QPen(kResponseColour, kThinWidth));
  auto* dots = new QScatterSeries;
  dots->setObjectName(QString::fromLatin1(name));
  dots->replace(markers);
  const double room =
      static_cast<double>(width) / static_cast<double>(std::max<std::size_t>(count, 1));
  dots->setMarkerSize(std::clamp(room - kMarkerGap, kMarkerLeast, kMarkerMost));
  dots->setColor(kResponseColour);
  dots->setBorderColor(kResponseColour);
  return {stemLine, dots};
}

// value in the dialog's decimal separator, its minus the typographic one.
QString Figure(double value, int decimals, const std::string& separator) {
  QString text = QString::fromStdString(korvena::FormatFixed(value, decimals, separator));
  return text.replace(u'-', QChar(0x2212));
}

// A frequency view's readout: "f = … Hz, " and value of the grid point of
// analysis nearest the pointer.
PlotView::Readout FrequencyReadout(const korvena::ResponseAnalysis& analysis,
                                   const std::string& separator,
                                   std::function<QString(std::size_t point)> value) {
  return [&analysis, &separator, value = std::move(value)](double hz) -> QString {
    if (analysis.magnitude.empty() || !(analysis.gridStepHz > 0)) return {};
    const double index = std::round(hz / analysis.gridStepHz);
    if (!(index >= 0) || index > static_cast<double>(analysis.magnitude.size() - 1)) return {};
    const auto i = static_cast<std::size_t>(index);
    return QStringLiteral("f = %1 Hz, %2")
        .arg(Figure(static_cast<double>(i) * analysis.gridStepHz, kHzDecimals, separator),
             value(i));
  };
}

}  // namespace

bool PlotsAsStems(std::size_t count, int width) {
  return width > 0 && count <= static_cast<std::size_t>(width / kStemPixels);
}

QChart* MakeChart(const MeasuredDesign& measured) {
  const korvena::ResponseAnalysis& analysis = measured.analysis;
  const korvena::QuantisedResponse* word =
      measured.choice.integers && measured.quantised ? &*measured.quantised : nullptr;
  const double halfFsHz =
      analysis.gridStepHz *
      static_cast<double>(std::max<std::size_t>(analysis.magnitude.size(), 1) - 1);
  const QList<QPointF>& outline = measured.dbOutline;

  // From a little above the highest gain down past the deeper of the
  // requested and the attained attenuation.
  double peakDb = 0;
  for (const QPointF& point : outline) peakDb = std::max(peakDb, point.y());
  const double requestedDb = std::clamp<double>(analysis.requestedAttenuationDb, 0, kDbAxisLimit);
  const double attainedDb =
      std::clamp(analysis.attainedAttenuationDb.value_or(0), 0.0, kDbAxisLimit);
  const double topDb = kDbTick * std::ceil((peakDb + 1) / kDbTick);
  const double bottomDb = std::max(
      kDbFloor, -kDbTick * std::ceil((std::max(requestedDb, attainedDb) + kDbMargin) / kDbTick));

  // Bands first, so that the lines lie on top of them.
  std::vector<QAbstractSeries*> series;
  for (const korvena::Band& band : analysis.bands) series.push_back(Shade(band, bottomDb, topDb));
  const QPen requestPen(kRequestColour, kThinWidth, Qt::DashLine);
  series.push_back(Curve({{0, -requestedDb}, {halfFsHz, -requestedDb}}, requestPen));
  QLineSeries* doubles = NamedCurve(outline, "serOdziv");
  doubles->setName(QStringLiteral("pomični zarez"));
  series.push_back(doubles);
  QLineSeries* integers = nullptr;
  if (word) {
    integers = Curve(measured.wordDbOutline, QPen(kWordColour, kCurveWidth));
    integers->setObjectName(QStringLiteral("serRijec"));
    integers->setName(Text(korvena::WordLabel(word->word)));
    series.push_back(integers);
  }
  QChart* chart = PlainChart(MakeAxis(0, halfFsHz, QStringLiteral("f [Hz]")),
                             MakeAxis(bottomDb, topDb, QStringLiteral("|H| [dB]")), series);
  // The legend names the two curves only.
  if (integers) {
    for (QLegendMarker* marker : chart->legend()->markers()) {
      marker->setVisible(marker->series() == doubles || marker->series() == integers);
    }
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->legend()->show();
  }
  return chart;
}

QChart* LinearChart(const MeasuredDesign& measured) {
  const korvena::ResponseAnalysis& analysis = measured.analysis;
  const QList<QPointF>& outline = measured.linearOutline;
  double peak = 1;
  for (const QPointF& point : outline) peak = std::max(peak, point.y());
  const double top = kLinearTick * std::ceil(peak * kLinearHeadroom / kLinearTick);
  const double halfFsHz = outline.isEmpty() ? 1 : outline.back().x();
  std::vector<QAbstractSeries*> series;
  for (const korvena::Band& band : analysis.bands) series.push_back(Shade(band, 0, top));
  series.push_back(NamedCurve(outline, "serLinearno"));
  return PlainChart(MakeAxis(0, halfFsHz, QStringLiteral("f [Hz]")),
                    MakeAxis(0, top, QStringLiteral("|H|")), series);
}

QChart* GridChart(const QList<QPointF>& outline, std::pair<double, double> range, const char* name,
                  const QString& title) {
  const auto [low, high] = range;
  const double halfFsHz = outline.isEmpty() ? 1 : outline.back().x();
  return PlainChart(MakeAxis(0, halfFsHz, QStringLiteral("f [Hz]")), MakeAxis(low, high, title),
                    {NamedCurve(outline, name)});
}

QChart* SampleChart(const std::vector<double>& values, const QList<QPointF>& outline, int width,
                    const char* name, const char* stemsName, const QString& title) {
  const std::size_t count = values.size();
  auto [low, high] = Span(outline, kSampleShare, 0);
  low = std::min(low, 0.0);
  high = std::max(high, 0.0);
  const std::vector<QAbstractSeries*> series =
      PlotsAsStems(count, width) ? Stems(values, width, name, stemsName)
                                 : std::vector<QAbstractSeries*>{NamedCurve(outline, name)};
  const double last = std::max<double>(static_cast<double>(count) - 1, 1);
  // Each sample in the middle of its unit of the axis.
  return PlainChart(MakeAxis(-0.5, last + 0.5, QStringLiteral("n")), MakeAxis(low, high, title),
                    series);
}

QChart* SpectrumChart(const korvena::Spectrum& input, const korvena::Spectrum& output,
                      const QList<QPointF>& response, double halfRateHz) {
  const auto points = [](const korvena::Spectrum& spectrum) {
    QList<QPointF> bins;
    bins.reserve(static_cast<qsizetype>(spectrum.db.size()));
    for (std::size_t i = 0; i < spectrum.db.size(); ++i) {
      bins.append({static_cast<double>(i) * spectrum.binHz, spectrum.db[i]});
    }
    return bins;
  };
  struct Curve {
    QList<QPointF> points;
    const char* name;
    QString caption;
    QColor colour;
  };
  const Curve curves[] = {
      {points(input), "serUlaz", QStringLiteral("ulaz"), kInputColour},
      {points(output), "serIzlaz", QStringLiteral("izlaz"), kResponseColour},
      {response, "serFiltar", QStringLiteral("|H| filtra"), kFilterColour},
  };
  // From a little above the highest value down to the lowest, within the
  // span and the analysis floor.
  double highest = 0;
  double lowest = 0;
  for (const Curve& curve : curves) {
    for (const QPointF& point : curve.points) {
      highest = std::max(highest, point.y());
      lowest = std::min(lowest, point.y());
    }
  }
  const double topDb = kDbTick * std::ceil((highest + 1) / kDbTick);
  const double bottomDb =
      std::max({kDbFloor, topDb - kSpectrumSpanDb, kDbTick * std::floor(lowest / kDbTick)});
  std::vector<QAbstractSeries*> series;
  for (const Curve& curve : curves) {
    if (curve.points.isEmpty()) continue;
    QLineSeries* line = NamedCurve(curve.points, curve.name);
    line->setPen(QPen(curve.colour, kCurveWidth));
    line->setName(curve.caption);
    series.push_back(line);
  }
  QChart* chart = PlainChart(MakeAxis(0, halfRateHz, QStringLiteral("f [Hz]")),
                             MakeAxis(bottomDb, topDb, QStringLiteral("[dB]")), series);
  chart->legend()->setAlignment(Qt::AlignTop);
  chart->legend()->show();
  return chart;
}

std::pair<double, double> Span(const QList<QPointF>& points, double share, double least) {
  double low = points.isEmpty() ? 0 : points.front().y();
  double high = low;
  for (const QPointF& point : points) {
    low = std::min(low, point.y());
    high = std::max(high, point.y());
  }
  return Padded(low, high, share, least);
}

std::pair<double, double> DelayRange(const std::vector<double>& delay,
                                     const std::vector<double>& magnitude) {
  CountFullLengthWork();
  double peak = 0;
  for (const double m : magnitude) peak = std::max(peak, m);
  std::optional<std::pair<double, double>> range;
  for (std::size_t i = 0; i < delay.size() && i < magnitude.size(); ++i) {
    if (!(magnitude[i] >= kDelayFloor * peak)) continue;
    if (!range) range.emplace(delay[i], delay[i]);
    range->first = std::min(range->first, delay[i]);
    range->second = std::max(range->second, delay[i]);
  }
  const auto [low, high] = range.value_or(std::pair<double, double>(0, 0));
  return Padded(low, high, kDelayShare, kDelayLeast);
}

PlotView::Readout SampleReadout(const std::vector<double>& values, const QString& name,
                                const std::string& separator) {
  return [&values, &separator, name](double x) -> QString {
    const double n = std::round(x);
    if (!(n >= 0) || n > static_cast<double>(values.size()) - 1) return {};
    return QStringLiteral("n = %1, %2 = %3")
        .arg(static_cast<qint64>(n))
        .arg(name, Figure(values[static_cast<std::size_t>(n)], kSampleDecimals, separator));
  };
}

PlotView::Readout SpectrumReadout(const korvena::Spectrum& input, const korvena::Spectrum& output,
                                  const std::string& separator) {
  return [&input, &output, &separator](double hz) -> QString {
    const std::size_t bins = std::min(input.db.size(), output.db.size());
    if (bins == 0 || !(input.binHz > 0)) return {};
    const double index = std::round(hz / input.binHz);
    if (!(index >= 0) || index > static_cast<double>(bins - 1)) return {};
    const auto i = static_cast<std::size_t>(index);
    return QStringLiteral("f = %1 Hz, ulaz: %2 dB, izlaz: %3 dB")
        .arg(Figure(static_cast<double>(i) * input.binHz, kHzDecimals, separator),
             Figure(input.db[i], kDbDecimals, separator),
             Figure(output.db[i], kDbDecimals, separator));
  };
}

PlotView::Readout DbReadout(const korvena::ResponseAnalysis& analysis,
                            const std::string& separator) {
  return FrequencyReadout(analysis, separator, [&analysis, &separator](std::size_t i) {
    return QStringLiteral("|H| = %1 dB")
        .arg(Figure(korvena::MagnitudeDb(analysis.magnitude[i]), kDbDecimals, separator));
  });
}

PlotView::Readout LinearReadout(const korvena::ResponseAnalysis& analysis,
                                const std::string& separator) {
  return FrequencyReadout(analysis, separator, [&analysis, &separator](std::size_t i) {
    return QStringLiteral("|H| = %1")
        .arg(Figure(analysis.magnitude[i], kLinearDecimals, separator));
  });
}

PlotView::Readout PhaseReadout(const korvena::ResponseAnalysis& analysis,
                               const korvena::PhaseViews& views, const std::string& separator) {
  return FrequencyReadout(analysis, separator, [&views, &separator](std::size_t i) {
    return QStringLiteral("φ = %1 rad").arg(Figure(views.phase[i], kPhaseDecimals, separator));
  });
}

PlotView::Readout DelayReadout(const korvena::ResponseAnalysis& analysis,
                               const korvena::PhaseViews& views, const std::string& separator) {
  return FrequencyReadout(analysis, separator, [&views, &separator](std::size_t i) {
    return QStringLiteral("τ = %1 uzoraka")
        .arg(Figure(views.groupDelay[i], kDelayDecimals, separator));
  });
}
