#include "band_diagram.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <utility>

#include "korvena/analysis.h"
#include "korvena/checks.h"

namespace {

// The made-up request of the schematic picture: fs/2 is 1000 Hz, the edges
// spread so that every band and label has room.
korvena::DesignRequest Schematic(korvena::FilterKind kind) {
  korvena::DesignRequest request;
  request.Kind = kind;
  request.Fs = 2000;
  request.Attenuation = 50;
  if (korvena::IsBandKind(kind)) {
    request.F1 = 380;
    request.F2 = 620;
    request.Df = 160;
  } else {
    request.F1 = 400;
    request.F2 = 700;
    request.Df = 200;
  }
  return request;
}

bool Accepted(const korvena::DesignRequest& request) {
  return korvena::ValidateInputs(request.Kind, request.F1, request.F2, request.Df, request.Fs)
      .empty();
}

QColor Fill(BandPart part) {
  switch (part) {
    case BandPart::Pass: return {140, 200, 140};
    case BandPart::Transition: return {235, 205, 120};
    case BandPart::Stop: return {225, 140, 130};
  }
  return Qt::gray;
}

// The picture's rows, from the top, a row of labels the font's height: the
// df labels, the bands (the stop band lower than the pass band) down to the
// axis, the labels under it, the legend and, for a schematic picture, a word
// that says so.
constexpr int kBandsHeight = 26;  // from the pass band's top to the axis
constexpr int kStopHeight = 8;    // the stop band's height
constexpr int kSideMargin = 8;    // room for the labels at 0 and fs/2
constexpr int kSwatch = 9;        // a legend entry's colour square
constexpr int kSwatchSpace = 4;   // between the square and its name

}  // namespace

QString BandPartLabel(BandPart part) {
  switch (part) {
    case BandPart::Pass: return QStringLiteral("propusni opseg");
    case BandPart::Transition: return QStringLiteral("prijelaz (df)");
    case BandPart::Stop: return QStringLiteral("nepropusni opseg");
  }
  return {};
}

BandLayout LayoutBands(const std::optional<korvena::DesignRequest>& request,
                       korvena::FilterKind kind) {
  BandLayout layout;
  korvena::DesignRequest shown = Schematic(kind);
  if (request && request->Kind == kind && Accepted(*request)) {
    shown = *request;
    layout.toScale = true;
  }
  layout.halfHz = shown.Fs / 2.0;
  // The engine's bands; whatever lies between them is a transition.
  double reached = 0;
  for (const korvena::Band& band : korvena::ResponseBands(shown)) {
    if (band.lowHz > reached) layout.spans.push_back({BandPart::Transition, reached, band.lowHz});
    const BandPart part = band.role == korvena::BandRole::Pass ? BandPart::Pass : BandPart::Stop;
    layout.spans.push_back({part, band.lowHz, band.highHz});
    reached = band.highHz;
  }
  if (reached < layout.halfHz) {
    layout.spans.push_back({BandPart::Transition, reached, layout.halfHz});
  }
  layout.marks.push_back({QStringLiteral("0"), 0});
  layout.marks.push_back({QStringLiteral("fs/2"), layout.halfHz});
  layout.marks.push_back({QStringLiteral("f1"), static_cast<double>(shown.F1)});
  if (korvena::IsBandKind(kind)) {
    layout.marks.push_back({QStringLiteral("f2"), static_cast<double>(shown.F2)});
  }
  for (const DiagramSpan& span : layout.spans) {
    if (span.part == BandPart::Transition) {
      layout.marks.push_back({QStringLiteral("df"), (span.lowHz + span.highHz) / 2, true});
    }
  }
  return layout;
}

BandDiagram::BandDiagram(QWidget* parent) : QWidget(parent) {}

void BandDiagram::SetLayout(BandLayout layout) {
  layout_ = std::move(layout);
  setToolTip(layout_.toScale ? QString()
                             : QStringLiteral("Shematski prikaz, nije u razmjeri: polja još "
                                              "nemaju ispravne frekvencije."));
  update();
}

void BandDiagram::paintEvent(QPaintEvent* /*event*/) {
  if (layout_.spans.empty() || layout_.halfHz <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFontMetrics metrics = fontMetrics();
  const int row = metrics.height();
  const double passTop = row + 1;
  const double axis = passTop + kBandsHeight;
  const double stopTop = axis - kStopHeight;
  const double left = kSideMargin;
  const double right = width() - kSideMargin;
  const auto x = [&](double hz) { return left + (right - left) * hz / layout_.halfHz; };

  // The bands: a pass band high, a stop band low, a transition sloping from
  // the one to the other.
  const QColor outline = palette().color(QPalette::WindowText);
  for (std::size_t i = 0; i < layout_.spans.size(); ++i) {
    const DiagramSpan& span = layout_.spans[i];
    const double x0 = x(span.lowHz);
    const double x1 = x(span.highHz);
    QPainterPath shape;
    if (span.part == BandPart::Transition) {
      const bool fromPass =
          i > 0 ? layout_.spans[i - 1].part == BandPart::Pass
                : i + 1 < layout_.spans.size() && layout_.spans[i + 1].part == BandPart::Stop;
      const double top0 = fromPass ? passTop : stopTop;
      const double top1 = fromPass ? stopTop : passTop;
      shape.moveTo(x0, axis);
      shape.lineTo(x0, top0);
      shape.lineTo(x1, top1);
      shape.lineTo(x1, axis);
      shape.closeSubpath();
    } else {
      shape.addRect(
          QRectF(QPointF(x0, span.part == BandPart::Pass ? passTop : stopTop), QPointF(x1, axis)));
    }
    painter.fillPath(shape, Fill(span.part));
    painter.setPen(QPen(outline.lighter(180), 0));
    painter.drawPath(shape);
  }
  painter.setPen(QPen(outline, 1));
  painter.drawLine(QPointF(left, axis), QPointF(right, axis));

  // The labels, under the axis or (df) above the bands, in the order listed:
  // each one left out that would run into one already written.
  std::vector<QRectF> taken;
  for (const DiagramMark& mark : layout_.marks) {
    const double at = x(mark.hz);
    const double wide = metrics.horizontalAdvance(mark.label);
    QRectF box(at - wide / 2, mark.above ? 0 : axis + 2, wide, row);
    box.moveLeft(std::clamp(box.left(), 0.0, width() - wide));
    const auto runsInto = [&](const QRectF& other) {
      return other.adjusted(-2, 0, 2, 0).intersects(box);
    };
    if (std::any_of(taken.begin(), taken.end(), runsInto)) continue;
    if (!mark.above) painter.drawLine(QPointF(at, axis), QPointF(at, axis + 2));
    taken.push_back(box);
    painter.drawText(box, Qt::AlignCenter, mark.label);
  }

  // The legend, right-aligned under the axis labels, one part a row.
  double line = axis + 2 + row;
  for (const BandPart part : {BandPart::Pass, BandPart::Transition, BandPart::Stop}) {
    const QString name = BandPartLabel(part);
    const double wide = metrics.horizontalAdvance(name);
    const double textLeft = width() - wide - 1;
    const QRectF swatch(textLeft - kSwatchSpace - kSwatch, line + (row - kSwatch) / 2.0, kSwatch,
                        kSwatch);
    painter.fillRect(swatch, Fill(part));
    painter.drawText(QRectF(textLeft, line, wide + 1, row), Qt::AlignLeft | Qt::AlignVCenter, name);
    line += row;
  }
  if (!layout_.toScale) {
    painter.drawText(QRectF(0, line, width(), row), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("(shematski)"));
  }
}
