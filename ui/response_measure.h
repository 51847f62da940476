// What the response dialog shows of a design, measured off the plot: the
// analysis of its doubles, of its taps as integers, the figures, and the
// curves thinned to the plot's width (korvena/analysis.h, korvena/views.h).
// The work that passes over a whole response is counted by thread, so that
// the tests see a long design's work stay off the window's thread.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "export_file.h"
#include "korvena/analysis.h"
#include "korvena/design.h"
#include "korvena/progress.h"
#include "korvena/road.h"
#include "korvena/summary.h"

class QWidget;

// Designs with more coefficients than this take long enough to analyse that
// the dialog shows the busy cursor meanwhile.
inline constexpr std::int32_t kResponseBusyCount = 20000;
// Designs with more coefficients than this are analysed on a worker, with
// progress and "Prekini" (about 0.05 s of work at this length).
inline constexpr std::int32_t kResponseWorkerCount = 100000;

// The plot is about this many pixels wide; the outlines keep two points a
// column of it.
inline constexpr int kPlotColumns = 1200;

// What the dialog shows of a design measured for a form of its taps.
struct MeasuredDesign {
  WordChoice choice;                   // the form it was measured for
  korvena::ResponseAnalysis analysis;  // of the doubles
  // Without integers, of the taps stored as Q15; with them, of the integers
  // of the chosen word (ChooseWord for the design's largest tap).
  std::optional<korvena::QuantisedResponse> quantised;
  // The figures: without integers with Q15's and the printed coefficients';
  // with them with the word's and the fewest bits that attain the request.
  korvena::DesignSummary summary;
  // The curves the plot draws, thinned to its width (ResponseOutline) when
  // the design is measured, so that showing them never goes over the full
  // response: the doubles' in dB and linear, and with integers the word's
  // in dB (empty without them).
  QList<QPointF> dbOutline;
  QList<QPointF> linearOutline;
  QList<QPointF> wordDbOutline;
};

// True when the design falls short of its request, or, with integers, when
// they do.
bool ShortOfRequest(const MeasuredDesign& measured);

// How many passes over a design's full response (a measurement, an outline)
// ran on the window's thread and on other threads; tests read it to see
// that a long design's work stays off the window's thread.
struct FullLengthWork {
  std::atomic<int> onWindowThread{0};
  std::atomic<int> elsewhere{0};
};
FullLengthWork& FullLengthWorkCount();

// Counts a pass over a full-length response on the thread it runs on.
void CountFullLengthWork();

// What the dialog asks the engine's road for (korvena/road.h): request's
// design, its taps in the form of choice, measured for the dialog (no plan
// yet: the front adds it, or asks for the shortest design).
korvena::DesignOrder ViewOrder(const korvena::DesignRequest& request, const WordChoice& choice);

// What the dialog shows of a design the road made for ViewOrder, the curves
// thinned to the plot; empty when the road refused it or was stopped.
std::optional<MeasuredDesign> Shown(const WordChoice& choice, korvena::RoadResult made);

// Measures the design of request by plan for choice on the road; empty when
// the analysis does not reach it (see AnalyseDesign) or progress asked to
// stop. A known analysis of the doubles is taken instead of being made
// again.
std::optional<MeasuredDesign> MeasureDesign(
    const korvena::DesignRequest& request, const korvena::DesignPlan& plan,
    const WordChoice& choice = {}, korvena::ProgressPart progress = {},
    std::optional<korvena::ResponseAnalysis> known = std::nullopt);

// The response in (Hz, dB) thinned for a plot about `columns` wide: the grid
// points of each column give their lowest and highest value, in frequency
// order, so narrow peaks and notches survive. Grids no wider than two points
// a column are returned whole.
QList<QPointF> ResponseOutline(const korvena::ResponseAnalysis& analysis, int columns);

// values (at x = i * xStep, xStep in the axis's units) thinned for the plot.
QList<QPointF> Outline(const std::vector<double>& values, double xStep);

// Runs work on a design of count coefficients the way its length asks: on a
// worker with progress and "Prekini" beyond kResponseWorkerCount, else here
// under the busy cursor beyond kResponseBusyCount (long_task.h). False when
// the user stopped it.
bool RunMeasuring(QWidget* parent, std::int32_t count,
                  const std::function<void(korvena::ProgressPart progress)>& work);
