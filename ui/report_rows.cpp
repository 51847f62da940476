/*
 * Wraps a line greedily: a binary search finds how many characters fit, then the row is cut back
 * to its last word boundary, if it has one.
 */
#include "report_rows.h"

int FittingCount(const QString& text, int start, const QFontMetricsF& metrics, qreal width) {
  const auto fits = [&](int count) {
    return metrics.horizontalAdvance(text.mid(start, count)) <= width;
  };
  int low = 1;
  int high = static_cast<int>(text.size()) - start;
  if (fits(high)) return high;
  // Those up to low fit, or low is 1; high does not fit.
  while (high - low > 1) {
    const int middle = low + (high - low) / 2;
    if (fits(middle)) {
      low = middle;
    } else {
      high = middle;
    }
  }
  // Still 1 when even one character is too wide, so WrapStarts moves on each pass.
  return low;
}

std::vector<int> WrapStarts(const QString& text, const QFontMetricsF& metrics, qreal width) {
  std::vector<int> starts{0};
  int start = 0;
  for (;;) {
    const int columns = FittingCount(text, start, metrics, width);
    if (text.size() - start <= columns) break;
    int next = start + columns;
    // For "ab cd ef" with 4 columns, i stops at 3 and the next row starts at "cd".
    for (int i = start + columns; i > start; --i) {
      if (text.at(i - 1) == u' ' && text.at(i) != u' ') {
        next = i;
        break;
      }
    }
    starts.push_back(next);
    start = next;
  }
  return starts;
}
