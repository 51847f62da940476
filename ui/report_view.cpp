#include "report_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>
#include <utility>

#include "korvena/checks.h"
#include "korvena/design.h"
#include "korvena/shortest_design.h"
#include "long_task.h"
#include "report_rows.h"

namespace {

// Space between the frame and the text, as a plain text box leaves it.
constexpr int kMargin = 4;

// The longest report the window's fields allow, in rows: the scroll bar's int
// range has a value for each of them.
//
// N = Trunc(D * Fs / Df + 1), made odd, is at most D * Fs / Df + 2 for the
// widest transition factor D at the highest Fs over the narrowest Df; one more
// row covers the rounding of the product: 571000003 for Kaiser's 5.71 at
// 100 MHz over 1 Hz, whose N is 571000001. A design that "Postigni traženo
// slabljenje" puts in the report's place is shorter still.
constexpr double kMaxTransitionFactor =
    std::ranges::max(korvena::kWindows, {}, &korvena::WindowInfo::transitionFactor)
        .transitionFactor;
constexpr std::int64_t kMaxCoefficientRows =
    static_cast<std::int64_t>(kMaxTransitionFactor * korvena::kMaxFrequencyHz /
                              korvena::kMinFrequencyHz) +
    3;
// The head has at most 15 lines (a band kind's), none longer than 64
// characters (the longest, a band-stop filter's kind, has 40); wrapped in the
// narrowest box a line takes at most a row a character.
constexpr std::int64_t kMaxHeadRows = 15 * 64;
static_assert(korvena::kMaxSearchedCount <= kMaxCoefficientRows);
static_assert(kMaxCoefficientRows + kMaxHeadRows <= std::numeric_limits<int>::max());

// Collects lines into UTF-8 text, each followed by CR LF. Every kLinesAStep
// lines it tells progress how many of `lines` it holds, and stops when asked.
class Utf8Sink final : public korvena::ReportSink {
 public:
  Utf8Sink(QByteArray& out, std::int64_t lines, korvena::ProgressPart progress)
      : out_(out), lines_(lines), progress_(progress) {}
  bool Line(std::string_view text) override {
    out_.append(text.data(), static_cast<qsizetype>(text.size())).append("\r\n");
    if (++written_ % kLinesAStep != 0) return true;
    progress_.Set(static_cast<double>(written_) / static_cast<double>(lines_));
    return !progress_.StopRequested();
  }

 private:
  static constexpr std::int64_t kLinesAStep = 1 << 16;
  QByteArray& out_;
  std::int64_t lines_;
  korvena::ProgressPart progress_;
  std::int64_t written_ = 0;
};

// The most bytes a line of the report takes in UTF-8 with its CR LF: the
// longest of its head, or a coefficient line with a value below 10 in
// magnitude (every value of the window method is at most 1).
qsizetype LineBytesBound(const korvena::ReportLines& lines) {
  qsizetype longest = 0;
  for (std::int64_t i = 0; i < lines.HeadCount(); ++i) {
    longest = std::max(longest, static_cast<qsizetype>(lines.Line(i).size()));
  }
  const std::string last = lines.Line(lines.Count() - 1);
  // "  h[" k "] = " with the widest k, the value and its separator.
  return std::max(longest, static_cast<qsizetype>(last.size()) + 4) + 2;
}

}  // namespace

ReportView::ReportView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  verticalScrollBar()->setSingleStep(1);
  Layout();
}

void ReportView::SetReport(korvena::ReportLines lines) {
  lines_ = std::move(lines);
  anchor_ = cursor_ = {};
  userSelected_ = false;
  topRow_ = 0;
  Layout();
  SetTopRow(0);
  viewport()->update();
}

QString ReportView::LineText(std::int64_t line) const {
  const std::string text = lines_.Line(line);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int ReportView::LineLength(std::int64_t line) const {
  return static_cast<int>(LineText(line).size());
}

ReportView::Position ReportView::End() const {
  if (LineCount() == 0) return {};
  return {LineCount() - 1, LineLength(LineCount() - 1)};
}

ReportView::Position ReportView::Clamp(Position position) const {
  if (LineCount() == 0) return {};
  if (position.line < 0) return {};
  if (position.line >= LineCount()) return End();
  position.column = std::clamp(position.column, 0, LineLength(position.line));
  return position;
}

void ReportView::Select(Position anchor, Position cursor) {
  anchor_ = Clamp(anchor);
  cursor_ = Clamp(cursor);
  userSelected_ = false;
  EnsureVisible(cursor_);
  viewport()->update();
}

void ReportView::SelectAll() {
  anchor_ = {};
  cursor_ = End();
  userSelected_ = false;
  viewport()->update();
  OfferSelection();
}

void ReportView::UserSelectsAll() {
  SelectAll();
  userSelected_ = true;
}

void ReportView::CopyAsAsked() {
  // A selection made by the program (the start of the report, kept to show
  // its top) is no choice of the user's: the whole report is copied then, as
  // "Copy to Clipboard" copies it.
  Copy(!(userSelected_ && HasSelection()));
}

void ReportView::OfferSelection() {
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard->supportsSelection() || !HasSelection()) return;
  if (SelectedLineCount() > kMaxLazyCopiedLines) return;
  clipboard->setMimeData(
      new ReportMimeData(lines_, std::min(anchor_, cursor_), std::max(anchor_, cursor_), false),
      QClipboard::Selection);
}

std::int64_t ReportView::SelectedLineCount() const {
  if (!HasSelection()) return 0;
  return std::max(anchor_, cursor_).line - std::min(anchor_, cursor_).line + 1;
}

QString ReportView::SelectedText() const {
  if (!HasSelection() || SelectedLineCount() > kMaxCopiedLines) return {};
  return QString::fromUtf8(ReportMimeData::MakeText(lines_, std::min(anchor_, cursor_),
                                                    std::max(anchor_, cursor_), false));
}

void ReportView::Copy(bool wholeReport) {
  Position from = std::min(anchor_, cursor_);
  Position to = std::max(anchor_, cursor_);
  std::int64_t lines = SelectedLineCount();
  if (wholeReport) {
    from = {};
    to = End();
    lines = LineCount();
  }
  if (lines == 0) return;
  if (lines > kMaxCopiedLines) {
    emit copyRefused(lines);
    return;
  }
  if (lines <= kMaxLazyCopiedLines) {
    QApplication::clipboard()->setMimeData(new ReportMimeData(lines_, from, to, wholeReport));
    return;
  }
  QByteArray text;
  const bool made =
      RunLongTask(this, QStringLiteral("Kopiranje izvještaja (%1 redova)…").arg(lines),
                  [&](korvena::Progress& progress) {
                    text = ReportMimeData::MakeText(lines_, from, to, wholeReport,
                                                    korvena::ProgressPart(&progress));
                  });
  if (made) QApplication::clipboard()->setMimeData(new ReportMimeData(std::move(text)));
}

int ReportView::PageRows() const {
  return std::max(1, (viewport()->height() - kMargin) / fontMetrics().lineSpacing());
}

std::int64_t ReportView::RowCount() const {
  return headRows_.back() + (LineCount() - lines_.HeadCount());
}

std::int64_t ReportView::TopRow() const { return topRow_; }

std::int64_t ReportView::TopLine() const { return LineCount() == 0 ? 0 : RowAt(topRow_).line; }

void ReportView::Layout() {
  const QFontMetricsF metrics(font(), viewport());
  const qreal width = viewport()->width() - 2 * kMargin;
  headRows_.assign(1, 0);
  headBreaks_.clear();
  for (std::int64_t i = 0; i < lines_.HeadCount(); ++i) {
    headBreaks_.push_back(WrapStarts(LineText(i), metrics, width));
    headRows_.push_back(headRows_.back() + static_cast<std::int64_t>(headBreaks_.back().size()));
  }
  // A value of the scroll bar is a row: the first one in view.
  const std::int64_t lastTop = std::max<std::int64_t>(0, RowCount() - PageRows());
  Q_ASSERT(lastTop <= std::numeric_limits<int>::max());
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, static_cast<int>(lastTop));
  bar->setPageStep(PageRows());
  SetTopRow(topRow_);
}

void ReportView::SetTopRow(std::int64_t row) {
  const std::int64_t lastTop = std::max<std::int64_t>(0, RowCount() - PageRows());
  topRow_ = std::clamp<std::int64_t>(row, 0, lastTop);
  verticalScrollBar()->setValue(static_cast<int>(topRow_));
  viewport()->update();
}

void ReportView::scrollContentsBy(int, int) {
  topRow_ = verticalScrollBar()->value();
  viewport()->update();
}

ReportView::Row ReportView::RowAt(std::int64_t row) const {
  const std::int64_t headRows = headRows_.back();
  if (row < headRows) {
    const auto next = std::upper_bound(headRows_.begin(), headRows_.end(), row);
    const auto line = static_cast<std::size_t>(next - headRows_.begin() - 1);
    const std::vector<int>& starts = headBreaks_[line];
    const auto part = static_cast<std::size_t>(row - headRows_[line]);
    const int start = starts[part];
    const int end =
        part + 1 < starts.size() ? starts[part + 1] : LineLength(static_cast<std::int64_t>(line));
    return {static_cast<std::int64_t>(line), start, end - start};
  }
  const std::int64_t line = lines_.HeadCount() + (row - headRows);
  return {line, 0, LineLength(line)};
}

std::int64_t ReportView::RowOf(Position position) const {
  if (position.line >= lines_.HeadCount()) {
    return headRows_.back() + (position.line - lines_.HeadCount());
  }
  const std::vector<int>& starts = headBreaks_[static_cast<std::size_t>(position.line)];
  const auto part =
      std::upper_bound(starts.begin(), starts.end(), position.column) - starts.begin();
  return headRows_[static_cast<std::size_t>(position.line)] + std::max<std::int64_t>(part - 1, 0);
}

ReportView::Position ReportView::PositionAt(QPoint point) const {
  if (LineCount() == 0) return {};
  const int rowHeight = fontMetrics().lineSpacing();
  const int offset = point.y() < kMargin ? -1 : (point.y() - kMargin) / rowHeight;
  const std::int64_t row = std::clamp<std::int64_t>(topRow_ + offset, 0, RowCount() - 1);
  const Row at = RowAt(row);
  const RowLayout layout(LineText(at.line).mid(at.start, at.length), font(), viewport());
  const int column = layout.ColumnAt(point.x() - kMargin);
  return {at.line, at.start + std::clamp(column, 0, at.length)};
}

void ReportView::EnsureVisible(Position position) {
  const std::int64_t row = RowOf(position);
  if (row < topRow_) {
    SetTopRow(row);
  } else if (row >= topRow_ + PageRows()) {
    SetTopRow(row - PageRows() + 1);
  }
}

void ReportView::MoveCursor(Position to, bool extend) {
  cursor_ = Clamp(to);
  if (!extend) anchor_ = cursor_;
  userSelected_ = true;
  EnsureVisible(cursor_);
  viewport()->update();
  // A selection extended by the mouse is offered when the button is let go.
  if (extend && !selecting_) OfferSelection();
}

void ReportView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Layout();
}

void ReportView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  if (LineCount() == 0) return;
  const QFontMetrics metrics = fontMetrics();
  const int rowHeight = metrics.lineSpacing();
  // A line end inside the selection shows as one more selected column, as
  // wide as a space.
  const qreal lineEndWidth = QFontMetricsF(font(), viewport()).horizontalAdvance(u' ');
  // The selection shows only while the view has the focus.
  const bool selection = hasFocus() && HasSelection();
  const Position from = std::min(anchor_, cursor_);
  const Position to = std::max(anchor_, cursor_);
  const QColor text = palette().color(QPalette::Text);
  const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
  const QColor highlighted = palette().color(QPalette::Active, QPalette::HighlightedText);

  std::int64_t shownLine = -1;
  QString lineText;
  for (int i = 0; i <= PageRows(); ++i) {
    const std::int64_t row = topRow_ + i;
    if (row >= RowCount()) break;
    const Row at = RowAt(row);
    if (at.line != shownLine) {
      shownLine = at.line;
      lineText = LineText(at.line);
    }
    const QString part = lineText.mid(at.start, at.length);
    const int top = kMargin + i * rowHeight;
    const int baseline = top + metrics.ascent();
    painter.setPen(text);
    painter.drawText(kMargin, baseline, part);

    const bool lastPart = at.start + at.length == lineText.size();
    const bool marks = selection && from.line <= at.line && at.line <= to.line;
    const bool caret = hasFocus() && at.line == cursor_.line && at.start <= cursor_.column &&
                       (cursor_.column < at.start + at.length || lastPart);
    if (!marks && !caret) continue;
    // Where column c of the line starts on this row, as part is painted.
    const RowLayout layout(part, font(), viewport());
    const auto columnX = [&](int column) {
      const int k = column - at.start;
      return kMargin + qRound(k <= at.length ? layout.X(k) : layout.X(at.length) + lineEndWidth);
    };
    if (marks) {
      const int begin = std::max(at.line == from.line ? from.column : 0, at.start);
      const int end =
          std::min(at.line == to.line ? to.column : static_cast<int>(lineText.size()) + 1,
                   at.start + at.length + (lastPart ? 1 : 0));
      if (begin < end) {
        const QRect marked(QPoint(columnX(begin), top),
                           QPoint(columnX(end) - 1, top + rowHeight - 1));
        painter.fillRect(marked, highlight);
        // The row once more in the selection's colours, where it is selected.
        painter.save();
        painter.setClipRect(marked);
        painter.setPen(highlighted);
        painter.drawText(kMargin, baseline, part);
        painter.restore();
      }
    }
    if (caret) {
      const int x = columnX(cursor_.column);
      painter.setPen(text);
      painter.drawLine(x, top, x, top + rowHeight - 1);
    }
  }
}

void ReportView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopyAsAsked();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    UserSelectsAll();
    return;
  }
  const bool extend = event->modifiers() & Qt::ShiftModifier;
  const bool control = event->modifiers() & Qt::ControlModifier;
  const std::int64_t last = LineCount() - 1;
  Position to = cursor_;
  switch (event->key()) {
    case Qt::Key_Left:
      if (to.column > 0) {
        --to.column;
      } else if (to.line > 0) {
        to = {to.line - 1, LineLength(to.line - 1)};
      }
      break;
    case Qt::Key_Right:
      if (to.column < LineLength(to.line)) {
        ++to.column;
      } else if (to.line < last) {
        to = {to.line + 1, 0};
      }
      break;
    case Qt::Key_Up: to = to.line > 0 ? Position{to.line - 1, to.column} : Position{}; break;
    case Qt::Key_Down: to = to.line < last ? Position{to.line + 1, to.column} : End(); break;
    case Qt::Key_PageUp: to.line -= PageRows(); break;
    case Qt::Key_PageDown: to.line = std::min(last, to.line + PageRows()); break;
    case Qt::Key_Home: to = control ? Position{} : Position{to.line, 0}; break;
    case Qt::Key_End: to = control ? End() : Position{to.line, LineLength(to.line)}; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  MoveCursor(to, extend);
}

void ReportView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  MoveCursor(PositionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
  selecting_ = true;
}

void ReportView::mouseMoveEvent(QMouseEvent* event) {
  if (!selecting_ || !(event->buttons() & Qt::LeftButton)) return;
  const QPoint point = event->position().toPoint();
  // Dragging past the top or the bottom scrolls a row at a time.
  if (point.y() < 0) SetTopRow(topRow_ - 1);
  if (point.y() > viewport()->height()) SetTopRow(topRow_ + 1);
  cursor_ = PositionAt(point);
  userSelected_ = true;
  viewport()->update();
}

void ReportView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The word under the pointer: a number, a label.
  const Position at = PositionAt(event->position().toPoint());
  const QString text = LineText(at.line);
  int begin = at.column;
  int end = at.column;
  while (begin > 0 && text.at(begin - 1) != u' ') --begin;
  while (end < text.size() && text.at(end) != u' ') ++end;
  anchor_ = {at.line, begin};
  cursor_ = {at.line, end};
  userSelected_ = true;
  selecting_ = false;
  viewport()->update();
  OfferSelection();
}

void ReportView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !selecting_) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  selecting_ = false;
  OfferSelection();
}

QMenu* ReportView::createStandardContextMenu() {
  auto* menu = new QMenu(this);
  const auto shortcut = [](QKeySequence::StandardKey key) {
    return u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
  };
  QAction* copy = menu->addAction(
      QCoreApplication::translate("QWidgetTextControl", "&Copy") + shortcut(QKeySequence::Copy),
      this, [this] { CopyAsAsked(); });
  copy->setEnabled(LineCount() > 0);
  menu->addSeparator();
  menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Select All") +
                      shortcut(QKeySequence::SelectAll),
                  this, [this] { UserSelectsAll(); });
  return menu;
}

void ReportView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void ReportView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void ReportView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

void ReportView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // Rows and their wrapping go by the font.
  if (event->type() == QEvent::FontChange) Layout();
}

ReportMimeData::ReportMimeData(korvena::ReportLines lines, ReportView::Position from,
                               ReportView::Position to, bool endLast)
    : lines_(std::move(lines)), from_(from), to_(to), endLast_(endLast) {}

ReportMimeData::ReportMimeData(QByteArray text) : text_(std::move(text)) {}

QStringList ReportMimeData::formats() const { return {QStringLiteral("text/plain")}; }

bool ReportMimeData::hasFormat(const QString& mimeType) const { return mimeType == u"text/plain"; }

QByteArray ReportMimeData::Utf8() const {
  if (!text_) text_ = MakeText(lines_, from_, to_, endLast_);
  return *text_;
}

QByteArray ReportMimeData::MakeText(const korvena::ReportLines& lines, ReportView::Position from,
                                    ReportView::Position to, bool endLast,
                                    korvena::ProgressPart progress) {
  QByteArray out;
  if (lines.Count() == 0) return out;
  const std::int64_t count = to.line - from.line + 1;
  out.reserve(static_cast<qsizetype>(count) * LineBytesBound(lines));
  // Only the first and the last line can be cut: their columns are UTF-16.
  const auto part = [&](std::int64_t line, int begin, int end) {
    const std::string text = lines.Line(line);
    out.append(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                   .mid(begin, end < 0 ? -1 : end - begin)
                   .toUtf8());
  };
  if (from.line == to.line) {
    part(from.line, from.column, to.column);
  } else {
    part(from.line, from.column, -1);
    out.append("\r\n");
    Utf8Sink sink(out, count, progress);
    if (!lines.Write(from.line + 1, to.line, sink)) return {};
    part(to.line, 0, to.column);
  }
  if (endLast) out.append("\r\n");
  progress.Set(1);
  return out;
}

QVariant ReportMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
  if (mimeType != u"text/plain") return {};
  const QByteArray text = Utf8();
  if (type.id() == QMetaType::QString) return QString::fromUtf8(text);
  return text;
}
