#include "response_measure.h"

#include <QCoreApplication>
#include <QThread>
#include <utility>

#include "long_task.h"
#include "response_plot.h"

namespace {

// Progress shares of a measurement: each analysis one, the fewest bits (a
// few analyses, most ruled out at the stop-band edges) four.
constexpr int kAnalysisShares = 1;
constexpr int kSmallestWordShares = 4;

}  // namespace

bool ShortOfRequest(const MeasuredDesign& measured) {
  const korvena::DesignSummary& summary = measured.summary;
  if (summary.FallsShort()) return true;
  return measured.choice.integers && summary.QuantisedFallsShort();
}

FullLengthWork& FullLengthWorkCount() {
  static FullLengthWork count;
  return count;
}

void CountFullLengthWork() {
  const QCoreApplication* application = QCoreApplication::instance();
  FullLengthWork& count = FullLengthWorkCount();
  if (application && QThread::currentThread() == application->thread()) {
    ++count.onWindowThread;
  } else {
    ++count.elsewhere;
  }
}

QList<QPointF> ResponseOutline(const korvena::ResponseAnalysis& analysis, int columns) {
  CountFullLengthWork();
  const std::vector<double>& magnitude = analysis.magnitude;
  return CurveOutline(
      magnitude.size(), analysis.gridStepHz,
      [&](std::size_t i) { return korvena::MagnitudeDb(magnitude[i]); }, columns);
}

QList<QPointF> Outline(const std::vector<double>& values, double xStep) {
  CountFullLengthWork();
  return CurveOutline(
      values.size(), xStep, [&](std::size_t i) { return values[i]; }, kPlotColumns);
}

std::optional<MeasuredDesign> MeasureDesign(const korvena::DesignRequest& request,
                                            const korvena::DesignPlan& plan,
                                            const WordChoice& choice,
                                            korvena::ProgressPart progress,
                                            std::optional<korvena::ResponseAnalysis> known) {
  const int shares = (known ? 0 : kAnalysisShares) + kAnalysisShares +
                     (choice.integers ? kSmallestWordShares : kAnalysisShares);
  int done = 0;
  const auto next = [&](int share) {
    const korvena::ProgressPart slice = progress.Sub(static_cast<double>(done) / shares,
                                                     static_cast<double>(done + share) / shares);
    done += share;
    return slice;
  };
  MeasuredDesign measured{choice, {}, {}, {}, {}, {}, {}};
  CountFullLengthWork();
  if (known) {
    measured.analysis = std::move(*known);
  } else {
    auto analysis = korvena::AnalyseDesign(request, plan, next(kAnalysisShares));
    if (!analysis || progress.StopRequested()) return std::nullopt;
    measured.analysis = std::move(*analysis);
  }
  const korvena::WordFormat word =
      choice.integers ? korvena::ChooseWordFor(request, plan, choice.bits, choice.scaling)
                      : korvena::WordOf(korvena::FixedPoint::Q15);
  measured.quantised = korvena::AnalyseQuantised(request, plan, word, next(kAnalysisShares));
  if (progress.StopRequested()) return std::nullopt;
  measured.summary =
      korvena::Summarise(measured.analysis, measured.quantised ? &*measured.quantised : nullptr);
  if (choice.integers) {
    measured.summary.smallestWord = korvena::DesignSummary::WordNeed{
        korvena::SmallestWord(request, plan, choice.scaling, next(kSmallestWordShares))};
  } else if (const auto printed = korvena::AnalysePrinted(request, plan, next(kAnalysisShares))) {
    measured.summary.printed =
        korvena::Attained{printed->unmeasured, printed->attainedAttenuationDb};
  }
  if (progress.StopRequested()) return std::nullopt;
  measured.dbOutline = ResponseOutline(measured.analysis, kPlotColumns);
  measured.linearOutline = Outline(measured.analysis.magnitude, measured.analysis.gridStepHz);
  if (choice.integers && measured.quantised) {
    measured.wordDbOutline = ResponseOutline(measured.quantised->analysis, kPlotColumns);
  }
  return measured;
}

bool RunMeasuring(QWidget* parent, std::int32_t count,
                  const std::function<void(korvena::ProgressPart progress)>& work) {
  return RunSizedTask(parent, count, {kResponseBusyCount, kResponseWorkerCount},
                      QStringLiteral("Mjerenje odziva (%1 koeficijenata)…").arg(count), work);
}
