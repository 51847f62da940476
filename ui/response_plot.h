// The plot of the response dialog: a chart view that zooms into a rectangle
// drawn with the mouse and about the pointer with the wheel, goes back to the
// whole plot on a double click (ShowWhole), and reads out the value under
// the pointer; and the thinning of long curves and the axes' round steps
// for it.
#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <functional>

// The curve of value(i) at x = i * xStep, i = 0..size-1, thinned for a plot
// about `columns` wide: the points of each column give their lowest and
// highest value, in order of x, so narrow peaks and notches survive, and the
// first and last points stay. Curves no longer than two points a column are
// returned whole.
template <typename Value>
QList<QPointF> CurveOutline(std::size_t size, double xStep, const Value& value, int columns) {
  const auto point = [&](std::size_t i) {
    return QPointF(static_cast<double>(i) * xStep, value(i));
  };
  QList<QPointF> points;
  const auto wanted = static_cast<std::size_t>(std::max(columns, 1));
  if (size <= 2 * wanted) {
    points.reserve(static_cast<qsizetype>(size));
    for (std::size_t i = 0; i < size; ++i) points.append(point(i));
    return points;
  }
  points.reserve(static_cast<qsizetype>(2 * wanted + 2));
  points.append(point(0));
  for (std::size_t column = 0; column < wanted; ++column) {
    const std::size_t begin = column * size / wanted;
    const std::size_t end = (column + 1) * size / wanted;
    std::size_t low = begin;
    std::size_t high = begin;
    for (std::size_t i = begin; i < end; ++i) {
      if (value(i) < value(low)) low = i;
      if (value(i) > value(high)) high = i;
    }
    for (const std::size_t i : {std::min(low, high), std::max(low, high)}) {
      if (points.back().x() < point(i).x()) points.append(point(i));
    }
  }
  if (points.back().x() < point(size - 1).x()) points.append(point(size - 1));
  return points;
}

// A step of 1, 2 or 5 times a power of ten that cuts span into at most
// `ticks` parts; 1 for a span that is no positive number.
double TickStep(double span, int ticks);

class PlotView : public QChartView {
  Q_OBJECT

 public:
  // The readout of the curve at x (in the horizontal axis's units); empty
  // where it has nothing there.
  using Readout = std::function<QString(double x)>;

  explicit PlotView(QWidget* parent = nullptr);

  // Shows chart, which the view takes, and the chart it showed is deleted;
  // its axes' ranges now are the whole plot.
  void SetPlot(QChart* chart, Readout readout);
  // The axes back to the whole plot.
  void ShowWhole();
  // The ranges of the axes: x from left to right, y from top to bottom.
  QRectF Shown() const;
  QRectF Whole() const { return whole_; }
  // Draws the view as render() does, into painter in the view's own
  // coordinates, but with the series' lines, markers and shaded bands cut
  // to the plot area by their geometry: for painters that ignore clipping,
  // as an SVG's does, which would draw the curves over the axes.
  void RenderClipped(QPainter* painter);

 signals:
  // The readout under the pointer; empty once it leaves the plot area.
  void pointed(const QString& text);

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QRectF whole_;  // as Shown()
  Readout readout_;
};
