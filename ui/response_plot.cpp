#include "response_plot.h"

#include <QChart>
#include <QMouseEvent>
#include <QValueAxis>
#include <QWheelEvent>
#include <cmath>
#include <memory>

namespace {

// A notch of the wheel (120 eighths of a degree) shows this fraction of the
// ranges, about the pointer; the other way, their inverse.
constexpr double kWheelZoom = 0.8;
// Ticks on an axis, at most.
constexpr int kTicks = 8;

QValueAxis* Axis(const QChart* chart, Qt::Orientation orientation) {
  const QList<QAbstractAxis*> axes = chart ? chart->axes(orientation) : QList<QAbstractAxis*>();
  return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.front());
}

// A step of 1, 2 or 5 times a power of ten that cuts span into at most
// `ticks` parts.
double TickStep(double span, int ticks) {
  if (!(span > 0) || !std::isfinite(span)) return 1;
  const double raw = span / ticks;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * decade >= raw) return factor * decade;
  }
  return 10 * decade;
}

}  // namespace

PlotView::PlotView(QWidget* parent) : QChartView(parent) {
  setRubberBand(QChartView::RectangleRubberBand);
  setMouseTracking(true);
}

void PlotView::SetPlot(QChart* chart, Readout readout) {
  // The view hands the chart it showed (at first one of its own) back.
  const std::unique_ptr<QChart> shown(this->chart());
  setChart(chart);
  readout_ = std::move(readout);
  // Ticks at round values whatever the zoom.
  for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
    if (QValueAxis* axis = Axis(chart, orientation)) {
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
    centre = std::clamp(centre, axis->min(), axis->max());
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
  emit pointed(QString());
}
