// Where a plot's data land on its drawing: the same frame, in points or SVG
// pixels, for both renderers.
#pragma once

#include <algorithm>

#include "korvena/lab_report.h"

namespace korvena {

struct PlotFrame {
  static constexpr double kWidth = 900;
  static constexpr double kHeight = 360;
  // The plotting area inside the axes.
  double left = 80;
  double right = kWidth - 20;
  double top = 20;
  double bottom = kHeight - 50;
  double xMin, xMax, yMin, yMax;

  explicit PlotFrame(const Plot& plot)
      : xMin(plot.xMin), xMax(plot.xMax), yMin(plot.yMin), yMax(plot.yMax) {}

  double X(double x) const {
    const double span = xMax > xMin ? xMax - xMin : 1;
    return left + (std::clamp(x, xMin, xMax) - xMin) / span * (right - left);
  }
  double Y(double y) const {
    const double span = yMax > yMin ? yMax - yMin : 1;
    return bottom - (std::clamp(y, yMin, yMax) - yMin) / span * (bottom - top);
  }
};

}  // namespace korvena
