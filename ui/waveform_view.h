// The waveforms of one channel of a filtered signal (korvena/signal_view.h):
// the input above the output, on one time axis in seconds and one amplitude
// axis. Each pixel column is drawn from the lowest to the highest sample it
// covers, asked of the engine's levels as it is painted (WaveformColumns),
// so that a signal of any length draws as quickly at every zoom. The wheel
// zooms the time about the pointer, a rectangle drawn with the mouse zooms
// into it, and a double click goes back to the whole signal (ShowWhole).
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "korvena/signal_view.h"

class QPainter;
class QRubberBand;

class WaveformView : public QWidget {
  Q_OBJECT

 public:
  // What the view shows: the frames from..to (to excluded) and the
  // amplitudes low..high.
  struct Range {
    std::int64_t from = 0;
    std::int64_t to = 0;
    double low = -1;
    double high = 1;
    friend bool operator==(const Range&, const Range&) = default;
  };

  explicit WaveformView(QWidget* parent = nullptr);

  // Shows input and output, of the same length, which must outlive their
  // showing; sampled at sampleRate Hz, the axes' numbers in separator. The
  // time shown stays when they are as long as the waves shown before (a
  // channel of the same signal); the amplitudes are their whole range.
  void SetWaves(const korvena::Waveform* input, const korvena::Waveform* output,
                std::int32_t sampleRate, const std::string& separator);
  const korvena::Waveform* Input() const { return input_; }
  const korvena::Waveform* Output() const { return output_; }

  Range Shown() const { return shown_; }
  Range Whole() const { return whole_; }
  // The plot's width in pixels, a column each, and the place of the lane of
  // the input (0) or the output (1) in the view.
  int PlotWidth() const;
  QRect Lane(int lane) const;
  // The columns of wave painted at the range shown.
  std::vector<korvena::Column> Columns(const korvena::Waveform& wave) const;

 public slots:
  // The whole signal and the whole range of its amplitudes.
  void ShowWhole();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // Room left of the lanes for the amplitudes' numbers of the range shown.
  int LeftMargin() const;
  // The frame at x in the view, and the amplitude at y in lane.
  double FrameAt(double x) const;
  double AmplitudeAt(double y, const QRect& lane) const;
  // Shows range, kept within the whole signal and at least a few frames.
  void Show(Range range);
  void PaintLane(QPainter& painter, const QRect& lane, const korvena::Waveform& wave,
                 const QColor& colour, const QString& caption) const;

  const korvena::Waveform* input_ = nullptr;
  const korvena::Waveform* output_ = nullptr;
  std::int32_t sampleRate_ = 0;
  std::string separator_ = ".";
  Range whole_;
  Range shown_;
  QRubberBand* band_;
  QPoint dragFrom_;
  int dragLane_ = -1;  // the lane a rectangle is drawn in; -1 while none is
};
