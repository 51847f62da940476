/*
 * Turns what the engine's road makes of a design into the figures and thinned curves the dialog
 * draws. MeasureDesign completes the order from ViewOrder with the plan and a known analysis, if
 * there is one, runs it, and hands the result to Shown, which moves the parts out and makes the
 * outlines on the same thread. The pass counter is the one state shared between threads.
 */
#include "response_measure.h"

#include <QCoreApplication>
#include <QThread>
#include <utility>

#include "long_task.h"
#include "response_plot.h"

bool ShortOfRequest(const MeasuredDesign& measured) {
  const korvena::DesignSummary& summary = measured.summary;
  if (summary.FallsShort()) return true;
  // Without integers the summary's quantised figures are those of Q15, which must not mark the
  // doubles as short.
  return measured.choice.integers && summary.QuantisedFallsShort();
}

FullLengthWork& FullLengthWorkCount() {
  static FullLengthWork count;
  return count;
}

void CountFullLengthWork() {
  const QCoreApplication* application = QCoreApplication::instance();
  FullLengthWork& count = FullLengthWorkCount();
  // With no application object there is no window thread to compare with, so the pass counts as
  // elsewhere.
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

korvena::DesignOrder ViewOrder(const korvena::DesignRequest& request, const WordChoice& choice) {
  korvena::DesignOrder order;
  order.request = request;
  order.options.integers = choice.Integers();
  order.output.kind = korvena::OutputKind::View;
  return order;
}

std::optional<MeasuredDesign> Shown(const WordChoice& choice, korvena::RoadResult made) {
  if (!made.Ok() || !made.design.analysis || !made.design.figures) return std::nullopt;
  MeasuredDesign measured{choice,
                          std::move(*made.design.analysis),
                          std::move(made.design.quantised),
                          std::move(*made.design.figures),
                          {},
                          {},
                          {}};
  // The road's measuring pass, on the thread that asked for it and shows it.
  CountFullLengthWork();
  // The outlines read measured.analysis, since made's was moved from above. Each counts its own
  // pass: a design without integers adds 3 in all, one with a word's integers 4.
  measured.dbOutline = ResponseOutline(measured.analysis, kPlotColumns);
  measured.linearOutline = Outline(measured.analysis.magnitude, measured.analysis.gridStepHz);
  // quantised may also hold the Q15 response, so its presence alone does not mean there is a
  // word's curve to draw.
  if (choice.integers && measured.quantised) {
    measured.wordDbOutline = ResponseOutline(measured.quantised->analysis, kPlotColumns);
  }
  return measured;
}

std::optional<MeasuredDesign> MeasureDesign(const korvena::DesignRequest& request,
                                            const korvena::DesignPlan& plan,
                                            const WordChoice& choice,
                                            korvena::ProgressPart progress,
                                            std::optional<korvena::ResponseAnalysis> known) {
  korvena::DesignOrder order = ViewOrder(request, choice);
  order.plan = plan;
  order.known = std::move(known);
  return Shown(choice,
               korvena::MakeDesign(std::move(order), [&](korvena::RoadStep) { return progress; }));
}

bool RunMeasuring(QWidget* parent, std::int32_t count,
                  const std::function<void(korvena::ProgressPart progress)>& work) {
  // Both bounds are exclusive: 20000 coefficients run plainly, 20001 under the busy cursor, 100001
  // on a worker, where work must not touch widgets.
  return RunSizedTask(parent, count, {kResponseBusyCount, kResponseWorkerCount},
                      QStringLiteral("Mjerenje odziva (%1 koeficijenata)…").arg(count), work);
}
