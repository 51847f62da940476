// ReportView: the read-only report box of step 5, a view over the report as a
// sequence of lines (korvena::ReportLines) that asks the engine only for the
// lines it shows, so a report of any length shows at once in a few megabytes.
//
// It behaves as a read-only text box: a vertical scroll bar, lines longer
// than the box wrapped at word boundaries on screen (only head lines are that
// long; coefficient lines never wrap), a selection made with the mouse or the
// keyboard and hidden while the box has no focus, and copying to the
// clipboard. The copied text is made when the clipboard is read, not when it
// is filled. Its columns line up in a fixed-pitch font (FixedPitchFont); in
// any font, the caret, the selection, a click and the wrapping of a line go
// by the advances of the text as it is painted.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QMimeData>
#include <cstdint>
#include <optional>
#include <vector>

#include "fixed_font.h"
#include "korvena/progress.h"
#include "korvena/report.h"

class QMenu;

class ReportView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // A place in the report: a line and a column, counted in UTF-16 units of
  // that line's text (all of the report's characters are single units).
  struct Position {
    std::int64_t line = 0;
    int column = 0;
    friend auto operator<=>(const Position&, const Position&) = default;
  };

  // Most lines a copy takes: ten million coefficients and the head, about
  // 250 MB of text.
  static constexpr std::int64_t kMaxCopiedLines = 10000000 + 15;
  // A copy of more lines than this makes its text at once on a worker, with
  // progress and "Prekini" (about 0.05 s of work a million lines); a shorter
  // one makes it when the clipboard is first read.
  static constexpr std::int64_t kMaxLazyCopiedLines = 1000000;

  explicit ReportView(QWidget* parent = nullptr);

  // Shows lines from the top, with nothing selected. Each row on screen takes
  // a value of the scroll bar's int range, which the report of any design the
  // window's fields allow fits (report_view.cpp).
  void SetReport(korvena::ReportLines lines);
  std::int64_t LineCount() const { return lines_.Count(); }
  QString LineText(std::int64_t line) const;

  // Selects from anchor to cursor (either may come first), both brought into
  // the report, and scrolls the cursor into view. Selections made by these
  // two are not the user's: Ctrl+C then copies the whole report.
  void Select(Position anchor, Position cursor);
  void SelectAll();
  Position Anchor() const { return anchor_; }
  Position Cursor() const { return cursor_; }
  bool HasSelection() const { return anchor_ != cursor_; }
  // Lines the selection touches.
  std::int64_t SelectedLineCount() const;
  // The selected text, CR LF between lines; empty beyond kMaxCopiedLines.
  QString SelectedText() const;

  // Copies the selection to the clipboard, or, with wholeReport, every line of
  // the report each ended by CR LF. Emits copyRefused instead when it is
  // longer than kMaxCopiedLines; a copy the user stops leaves the clipboard
  // as it was.
  void Copy(bool wholeReport = false);

  // The first line in view (of a wrapped line, the line it belongs to).
  std::int64_t TopLine() const;
  // Rows the view shows at once.
  int PageRows() const;

  // "Kopiraj" and "Odaberi sve", in the toolkit's language; the caller owns it.
  // Copy, like Ctrl+C, copies the selection the user made, or with none the
  // whole report as Copy(true) does.
  QMenu* createStandardContextMenu();

 signals:
  // A copy of `lines` lines was not made: too long for the clipboard.
  void copyRefused(std::int64_t lines);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // One screen row: a line, or the part of a wrapped head line.
  struct Row {
    std::int64_t line;
    int start;   // first column
    int length;  // columns on the row
  };

  void Layout();                  // rows of the head, scroll bar range
  std::int64_t RowCount() const;  // all rows, wrapped head included
  std::int64_t TopRow() const;
  void SetTopRow(std::int64_t row);
  Row RowAt(std::int64_t row) const;
  std::int64_t RowOf(Position position) const;
  Position PositionAt(QPoint point) const;
  void EnsureVisible(Position position);
  int LineLength(std::int64_t line) const;
  Position Clamp(Position position) const;
  Position End() const;
  void MoveCursor(Position to, bool extend);
  void UserSelectsAll();  // Ctrl+A and the menu's Select All
  void CopyAsAsked();     // Ctrl+C and the menu's Copy
  // Offers the selection the user made as the X primary selection, as text
  // boxes do on Linux: made when it is pasted, and only up to
  // kMaxLazyCopiedLines; nothing where the platform has no such selection.
  void OfferSelection();

  korvena::ReportLines lines_;
  Position anchor_;
  Position cursor_;
  // The head's rows: headRows_[i] is the first row of head line i, and
  // headRows_.back() the rows of the whole head.
  std::vector<std::int64_t> headRows_{0};
  std::vector<std::vector<int>> headBreaks_;  // where each head line's rows start
  std::int64_t topRow_ = 0;
  bool selecting_ = false;  // the mouse is extending the selection
  // The selection is the user's (mouse, keys, Select All), not one Select,
  // SelectAll or SetReport made.
  bool userSelected_ = false;
};

// Report text for the clipboard: lines from..to of a report (to's column is
// where it ends), CR LF between lines, and after the last one too with
// endLast. Offers text/plain only. The text is made when the clipboard is
// first read, or given made, and kept for every later paste.
class ReportMimeData final : public QMimeData {
  Q_OBJECT

 public:
  ReportMimeData(korvena::ReportLines lines, ReportView::Position from, ReportView::Position to,
                 bool endLast);
  explicit ReportMimeData(QByteArray text);
  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

  // The whole text in UTF-8, as it is handed out.
  QByteArray Utf8() const;

  // The text of lines from..to of lines, as above, in UTF-8. Empty when
  // progress asks to stop before it is made.
  static QByteArray MakeText(const korvena::ReportLines& lines, ReportView::Position from,
                             ReportView::Position to, bool endLast,
                             korvena::ProgressPart progress = {});

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  korvena::ReportLines lines_;
  ReportView::Position from_;
  ReportView::Position to_;
  bool endLast_ = false;
  mutable std::optional<QByteArray> text_;
};
