// The report view on its own, at the size and in the font of the report box.
// Runs with LC_ALL=C.UTF-8.
#include "report_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "korvena/report.h"
#include "line_collector.h"

namespace {

using Position = ReportView::Position;

constexpr korvena::DesignRequest kLowPass{korvena::FilterKind::LowPass, 8000, 1500, 2500, 500, 50};
constexpr korvena::DesignRequest kBandStop{
    korvena::FilterKind::BandStop, 8000, 1500, 2500, 500, 80};
// Kaiser at Fs 100 MHz and Df 1 Hz: N 571000001, the most the fields allow.
constexpr korvena::DesignRequest kLongest{korvena::FilterKind::LowPass, 100000000, 1500, 0, 1, 80};

korvena::ReportLines Lines(const korvena::DesignRequest& request) {
  return {request, *korvena::PlanDesign(request), ","};
}

// The lines WriteReport writes.
std::vector<QString> Written(const korvena::DesignRequest& request) {
  korvena::LineCollector sink;
  korvena::WriteReport(request, *korvena::PlanDesign(request), ",", sink);
  std::vector<QString> lines;
  for (const std::string& line : sink.lines) lines.push_back(QString::fromStdString(line));
  return lines;
}

// A view as the report box has it, or narrower, shown and focused.
class Shown {
 public:
  explicit Shown(const korvena::DesignRequest& request, int width = 257) {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPixelSize(11);
    view.setFont(font);
    view.resize(width, 129);
    view.SetReport(Lines(request));
    view.show();
    view.activateWindow();
  }
  bool Ready() {
    if (!QTest::qWaitForWindowActive(&view)) return false;
    view.setFocus();
    return view.hasFocus();
  }
  ReportView view;
};

Position EndOf(const ReportView& view, std::int64_t line) {
  return {line, static_cast<int>(view.LineText(line).size())};
}

}  // namespace

Q_DECLARE_METATYPE(Position)

class ReportViewTest : public QObject {
  Q_OBJECT

 private slots:
  void linesAreTheReportsLines();
  void copyIsTheSelectedText_data();
  void copyIsTheSelectedText();
  void wholeReportCopy();
  void keyboard_data();
  void keyboard();
  void mouse();
  void longestReportScrollsToItsEnd();
  void longestWrappedHeadScrollsToItsEnd();
  void longHeadLinesWrap();
  void columnsFollowThePaintedText_data();
  void columnsFollowThePaintedText();
  void fixedPitchFont_data();
  void fixedPitchFont();
  void contextMenu();
};

void ReportViewTest::linesAreTheReportsLines() {
  const korvena::DesignRequest single{korvena::FilterKind::HighPass, 8000, 60000, 0, 50000, 20};
  for (const korvena::DesignRequest& request : {kLowPass, kBandStop, single}) {
    ReportView view;
    view.SetReport(Lines(request));
    const std::vector<QString> written = Written(request);
    QCOMPARE(view.LineCount(), static_cast<std::int64_t>(written.size()));
    for (std::size_t i = 0; i < written.size(); ++i) {
      QCOMPARE(view.LineText(static_cast<std::int64_t>(i)), written[i]);
    }
  }
}

// A part of the report: the selected columns of its first and last line and
// the lines between, CR LF where a line ends; the clipboard gets the same.
void ReportViewTest::copyIsTheSelectedText_data() {
  QTest::addColumn<Position>("anchor");
  QTest::addColumn<Position>("cursor");
  QTest::addColumn<QString>("text");
  QTest::newRow("within a line") << Position{40, 10} << Position{40, 19}
                                 << QStringLiteral("+0,437500");
  QTest::newRow("backwards, over lines")
      << Position{41, 7} << Position{39, 2}
      << QStringLiteral("h[25] = +0,311186\r\n  h[26] = +0,437500\r\n  h[27]");
  QTest::newRow("a whole line and its end")
      << Position{11, 0} << Position{12, 0} << QStringLiteral("  Broj koeficijenata: 53\r\n");
  QTest::newRow("head letters") << Position{3, 7} << Position{3, 11} << QStringLiteral("čno ");
  QTest::newRow("nothing") << Position{5, 3} << Position{5, 3} << QString();
}

void ReportViewTest::copyIsTheSelectedText() {
  QFETCH(Position, anchor);
  QFETCH(Position, cursor);
  QFETCH(QString, text);
  ReportView view;
  view.SetReport(Lines(kLowPass));
  view.Select(anchor, cursor);
  QCOMPARE(view.SelectedText(), text);
  QApplication::clipboard()->setText(QStringLiteral("before"));
  view.Copy();
  QCOMPARE(QApplication::clipboard()->text(), text.isEmpty() ? QStringLiteral("before") : text);
}

// Ctrl+A and Ctrl+C copy every line, CR LF between them; the button's copy
// ends the last line too.
void ReportViewTest::wholeReportCopy() {
  Shown shown(kBandStop);
  QVERIFY(shown.Ready());
  QStringList lines;
  for (const QString& line : Written(kBandStop)) lines << line;
  const QString joined = lines.join(QStringLiteral("\r\n"));
  QTest::keyClick(&shown.view, Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(shown.view.SelectedLineCount(), shown.view.LineCount());
  QTest::keyClick(&shown.view, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), joined);
  shown.view.Copy(true);
  QCOMPARE(QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")),
           (joined + QStringLiteral("\r\n")).toUtf8());
}

void ReportViewTest::keyboard_data() {
  const int control = Qt::ControlModifier;
  QTest::addColumn<Position>("start");
  QTest::addColumn<QList<int>>("keys");  // key | modifiers
  QTest::addColumn<Position>("anchor");
  QTest::addColumn<Position>("cursor");
  const int shift = Qt::ShiftModifier;
  const Position start{40, 3};
  QTest::newRow("right, left") << start << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}
                               << Position{40, 4} << Position{40, 4};
  QTest::newRow("shift right selects")
      << start << QList<int>{shift | Qt::Key_Right, shift | Qt::Key_Right} << start
      << Position{40, 5};
  QTest::newRow("left from a line start goes up")
      << Position{41, 0} << QList<int>{Qt::Key_Left} << Position{40, 19} << Position{40, 19};
  QTest::newRow("right at a line end goes down")
      << Position{40, 19} << QList<int>{Qt::Key_Right} << Position{41, 0} << Position{41, 0};
  QTest::newRow("shift down, up") << start
                                  << QList<int>{shift | Qt::Key_Down, shift | Qt::Key_Down,
                                                shift | Qt::Key_Up}
                                  << start << Position{41, 3};
  QTest::newRow("home, shift end") << start << QList<int>{Qt::Key_Home, shift | Qt::Key_End}
                                   << Position{40, 0} << Position{40, 19};
  QTest::newRow("ctrl home") << start << QList<int>{control | Qt::Key_Home} << Position{0, 0}
                             << Position{0, 0};
  QTest::newRow("ctrl shift end") << start << QList<int>{control | shift | Qt::Key_End} << start
                                  << Position{66, 19};
  QTest::newRow("page down, page up")
      << Position{20, 2} << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp}
      << Position{20 + 10, 2} << Position{20 + 10, 2};
  QTest::newRow("ctrl a") << start << QList<int>{control | Qt::Key_A} << Position{0, 0}
                          << Position{66, 19};
}

void ReportViewTest::keyboard() {
  const int control = Qt::ControlModifier;
  QFETCH(Position, start);
  QFETCH(QList<int>, keys);
  QFETCH(Position, anchor);
  QFETCH(Position, cursor);
  Shown shown(kLowPass);
  QVERIFY(shown.Ready());
  // Page keys move by the rows in view: ten at this size and font.
  QCOMPARE(shown.view.PageRows(), 10);
  shown.view.Select(start, start);
  for (const int key : keys) {
    QTest::keyClick(&shown.view, Qt::Key(key & ~Qt::KeyboardModifierMask),
                    Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
  }
  QCOMPARE(shown.view.Anchor(), anchor);
  QCOMPARE(shown.view.Cursor(), cursor);
  // The cursor is in view, where it moved (selecting all moves nothing).
  if (keys.size() == 1 && keys.front() == (control | Qt::Key_A)) return;
  QVERIFY(shown.view.TopLine() <= shown.view.Cursor().line);
  QVERIFY(shown.view.Cursor().line < shown.view.TopLine() + shown.view.PageRows() + 1);
}

// Dragging selects from the press to the release; a double click takes the
// word under the pointer.
void ReportViewTest::mouse() {
  Shown shown(kLowPass);
  QVERIFY(shown.Ready());
  QWidget* viewport = shown.view.viewport();
  const int row = QFontMetrics(shown.view.font()).lineSpacing();
  // Every character of the fixed-pitch font advances as far as a digit, in
  // fractions of a pixel.
  const qreal column = QFontMetricsF(shown.view.font()).horizontalAdvance(u'0');
  // Row r, column c: 4 px of margin, then the character cells.
  const auto at = [&](int r, int c) {
    return QPoint(qRound(4 + c * column + 1), 4 + r * row + row / 2);
  };
  QTest::mousePress(viewport, Qt::LeftButton, {}, at(0, 2));
  QTest::mouseMove(viewport, at(2, 6));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(2, 6));
  QCOMPARE(shown.view.Anchor(), (Position{0, 2}));
  QCOMPARE(shown.view.Cursor(), (Position{2, 6}));
  QCOMPARE(shown.view.SelectedText(), QStringLiteral("ecifikacije\r\n=============\r\n  Tip "));

  shown.view.Select({40, 0}, {40, 0});  // brings h[26] into view
  const int shownRow = static_cast<int>(40 - shown.view.TopLine());
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at(shownRow, 12));
  QCOMPARE(shown.view.SelectedText(), QStringLiteral("+0,437500"));
}

// Every row of the longest report has a value of the scroll bar: its last
// line is a drag, a Ctrl+End or a page away.
void ReportViewTest::longestReportScrollsToItsEnd() {
  Shown shown(kLongest);
  QVERIFY(shown.Ready());
  ReportView& view = shown.view;
  QCOMPARE(view.LineCount(), 14 + 571000001);
  QScrollBar* bar = view.verticalScrollBar();
  QCOMPARE(bar->maximum(), view.LineCount() - view.PageRows());
  bar->setValue(bar->maximum());
  QCOMPARE(view.TopLine() + view.PageRows(), view.LineCount());
  bar->setValue(bar->maximum() / 2);
  QVERIFY(qAbs(view.TopLine() - view.LineCount() / 2) < 10);
  bar->setValue(0);
  QCOMPARE(view.TopLine(), 0);

  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(view.Cursor(), EndOf(view, 14 + 571000000));
  QCOMPARE(bar->value(), bar->maximum());
  QCOMPARE(view.LineText(view.Cursor().line), QStringLiteral("  h[571000000] = +0,000000"));
  QTest::keyClick(&view, Qt::Key_PageUp);
  QCOMPARE(view.Cursor().line, 14 + 571000000 - view.PageRows());
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  QCOMPARE(bar->value(), 0);
}

// The longest report of a band kind in a box so narrow that every head line
// wraps into rows: the scroll bar has a value for each row, and the last line
// is at the bottom at the last value.
void ReportViewTest::longestWrappedHeadScrollsToItsEnd() {
  const korvena::DesignRequest bandStop{
      korvena::FilterKind::BandStop, 100000000, 1500, 2500, 1, 80};
  Shown shown(bandStop, 80);
  QVERIFY(shown.Ready());
  ReportView& view = shown.view;
  QCOMPARE(view.LineCount(), 15 + 571000001);
  QScrollBar* bar = view.verticalScrollBar();
  // The head's rows beyond one a line.
  QVERIFY(bar->maximum() - (view.LineCount() - view.PageRows()) > 15);
  bar->setValue(bar->maximum());
  QCOMPARE(view.TopLine() + view.PageRows(), view.LineCount());
  bar->setValue(bar->maximum() - 1);
  QCOMPARE(view.TopLine() + view.PageRows(), view.LineCount() - 1);
  bar->setValue(0);
  QCOMPARE(view.TopLine(), 0);

  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  QCOMPARE(view.Cursor(), EndOf(view, view.LineCount() - 1));
  QCOMPARE(bar->value(), bar->maximum());
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  QCOMPARE(bar->value(), 0);
}

// A head line longer than the box takes two rows on screen and stays one line
// of the report.
void ReportViewTest::longHeadLinesWrap() {
  {
    Shown lowPass(kLowPass);
    QVERIFY(lowPass.Ready());
    // Rows in all less rows in view: every line once.
    QCOMPARE(lowPass.view.verticalScrollBar()->maximum(), 14 + 53 - lowPass.view.PageRows());
  }
  Shown bandStop(kBandStop);
  QVERIFY(bandStop.Ready());
  QCOMPARE(bandStop.view.LineText(2), QStringLiteral("  Tip filtera: Filter nepropusnik opsega"));
  // The long one twice.
  QCOMPARE(bandStop.view.verticalScrollBar()->maximum(), 15 + 93 + 1 - bandStop.view.PageRows());
  bandStop.view.Select({2, 0}, {2, 40});
  QCOMPARE(bandStop.view.SelectedText(),
           QStringLiteral("  Tip filtera: Filter nepropusnik opsega"));
}

// In any font, a proportional one too, the view wraps, hit-tests, selects
// and places the caret where it paints the text: a row holds what of its line
// fits in the box, and column c of a row starts at the advance of the row's
// text before c (to within a pixel, as a kerning pair may straddle c).
void ReportViewTest::columnsFollowThePaintedText_data() {
  QTest::addColumn<QString>("family");
  QTest::newRow("fixed pitch") << "Liberation Mono";
  QTest::newRow("proportional sans") << "Liberation Sans";
  QTest::newRow("proportional serif") << "Liberation Serif";
}

void ReportViewTest::columnsFollowThePaintedText() {
  QFETCH(QString, family);
  QFont font(family);
  font.setPixelSize(11);
  QCOMPARE(QFontInfo(font).family(), family);  // fonts-liberation
  Shown shown(kBandStop, 150);
  shown.view.setFont(font);
  QVERIFY(shown.Ready());
  ReportView& view = shown.view;
  QWidget* viewport = view.viewport();
  const QFontMetricsF metrics(font);
  const int rowHeight = QFontMetrics(font).lineSpacing();
  const qreal width = viewport->width() - 2 * 4;
  const auto middleOf = [&](int row) { return 4 + row * rowHeight + rowHeight / 2; };
  const auto clickAt = [&](QPoint point) {
    QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
    return view.Cursor();
  };

  // The rows of a head line longer than the box, each found by a click left
  // of its text (its first column) and one right of it (its last).
  const std::int64_t line = 2;
  const QString text = view.LineText(line);
  QCOMPARE(text, QStringLiteral("  Tip filtera: Filter nepropusnik opsega"));
  struct Span {
    int row, begin, end;
  };
  std::vector<Span> rows;
  for (int row = 0; row < view.PageRows(); ++row) {
    const Position left = clickAt({0, middleOf(row)});
    if (left.line != line) continue;
    rows.push_back({row, left.column, clickAt({viewport->width() - 1, middleOf(row)}).column});
  }
  QVERIFY(rows.size() >= 2);
  QCOMPARE(rows.front().begin, 0);
  QCOMPARE(rows.back().end, text.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Span& span = rows[i];
    QVERIFY(metrics.horizontalAdvance(text.mid(span.begin, span.end - span.begin)) <= width);
    if (i + 1 == rows.size()) break;
    QCOMPARE(rows[i + 1].row, span.row + 1);
    QCOMPARE(rows[i + 1].begin, span.end);
    // The row ends where the next word and the space after it would not fit.
    const int space = static_cast<int>(text.indexOf(u' ', span.end));
    const int next = space < 0 ? static_cast<int>(text.size()) : space + 1;
    QVERIFY(metrics.horizontalAdvance(text.mid(span.begin, next - span.begin)) > width);
  }

  const QColor highlight = view.palette().color(QPalette::Active, QPalette::Highlight);
  const QColor caret = view.palette().color(QPalette::Text);
  for (const Span& span : rows) {
    const QString painted = text.mid(span.begin, span.end - span.begin);
    const auto xOf = [&](int column) {
      return 4 + metrics.horizontalAdvance(painted.left(column - span.begin));
    };
    const int from = span.begin + (span.end - span.begin) / 3;
    const int to = span.begin + 2 * (span.end - span.begin) / 3;
    // A drag from where one column starts to where another does selects the
    // columns between.
    const QPoint press(qRound(xOf(from)), middleOf(span.row));
    const QPoint release(qRound(xOf(to)), middleOf(span.row));
    QTest::mousePress(viewport, Qt::LeftButton, {}, press);
    QTest::mouseMove(viewport, release);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, release);
    QCOMPARE(view.Anchor(), (Position{line, from}));
    QCOMPARE(view.Cursor(), (Position{line, to}));
    QCOMPARE(view.SelectedText(), text.mid(from, to - from));

    // On the row's top pixel line, above every glyph: the selection's colour
    // from the first selected column to the caret, and the caret after it.
    const QImage image = viewport->grab().toImage();
    const int top = 4 + span.row * rowHeight;
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, top) != highlight) continue;
      if (first < 0) first = x;
      last = x;
    }
    QVERIFY2(qAbs(first - xOf(from)) <= 1, qPrintable(QString::number(first)));
    QVERIFY2(qAbs(last + 1 - xOf(to)) <= 1, qPrintable(QString::number(last)));
    QCOMPARE(image.pixelColor(last + 1, top), caret);
  }
}

// The report box's font: the family asked for when it is fixed-pitch, the
// system's fixed font otherwise, at the size asked for either way.
// A monospaced family that fontconfig does not flag as fixed-pitch (Noto Sans
// Mono is one); empty when none is installed.
QString UnflaggedMonospacedFamily() {
  for (const QString& family : QFontDatabase::families()) {
    QFont font(family);
    font.setPixelSize(11);
    const QFontInfo info(font);
    const QFontMetricsF metrics(font);
    if (info.family() != family || info.fixedPitch()) continue;
    if (metrics.horizontalAdvance(u'i') == metrics.horizontalAdvance(u'M') &&
        metrics.horizontalAdvance(u'.') == metrics.horizontalAdvance(u'W')) {
      return family;
    }
  }
  return {};
}

void ReportViewTest::fixedPitchFont_data() {
  QTest::addColumn<QString>("family");
  QTest::addColumn<QString>("resolved");  // empty: any family with equal advances
  QTest::newRow("fixed pitch") << "Liberation Mono"
                               << "Liberation Mono";
  QTest::newRow("proportional") << "Liberation Sans" << QString();
  QTest::newRow("not installed") << "Korvena Nonexistent Sans" << QString();
  const QString unflagged = UnflaggedMonospacedFamily();
  if (!unflagged.isEmpty()) QTest::newRow("monospaced, not flagged") << unflagged << unflagged;
}

// Every character of a report advances alike, whatever the fixed-pitch flag
// of the font says.
void ReportViewTest::fixedPitchFont() {
  QFETCH(QString, family);
  QFETCH(QString, resolved);
  const QFont font = FixedPitchFont(family, 11);
  const QFontInfo info(font);
  if (!resolved.isEmpty()) QCOMPARE(info.family(), resolved);
  QCOMPARE(info.pixelSize(), 11);
  const QFontMetricsF metrics(font);
  const qreal advance = metrics.horizontalAdvance(u'M');
  for (const QString& line : Written(kBandStop)) {
    for (const QChar c : line) {
      QVERIFY2(metrics.horizontalAdvance(c) == advance,
               qPrintable(QStringLiteral("%1: %2 in %3").arg(info.family(), c, line)));
    }
  }
}

void ReportViewTest::contextMenu() {
  ReportView view;
  view.SetReport(Lines(kLowPass));
  const std::unique_ptr<QMenu> empty(view.createStandardContextMenu());
  QCOMPARE(empty->actions().size(), 3);
  QCOMPARE(empty->actions().at(0)->text().section(u'\t', 0, 0), QStringLiteral("&Copy"));
  // With nothing selected it copies the whole report.
  QVERIFY(empty->actions().at(0)->isEnabled());
  QCOMPARE(empty->actions().at(2)->text().section(u'\t', 0, 0), QStringLiteral("Select All"));
  empty->actions().at(2)->trigger();
  QCOMPARE(view.SelectedLineCount(), view.LineCount());
  const std::unique_ptr<QMenu> selected(view.createStandardContextMenu());
  QVERIFY(selected->actions().at(0)->isEnabled());
}

QTEST_MAIN(ReportViewTest)
#include "report_view_test.moc"
