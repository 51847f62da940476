// The report box's rows: a line wrapped at word boundaries to the box's
// width, and a row laid out as the painter paints it, for the columns a
// click or a selection falls on.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QTextLayout>
#include <vector>

class QPaintDevice;

// The most characters of text from start on whose advance in metrics is at
// most width pixels, and at least one. An advance grows with the characters
// it takes.
int FittingCount(const QString& text, int start, const QFontMetricsF& metrics, qreal width);

// Where the rows of a line start when a row holds what of it fits in width
// pixels of metrics: at word boundaries, spaces staying at the end of the row
// they follow, and anywhere within a word longer than a row.
std::vector<int> WrapStarts(const QString& text, const QFontMetricsF& metrics, qreal width);

// A row's text laid out as QPainter::drawText paints it from x 0 in a font
// on a device: where each of its columns starts, and the column nearest an x.
class RowLayout {
 public:
  RowLayout(const QString& text, const QFont& font, const QPaintDevice* device)
      : layout_(text, font, device) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout_.setTextOption(option);
    layout_.beginLayout();
    line_ = layout_.createLine();
    line_.setNumColumns(static_cast<int>(text.size()));
    layout_.endLayout();
  }
  RowLayout(const RowLayout&) = delete;
  RowLayout& operator=(const RowLayout&) = delete;

  // Where column k (0 <= k <= the text's length) starts.
  qreal X(int k) const { return line_.cursorToX(k); }
  // The column whose start is nearest x.
  int ColumnAt(qreal x) const { return line_.xToCursor(x); }

 private:
  QTextLayout layout_;
  QTextLine line_;
};
