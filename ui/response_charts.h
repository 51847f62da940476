// The charts of the response dialog's views, one builder a view on one plain
// chart (PlainChart): the magnitude in dB with the bands shaded and a line at
// the requested attenuation, the linear magnitude, a view on the frequency
// grid (phase, group delay), and the impulse or step response against n; and
// the readout of the value under the pointer for each. The signal dialog's
// spectra are drawn the same way.
#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "korvena/analysis.h"
#include "korvena/signal_view.h"
#include "korvena/views.h"
#include "response_measure.h"
#include "response_plot.h"

class QChart;

// Impulse and step responses plot as stems (a line from 0 to each value and
// a marker) while each stem has at least this many pixels of the plot's
// width, so that they stay apart; as a line beyond.
inline constexpr int kStemPixels = 5;

// Whether count values plot as stems on a plot width pixels wide.
bool PlotsAsStems(std::size_t count, int width);

// The response of measured in dB, and with integers the word's over it, both
// named in the legend.
QChart* MakeChart(const MeasuredDesign& measured);

// The linear magnitude of measured, with the bands shaded under it.
QChart* LinearChart(const MeasuredDesign& measured);

// The outline of a view on the frequency grid, the phase or the group delay,
// on a vertical axis from range.first to range.second; its curve named name.
QChart* GridChart(const QList<QPointF>& outline, std::pair<double, double> range, const char* name,
                  const QString& title);

// The impulse or step response against n on a plot width pixels wide: stems
// while they stay apart (PlotsAsStems), a line of outline beyond.
QChart* SampleChart(const std::vector<double>& values, const QList<QPointF>& outline, int width,
                    const char* name, const char* stemsName, const QString& title);

// A signal's spectra before (input, "serUlaz") and after (output,
// "serIzlaz") the filter in dB against Hz, from 0 to halfRateHz, over the
// filter's magnitude response (response, "serFiltar", in dB against the
// signal's Hz), the three named in the legend. A spectrum without bins (of
// a signal shorter than a segment) is left out.
QChart* SpectrumChart(const korvena::Spectrum& input, const korvena::Spectrum& output,
                      const QList<QPointF>& response, double halfRateHz);

// The lowest and highest y of points widened by share of their span either
// side and to at least `least` in all.
std::pair<double, double> Span(const QList<QPointF>& points, double share, double least);

// The group delay's axis range in samples: its values where |H| is within
// 60 dB of its peak (elsewhere it can swing by whole samples), widened a
// little and to at least two samples.
std::pair<double, double> DelayRange(const std::vector<double>& delay,
                                     const std::vector<double>& magnitude);

// The readouts of the views, in the given decimal separator: of the
// frequency views "f = … Hz, " and the value at the grid point nearest the
// pointer, of the sample views "n = …, name = …" at the sample nearest it.
// What they read must outlive them.
PlotView::Readout DbReadout(const korvena::ResponseAnalysis& analysis,
                            const std::string& separator);
PlotView::Readout LinearReadout(const korvena::ResponseAnalysis& analysis,
                                const std::string& separator);
PlotView::Readout PhaseReadout(const korvena::ResponseAnalysis& analysis,
                               const korvena::PhaseViews& views, const std::string& separator);
PlotView::Readout DelayReadout(const korvena::ResponseAnalysis& analysis,
                               const korvena::PhaseViews& views, const std::string& separator);
PlotView::Readout SampleReadout(const std::vector<double>& values, const QString& name,
                                const std::string& separator);
// "f = … Hz, ulaz: … dB, izlaz: … dB" at the bin of the spectra nearest the
// pointer.
PlotView::Readout SpectrumReadout(const korvena::Spectrum& input, const korvena::Spectrum& output,
                                  const std::string& separator);
