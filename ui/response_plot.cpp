/*
 * Shows a chart whose axes can be zoomed and read with the mouse, and draws it cut to its plot
 * area without the painter's clipping. SetPlot takes a chart, ties its tick steps to its ranges
 * and records those ranges in whole_. The zoom has no state of its own: the wheel changes the axes
 * directly, and ShowWhole sets them back from whole_. RenderClipped renders the view with the
 * series hidden, then draws them by hand.
 */
#include "response_plot.h"

#include <QAreaSeries>
#include <QChart>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <QWheelEvent>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A notch of the wheel (120 eighths of a degree) shows this fraction of the
// ranges, about the pointer; the other way, their inverse.
constexpr double kWheelZoom = 0.8;
// Ticks on an axis, at most.
constexpr int kTicks = 8;

// Null when there is no chart, no axis of that orientation, or the first one is not a QValueAxis;
// callers test for it.
QValueAxis* Axis(const QChart* chart, Qt::Orientation orientation) {
  const QList<QAbstractAxis*> axes = chart ? chart->axes(orientation) : QList<QAbstractAxis*>();
  return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.front());
}

// The part of the segment from a to b within rect (Liang-Barsky), if any.
std::optional<QLineF> ClipSegment(QPointF a, QPointF b, const QRectF& rect) {
  const QPointF d = b - a;
  const double p[] = {-d.x(), d.x(), -d.y(), d.y()};
  const double q[] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(),
                      rect.bottom() - a.y()};
  // The segment is a + t * d for t from 0 to 1, and the sides of rect narrow that span. From (-5,
  // 5) to (15, 5) in a square of 0 to 10, the left side gives enter = 5/20 = 0.25 and the right
  // leave = 15/20 = 0.75, so (0, 5) to (10, 5) stays.
  double enter = 0;
  double leave = 1;
  for (int side = 0; side < 4; ++side) {
    // A segment parallel to this side has no crossing to divide by: it is wholly outside when q is
    // negative, and otherwise this side cuts nothing.
    if (p[side] == 0) {
      if (q[side] < 0) return std::nullopt;
      continue;
    }
    const double t = q[side] / p[side];
    if (p[side] < 0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
    if (enter > leave) return std::nullopt;
  }
  return QLineF(a + enter * d, a + leave * d);
}

// The polyline through points cut to rect: the runs of it that lie within.
std::vector<QPolygonF> ClipPolyline(const QList<QPointF>& points, const QRectF& rect) {
  std::vector<QPolygonF> runs;
  QPolygonF run;
  const auto end = [&] {
    if (run.size() >= 2) runs.push_back(run);
    run.clear();
  };
  for (qsizetype i = 1; i < points.size(); ++i) {
    const std::optional<QLineF> part = ClipSegment(points[i - 1], points[i], rect);
    if (!part) {
      end();
      continue;
    }
    // A part that starts elsewhere than the last one ended means the line left rect and came back,
    // so a new run begins; joining them would draw a stroke the curve does not have.
    if (!run.isEmpty() && run.back() != part->p1()) end();
    if (run.isEmpty()) run << part->p1();
    run << part->p2();
  }
  end();
  return runs;
}

}  // namespace

// Rounds span / ticks up to the next 1, 2 or 5 times a power of ten, or to 10 when 5 falls short.
// With 8 ticks, a span of 37 gives 4.625, so 5; a span of 60 gives 7.5, so 10. ticks must be
// positive.
double TickStep(double span, int ticks) {
  if (!(span > 0) || !std::isfinite(span)) return 1;
  const double raw = span / ticks;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * decade >= raw) return factor * decade;
  }
  return 10 * decade;
}

PlotView::PlotView(QWidget* parent) : QChartView(parent) {
  setRubberBand(QChartView::RectangleRubberBand);
  setMouseTracking(true);
}

void PlotView::SetPlot(QChart* chart, Readout readout) {
  // The view hands the chart it showed (at first one of its own) back.
  const std::unique_ptr<QChart> shown(this->chart());
  // The old chart is deleted on return, once the view has let go of it, so chart must not be the
  // one already shown.
  setChart(chart);
  readout_ = std::move(readout);
  // Ticks at round values whatever the zoom.
  for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
    if (QValueAxis* axis = Axis(chart, orientation)) {
      // With axis as the context object too, the connection ends when the axis is deleted. The
      // slot runs on later changes of the range, not for the range the chart comes with.
      connect(axis, &QValueAxis::rangeChanged, axis, [axis](qreal low, qreal high) {
        axis->setTickInterval(TickStep(high - low, kTicks));
      });
    }
  }
  whole_ = Shown();
  emit pointed(QString());
}

QRectF PlotView::Shown() const {
  const QValueAxis* x = Axis(chart(), Qt::Horizontal);
  const QValueAxis* y = Axis(chart(), Qt::Vertical);
  if (!x || !y) return {};
  // The top is the axis's highest value, so the height is negative as QRectF counts it; ShowWhole
  // relies on this when it takes bottom as the low end.
  return QRectF(QPointF(x->min(), y->max()), QPointF(x->max(), y->min()));
}

void PlotView::ShowWhole() {
  QValueAxis* x = Axis(chart(), Qt::Horizontal);
  QValueAxis* y = Axis(chart(), Qt::Vertical);
  if (!x || !y || whole_.isNull()) return;
  x->setRange(whole_.left(), whole_.right());
  y->setRange(whole_.bottom(), whole_.top());
}

void PlotView::wheelEvent(QWheelEvent* event) {
  QValueAxis* x = Axis(chart(), Qt::Horizontal);
  QValueAxis* y = Axis(chart(), Qt::Vertical);
  const double notches = event->angleDelta().y() / 120.0;
  if (!x || !y || notches == 0) {
    QChartView::wheelEvent(event);
    return;
  }
  const QPointF at =
      chart()->mapToValue(chart()->mapFromScene(mapToScene(event->position().toPoint())));
  const double scale = std::pow(kWheelZoom, notches);
  const auto zoom = [&](QValueAxis* axis, double centre) {
    // Over the margins the pointer maps to a value outside the axis; the clamp then zooms about
    // the nearer end.
    centre = std::clamp(centre, axis->min(), axis->max());
    // Both distances from centre scale alike, which keeps it in place: 0 to 1000 about 250 becomes
    // 50 to 850 after one notch, with 250 still a quarter of the way.
    axis->setRange(centre - (centre - axis->min()) * scale,
                   centre + (axis->max() - centre) * scale);
  };
  zoom(x, at.x());
  zoom(y, at.y());
  event->accept();
}

void PlotView::mouseDoubleClickEvent(QMouseEvent* event) {
  ShowWhole();
  event->accept();
}

void PlotView::mouseMoveEvent(QMouseEvent* event) {
  QChartView::mouseMoveEvent(event);
  if (!chart() || !readout_) return;
  const QPointF inChart = chart()->mapFromScene(mapToScene(event->position().toPoint()));
  if (!chart()->plotArea().contains(inChart)) {
    emit pointed(QString());
    return;
  }
  emit pointed(readout_(chart()->mapToValue(inChart).x()));
}

void PlotView::leaveEvent(QEvent* event) {
  QChartView::leaveEvent(event);
  // No move events come from outside the widget, so a quick exit would otherwise leave the last
  // readout standing.
  emit pointed(QString());
}

namespace {

// A series as it looked before HideStrokes.
struct KeptLook {
  QAbstractSeries* series;
  QPen pen;
  QBrush brush;
};

// Makes the visible series draw invisibly, for RenderClipped to draw them by
// hand: their pens without strokes (the legend keeps their colours), the
// bands without fill, the markers hidden. Returns how they looked, in the
// chart's order.
std::vector<KeptLook> HideStrokes(QChart& chart) {
  std::vector<KeptLook> kept;
  for (QAbstractSeries* series : chart.series()) {
    if (!series->isVisible()) continue;
    if (auto* dots = qobject_cast<QScatterSeries*>(series)) {
      kept.push_back({dots, {}, {}});
      dots->setVisible(false);
    } else if (auto* line = qobject_cast<QLineSeries*>(series)) {
      kept.push_back({line, line->pen(), {}});
      QPen none = line->pen();
      none.setStyle(Qt::NoPen);
      line->setPen(none);
    } else if (auto* band = qobject_cast<QAreaSeries*>(series)) {
      kept.push_back({band, band->pen(), band->brush()});
      band->setBrush(Qt::NoBrush);
      band->setPen(Qt::NoPen);
    }
  }
  return kept;
}

// Undoes HideStrokes, each kind of series by what was changed on it. The pointers in kept are not
// owned, so the chart must keep its series between the two calls.
void RestoreStrokes(const std::vector<KeptLook>& kept) {
  for (const KeptLook& k : kept) {
    if (auto* dots = qobject_cast<QScatterSeries*>(k.series)) {
      dots->setVisible(true);
    } else if (auto* line = qobject_cast<QLineSeries*>(k.series)) {
      line->setPen(k.pen);
    } else if (auto* band = qobject_cast<QAreaSeries*>(k.series)) {
      band->setBrush(k.brush);
      band->setPen(k.pen);
    }
  }
}

}  // namespace

void PlotView::RenderClipped(QPainter* painter) {
  QChart* shown = chart();
  if (!shown) {
    render(painter);
    return;
  }
  // Chart coordinates to the view's own, where render() draws.
  const QPointF origin = viewport()->geometry().topLeft();
  const auto toView = [&](QPointF inChart) {
    return viewportTransform().map(shown->mapToScene(inChart)) + origin;
  };
  const auto place = [&](QPointF value, QAbstractSeries* series) {
    return toView(shown->mapToPosition(value, series));
  };
  const QRectF area =
      QRectF(toView(shown->plotArea().topLeft()), toView(shown->plotArea().bottomRight()))
          .normalized();

  const std::vector<KeptLook> kept = HideStrokes(*shown);
  // The looks are put back straight after this, so the chart on screen keeps its strokes; the
  // lines and bands below are drawn from kept.
  render(painter);
  RestoreStrokes(kept);

  // In the order of the chart: the bands under the lines.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  for (const KeptLook& k : kept) {
    if (auto* band = qobject_cast<QAreaSeries*>(k.series)) {
      const QList<QPointF> upper =
          band->upperSeries() ? band->upperSeries()->points() : QList<QPointF>();
      const QList<QPointF> lower =
          band->lowerSeries() ? band->lowerSeries()->points() : QList<QPointF>();
      if (upper.isEmpty() || lower.isEmpty()) continue;
      // The bands are rectangles: their edges' first and last points.
      const QRectF box = QRectF(place(upper.front(), band), place(lower.back(), band)).normalized();
      // The box is normalized because values grow upwards and view coordinates downwards. One
      // outside the area intersects to an empty rectangle and fills nothing.
      painter->fillRect(box.intersected(area), k.brush);
    } else if (auto* dots = qobject_cast<QScatterSeries*>(k.series)) {
      painter->setPen(QPen(dots->borderColor()));
      painter->setBrush(dots->color());
      const double radius = dots->markerSize() / 2;
      for (const QPointF& value : dots->points()) {
        const QPointF at = place(value, dots);
        if (area.contains(at)) painter->drawEllipse(at, radius, radius);
      }
    } else if (auto* line = qobject_cast<QLineSeries*>(k.series)) {
      QList<QPointF> points;
      points.reserve(line->count());
      for (const QPointF& value : line->points()) points.append(place(value, line));
      painter->setPen(k.pen);
      painter->setBrush(Qt::NoBrush);
      for (const QPolygonF& run : ClipPolyline(points, area)) painter->drawPolyline(run);
    }
  }
  painter->restore();
}
