#include "korvena/fixed_point.h"

#include <cmath>

namespace korvena {

std::string_view FixedPointLabel(FixedPoint format) {
  return format == FixedPoint::Q15 ? "Q15" : "Q31";
}

double FixedPointScale(FixedPoint format) {
  return format == FixedPoint::Q15 ? 32768.0 : 2147483648.0;
}

std::int32_t Quantise(double value, FixedPoint format) {
  const double scale = FixedPointScale(format);
  // Both products are exact: the scale is a power of two.
  const double scaled = std::round(value * scale);
  if (std::isnan(scaled)) return 0;
  if (scaled >= scale) return static_cast<std::int32_t>(scale - 1);
  if (scaled <= -scale) return static_cast<std::int32_t>(-scale);
  return static_cast<std::int32_t>(scaled);
}

}  // namespace korvena
