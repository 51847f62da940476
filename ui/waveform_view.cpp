/*
 * Paints two waveforms in lanes one above the other and turns wheel and mouse input into a new
 * range of frames and amplitudes. Painting and gestures share shown_, the range on screen, and
 * whole_, the limits of the signal, both set by SetWaves. A gesture turns pixels into frames and
 * amplitudes with FrameAt and AmplitudeAt and hands a range to Show, which fits it to the signal
 * and asks for a repaint. The left margin depends on the amplitudes shown, so a zoom can move and
 * narrow the lanes; their places are worked out anew at each use.
 */
#include "waveform_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "korvena/number_format.h"
#include "response_plot.h"

namespace {

// The view's least size: room for the axes' numbers and two lanes.
constexpr int kLeastWidth = 480;
constexpr int kLeastHeight = 260;
// Room in pixels above and right of the lanes, between them, and left of
// the numbers.
constexpr int kTopRoom = 4;
constexpr int kRightRoom = 8;
constexpr int kLaneGap = 10;
constexpr int kNumberGap = 6;
// Ticks: about one a this many pixels of time, and at most this many on a
// lane's amplitude.
constexpr int kTimeTickPixels = 90;
constexpr int kAmplitudeTicks = 4;
// A notch of the wheel shows this fraction of the time, about the pointer;
// the other way, its inverse.
constexpr double kWheelZoom = 0.8;
// The fewest frames shown, however far the zoom goes.
constexpr std::int64_t kLeastFrames = 8;
// A rectangle narrower or lower than this many pixels zooms nothing that
// way: it was a click.
constexpr int kLeastDrag = 4;
// Amplitudes shown beyond the waves' own, as a share of their span.
constexpr double kAmplitudeRoom = 0.05;
// The most decimals of an axis's numbers.
constexpr int kMostDecimals = 9;

const QColor kInputColour(120, 120, 120);
const QColor kOutputColour(0, 70, 190);
const QColor kGridColour(225, 225, 225);
const QColor kZeroColour(170, 170, 170);
const QColor kFrameColour(150, 150, 150);

// The decimals the numbers of an axis stepped by step need.
int Decimals(double step) {
  if (!(step > 0) || step >= 1) return 0;
  // The 1e-9 keeps a logarithm just above a whole number from adding a decimal: 0.01 gives 2, and
  // 0.05, with 1.301, gives 2 as well.
  return std::min(kMostDecimals, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

// value in the given decimal separator, its minus the typographic one.
QString Number(double value, int decimals, const std::string& separator) {
  // Adding 0 makes -0 nought.
  QString text = QString::fromStdString(korvena::FormatFixed(value + 0.0, decimals, separator));
  return text.replace(u'-', QChar(0x2212));
}

// The multiples of step from low to high.
std::vector<double> Ticks(double low, double high, double step) {
  std::vector<double> ticks;
  if (!(step > 0) || !(high > low)) return ticks;
  // Each tick is k * step, not a running sum, so rounding errors do not add up and nought is
  // exactly 0, which PaintLane tests for. The slack keeps a tick that lies on high: -0.3 to 1 by
  // 0.5 gives 0, 0.5 and 1.
  for (double k = std::ceil(low / step); k * step <= high + 1e-9 * step; ++k) {
    ticks.push_back(k * step);
  }
  return ticks;
}

// The lowest and highest sample of wave: its coarsest level's one bucket.
void Widen(const korvena::Waveform* wave, double& low, double& high) {
  if (wave == nullptr || wave->levels.empty() || wave->levels.back().low.empty()) return;
  low = std::min(low, static_cast<double>(wave->levels.back().low.front()));
  high = std::max(high, static_cast<double>(wave->levels.back().high.front()));
}

}  // namespace

WaveformView::WaveformView(QWidget* parent)
    : QWidget(parent), band_(new QRubberBand(QRubberBand::Rectangle, this)) {
  setMinimumSize(kLeastWidth, kLeastHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Qt no longer clears the background with this set, so paintEvent must fill the whole view, even
  // without waves.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setToolTip(
      QStringLiteral("Povucite mišem pravougaonik ili okrenite kotačić za uvećanje; dvoklik "
                     "vraća cijeli signal."));
}

void WaveformView::SetWaves(const korvena::Waveform* input, const korvena::Waveform* output,
                            std::int32_t sampleRate, const std::string& separator) {
  const std::int64_t frames = input ? input->frames : 0;
  // Worked out before the members are overwritten: input_ and whole_ still belong to the waves
  // shown before. The first call has none and shows everything.
  const bool sameLength = input_ != nullptr && frames == whole_.to;
  input_ = input;
  output_ = output;
  sampleRate_ = sampleRate;
  separator_ = separator;
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  Widen(input, low, high);
  Widen(output, low, high);
  if (!(high >= low)) low = high = 0;
  // Waves from -1 to 1 get 0.05 * 2 = 0.1 of room and show -1.1 to 1.1. A flat signal has no span,
  // so it gets 1 either way, since painting divides by the span.
  const double room = high > low ? kAmplitudeRoom * (high - low) : 1;
  whole_ = Range{0, frames, low - room, high + room};
  if (sameLength) {
    shown_.low = whole_.low;
    shown_.high = whole_.high;
  } else {
    shown_ = whole_;
  }
  update();
}

void WaveformView::ShowWhole() {
  shown_ = whole_;
  update();
}

int WaveformView::LeftMargin() const {
  const double step = TickStep(shown_.high - shown_.low, kAmplitudeTicks);
  const int decimals = Decimals(step);
  int widest = fontMetrics().horizontalAdvance(QStringLiteral("t [s]"));
  for (const double value : {shown_.low, shown_.high}) {
    widest = std::max(widest, fontMetrics().horizontalAdvance(
                                  Number(std::round(value / step) * step, decimals, separator_)));
  }
  return widest + 2 * kNumberGap;
}

int WaveformView::PlotWidth() const { return std::max(1, width() - LeftMargin() - kRightRoom); }

QRect WaveformView::Lane(int lane) const {
  const int bottomRoom = fontMetrics().lineSpacing() + kNumberGap;
  // The time's numbers take their line off first: with a line spacing of 14, a height of 260
  // leaves (260 - 4 - 20 - 10) / 2 = 113 a lane, the second starting at 127.
  const int height = std::max(1, (this->height() - kTopRoom - bottomRoom - kLaneGap) / 2);
  return QRect(LeftMargin(), kTopRoom + lane * (height + kLaneGap), PlotWidth(), height);
}

std::vector<korvena::Column> WaveformView::Columns(const korvena::Waveform& wave) const {
  return korvena::WaveformColumns(wave, shown_.from, shown_.to, PlotWidth());
}

// With frames 1000 to 2000 over 500 pixels, 100 pixels into the lane is frame 1200. An x outside
// the lane gives a frame outside the range, so callers limit it.
double WaveformView::FrameAt(double x) const {
  return static_cast<double>(shown_.from) +
         (x - LeftMargin()) * static_cast<double>(shown_.to - shown_.from) / PlotWidth();
}

// The inverse of the mapping in PaintLane: the top row is high and the bottom row low, hence
// height - 1 steps. Over 101 rows from -1 to 1, row 25 is 0.5.
double WaveformView::AmplitudeAt(double y, const QRect& lane) const {
  return shown_.high -
         (y - lane.top()) * (shown_.high - shown_.low) / std::max(1, lane.height() - 1);
}

void WaveformView::Show(Range range) {
  const std::int64_t frames = whole_.to;
  const std::int64_t span =
      std::clamp(range.to - range.from, std::min(kLeastFrames, frames), frames);
  const std::int64_t middle = range.from + (range.to - range.from) / 2;
  // Slides the range inside the signal instead of cutting it: of 1000 frames, 998 to 1000 grows to
  // 8 about 999, and its start of 995 is pulled back to 992.
  range.from = std::clamp(middle - span / 2, std::int64_t{0}, frames - span);
  range.to = range.from + span;
  // Amplitudes without a span keep those shown. They are not held to whole_, as the gestures only
  // keep or narrow them.
  if (!(range.high > range.low)) {
    range.low = shown_.low;
    range.high = shown_.high;
  }
  shown_ = range;
  update();
}

void WaveformView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  if (!input_ || !output_) return;
  PaintLane(painter, Lane(0), *input_, kInputColour, QStringLiteral("ulaz"));
  PaintLane(painter, Lane(1), *output_, kOutputColour, QStringLiteral("izlaz"));

  // The time under the lower lane, in seconds.
  const QRect lower = Lane(1);
  const double rate = sampleRate_ > 0 ? sampleRate_ : 1;
  const double from = static_cast<double>(shown_.from) / rate;
  const double to = static_cast<double>(shown_.to) / rate;
  const double step = TickStep(to - from, std::max(2, lower.width() / kTimeTickPixels));
  const int decimals = Decimals(step);
  const int baseline = lower.bottom() + kNumberGap + fontMetrics().ascent();
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(kNumberGap, baseline, QStringLiteral("t [s]"));
  for (const double t : Ticks(from, to, step)) {
    const QString text = Number(t, decimals, separator_);
    const int x =
        lower.left() + static_cast<int>(std::lround((t - from) / (to - from) * lower.width()));
    const int half = fontMetrics().horizontalAdvance(text) / 2;
    const int left = std::clamp(x - half, lower.left() - half, width() - 2 * half - 1);
    painter.drawText(left, baseline, text);
  }
}

void WaveformView::PaintLane(QPainter& painter, const QRect& lane, const korvena::Waveform& wave,
                             const QColor& colour, const QString& caption) const {
  const double low = shown_.low;
  const double high = shown_.high;
  const auto y = [&](double value) {
    const double at = lane.top() + (high - value) / (high - low) * std::max(1, lane.height() - 1);
    // A value out of range lands one pixel outside the lane, where the curve's clip cuts it off,
    // and the conversion to int stays within bounds.
    return static_cast<int>(std::lround(std::clamp<double>(at, lane.top() - 1, lane.bottom() + 1)));
  };
  // The amplitudes' grid and numbers, and nought.
  const double step = TickStep(high - low, kAmplitudeTicks);
  const int decimals = Decimals(step);
  const int half = fontMetrics().ascent() / 2;
  for (const double value : Ticks(low, high, step)) {
    painter.setPen(value == 0 ? kZeroColour : kGridColour);
    painter.drawLine(lane.left(), y(value), lane.right(), y(value));
    painter.setPen(palette().color(QPalette::WindowText));
    const QString text = Number(value, decimals, separator_);
    painter.drawText(lane.left() - kNumberGap - fontMetrics().horizontalAdvance(text),
                     y(value) + half, text);
  }
  // A column from its lowest to its highest sample, reaching the next one's
  // so that the curve stays whole where it moves faster than a pixel.
  painter.save();
  painter.setClipRect(lane);
  painter.setPen(colour);
  const std::vector<korvena::Column> columns = Columns(wave);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    float bottom = columns[c].low;
    float top = columns[c].high;
    // Overlapping columns stay as they are. A column of 0.1 to 0.2 after one of 0.5 to 0.6 is
    // drawn up to 0.5, closing the gap.
    if (c > 0) {
      bottom = std::min(bottom, columns[c - 1].high);
      top = std::max(top, columns[c - 1].low);
    }
    const int x = lane.left() + static_cast<int>(c);
    if (y(top) == y(bottom)) {
      painter.drawPoint(x, y(top));
    } else {
      painter.drawLine(x, y(top), x, y(bottom));
    }
  }
  painter.restore();
  painter.setPen(kFrameColour);
  // QPainter's outline falls one pixel beyond the right and bottom of the rectangle it is given.
  painter.drawRect(lane.adjusted(0, 0, -1, -1));
  // The lane's name in its corner, over the wave.
  const QRect name =
      fontMetrics()
          .boundingRect(caption)
          .translated(lane.left() + kNumberGap, lane.top() + fontMetrics().ascent() + 2)
          .adjusted(-2, 0, 2, 0);
  painter.fillRect(name, palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(lane.left() + kNumberGap, lane.top() + fontMetrics().ascent() + 2, caption);
}

void WaveformView::wheelEvent(QWheelEvent* event) {
  const double notches = event->angleDelta().y() / 120.0;
  const std::int64_t span = shown_.to - shown_.from;
  if (!input_ || notches == 0 || span <= 0) {
    QWidget::wheelEvent(event);
    return;
  }
  const double at = std::clamp(FrameAt(event->position().x()), static_cast<double>(shown_.from),
                               static_cast<double>(shown_.to));
  const double wanted = static_cast<double>(span) * std::pow(kWheelZoom, notches);
  // Limited here already, as Show widens about the middle and would drift off the pointer at the
  // ends of the zoom.
  const double shown = std::clamp(wanted, static_cast<double>(std::min(kLeastFrames, whole_.to)),
                                  static_cast<double>(whole_.to));
  Range range = shown_;
  // The frame under the pointer keeps its place: with 0 to 1000 shown and the pointer at 250, a
  // notch gives 800 frames, from 250 - 250 * 0.8 = 50 to 850.
  range.from = std::llround(at - (at - static_cast<double>(shown_.from)) * shown / span);
  range.to = range.from + std::llround(shown);
  Show(range);
  event->accept();
}

void WaveformView::mousePressEvent(QMouseEvent* event) {
  if (!input_ || event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  const QPoint at = event->position().toPoint();
  dragLane_ = Lane(0).contains(at) ? 0 : Lane(1).contains(at) ? 1 : -1;
  if (dragLane_ < 0) return;
  dragFrom_ = at;
  band_->setGeometry(QRect(at, QSize()));
  band_->show();
}

void WaveformView::mouseMoveEvent(QMouseEvent* event) {
  if (dragLane_ < 0) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  band_->setGeometry(
      QRect(dragFrom_, event->position().toPoint()).normalized().intersected(Lane(dragLane_)));
}

void WaveformView::mouseReleaseEvent(QMouseEvent* event) {
  if (dragLane_ < 0 || event->button() != Qt::LeftButton) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const QRect lane = Lane(dragLane_);
  const QRect drawn = QRect(dragFrom_, event->position().toPoint()).normalized().intersected(lane);
  band_->hide();
  dragLane_ = -1;
  // A narrow rectangle zooms nothing at all, however high, while a low one still zooms the time.
  if (drawn.width() < kLeastDrag) return;
  Range range = shown_;
  range.from = std::llround(FrameAt(drawn.left()));
  // right() is the last pixel inside, and to is excluded, so the end is the next pixel's frame.
  range.to = std::llround(FrameAt(drawn.right() + 1));
  if (drawn.height() >= kLeastDrag) {
    range.high = AmplitudeAt(drawn.top(), lane);
    range.low = AmplitudeAt(drawn.bottom(), lane);
  }
  Show(range);
}

// Qt sends this in place of the second press; as it starts no drag, dragLane_ stays -1 and the
// closing release zooms nothing.
void WaveformView::mouseDoubleClickEvent(QMouseEvent* event) {
  ShowWhole();
  event->accept();
}
