#include "korvena/fixed_point.h"

#include <algorithm>
#include <cmath>

namespace korvena {

std::int32_t Quantise(double value, FixedPoint format) { return Quantise(value, WordOf(format)); }

std::string_view ScalingName(Scaling scaling) {
  switch (scaling) {
    case Scaling::None: return "none";
    case Scaling::Pow2: return "pow2";
  }
  return {};
}

WordFormat WordOf(FixedPoint format) { return {format == FixedPoint::Q15 ? 16 : 32, 0}; }

WordFormat ChooseWord(std::int32_t bits, Scaling scaling, double largest) {
  WordFormat word{std::clamp(bits, kMinWordBits, kMaxWordBits), 0};
  largest = std::fabs(largest);
  if (scaling == Scaling::None || !(largest > 0) || !std::isfinite(largest)) return word;
  // The top of the word, 2^(B-1) - 1, and the largest tap scaled by 2^(B-1):
  // k is the largest shift at which the tap rounds to at most the top.
  const double top = std::ldexp(1.0, word.bits - 1) - 1;
  const double scaled = largest * std::ldexp(1.0, word.bits - 1);
  // A first guess from the exponents, then corrected by the exact test;
  // each product with a power of two is exact.
  const auto fits = [&](std::int32_t k) { return std::round(std::ldexp(scaled, k)) <= top; };
  // Clamped while a double: the ratio is infinite for a subnormal tap and
  // zero for an infinite product.
  const double guess = std::floor(std::log2(top / scaled));
  auto k = static_cast<std::int32_t>(std::clamp(guess, 0.0, static_cast<double>(kMaxWordShift)));
  while (k > 0 && !fits(k)) --k;
  while (k < kMaxWordShift && fits(k + 1)) ++k;
  word.shift = fits(k) ? k : 0;
  return word;
}

std::string WordLabel(WordFormat word) {
  std::string label;
  if (word == WordOf(FixedPoint::Q15)) return "Q15";
  if (word == WordOf(FixedPoint::Q31)) return "Q31";
  label = std::to_string(word.bits) + " bita";
  if (word.shift != 0) label += ", k = " + std::to_string(word.shift);
  return label;
}

namespace {

// A word within the limits: whatever a caller passes, the arithmetic below
// stays defined.
WordFormat Within(WordFormat word) {
  return {std::clamp(word.bits, kMinWordBits, kMaxWordBits),
          std::clamp(word.shift, 0, kMaxWordShift)};
}

}  // namespace

double WordScale(WordFormat word) {
  word = Within(word);
  return std::ldexp(1.0, word.bits - 1 + word.shift);
}

double WordValue(std::int32_t integer, WordFormat word) {
  word = Within(word);
  return std::ldexp(static_cast<double>(integer), -(word.bits - 1 + word.shift));
}

std::int32_t Quantise(double value, WordFormat word) {
  word = Within(word);
  const double top = std::ldexp(1.0, word.bits - 1);
  // Exact but where it overflows (and saturates): the scale is a power of
  // two, which ldexp applies even where it is past the range of a double.
  const double scaled = std::round(std::ldexp(value, word.bits - 1 + word.shift));
  if (std::isnan(scaled)) return 0;
  if (scaled >= top) return static_cast<std::int32_t>(top - 1);
  if (scaled <= -top) return static_cast<std::int32_t>(-top);
  return static_cast<std::int32_t>(scaled);
}

}  // namespace korvena
