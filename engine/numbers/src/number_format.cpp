// The number format: 18 significant digits (ties to even), then rounded to
// the wanted decimals (halves away from zero); what rounds to zero is never
// negative.
#include "korvena/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "number_format_paths.h"

namespace korvena {
namespace detail {
namespace {

constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};
static_assert(std::size(kPowersOfTen) == kMaxDecimals + 1);

// Scaled magnitudes below this take the fast path: they stay below 2^53, so
// the integer and fractional parts of the product are exact in a double, and
// the integer digits and decimals together stay within the 18 significant
// digits the rule starts from.
constexpr double kFastLimit = 1e15;

// The product carries a rounding error below 2^-53 of itself, and the
// 18-digit decimal form one below 5e-18 of the value. Unless the fractional
// part lies within this relative margin of one half, both roundings agree
// with the exact value's; near a half the exact digit string decides.
constexpr double kHalfMargin = 1e-15;

}  // namespace

std::optional<std::uint64_t> RoundToUnitsFast(double magnitude, int decimals) {
  const double scaled = magnitude * static_cast<double>(kPowersOfTen[decimals]);
  if (!(scaled < kFastLimit)) return std::nullopt;
  const auto whole = static_cast<std::uint64_t>(scaled);  // the floor: scaled >= 0
  const double fraction = scaled - static_cast<double>(whole);
  if (std::fabs(fraction - 0.5) <= scaled * kHalfMargin + 1e-300) return std::nullopt;
  return whole + (fraction > 0.5 ? 1 : 0);
}

std::string RoundedDigitsExact(double magnitude, int decimals) {
  // d.ddddddddddddddddde[+-]x: 18 significant digits, correctly rounded.
  char buf[64];
  const auto result =
      std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 17);
  const char* exponentMark = static_cast<const char*>(std::memchr(buf, 'e', result.ptr - buf));
  int exponent = 0;
  std::from_chars(exponentMark + (exponentMark[1] == '+' ? 2 : 1), result.ptr, exponent);

  std::string significand;
  significand += buf[0];
  significand.append(buf + 2,
                     static_cast<std::size_t>(exponentMark - (buf + 2)));  // skip the point

  // Place the significand on a grid of digits ending at 10^-(decimals + 1):
  // digit i has weight 10^(intDigits - 1 - i).
  const int intDigits = exponent >= 0 ? exponent + 1 : 1;
  const int gridSize = intDigits + decimals + 1;
  std::string grid(static_cast<std::size_t>(gridSize), '0');
  for (int i = 0; i < static_cast<int>(significand.size()); ++i) {
    const int position = intDigits - 1 - (exponent - i);  // weight 10^(exponent - i)
    if (position >= 0 && position < gridSize)
      grid[static_cast<std::size_t>(position)] = significand[static_cast<std::size_t>(i)];
  }

  const bool roundUp = grid.back() >= '5';
  grid.pop_back();
  if (roundUp) {
    int i = static_cast<int>(grid.size()) - 1;
    for (; i >= 0 && grid[static_cast<std::size_t>(i)] == '9'; --i)
      grid[static_cast<std::size_t>(i)] = '0';
    if (i >= 0) {
      ++grid[static_cast<std::size_t>(i)];
    } else {
      grid.insert(grid.begin(), '1');
    }
  }
  return grid;
}

}  // namespace detail

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* WriteDecimal(char* out, std::uint64_t value) {
  if (value < 10) {  // the common case of a coefficient below one
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  return std::to_chars(out, out + 20, value).ptr;
}

// value (< 10^width) as exactly `width` digits, leading zeros kept; two
// digits at a time from the right.
char* WritePadded(char* out, std::uint64_t value, int width) {
  char* const end = out + width;
  char* p = end;
  for (; width >= 2; width -= 2) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (width == 1) *--p = static_cast<char>('0' + value);
  return end;
}

char* WriteText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Units of 10^-Decimals as integer digits, separator and decimals. The
// divisor is a constant here, which spares the report two divisions a line.
template <int Decimals>
char* WriteUnits(char* out, std::uint64_t units, std::string_view decimalSeparator) {
  constexpr std::uint64_t kScale = detail::kPowersOfTen[Decimals];
  out = WriteDecimal(out, units / kScale);
  if constexpr (Decimals == 0) {
    return out;
  } else {
    out = WriteText(out, decimalSeparator);
    return WritePadded(out, units % kScale, Decimals);
  }
}

using UnitsWriter = char* (*)(char*, std::uint64_t, std::string_view);
constexpr UnitsWriter kUnitsWriters[] = {
    WriteUnits<0>, WriteUnits<1>, WriteUnits<2>, WriteUnits<3>, WriteUnits<4>,
    WriteUnits<5>, WriteUnits<6>, WriteUnits<7>, WriteUnits<8>, WriteUnits<9>,
};
static_assert(std::size(kUnitsWriters) == kMaxDecimals + 1);

}  // namespace

char* WriteFixed(char* out, double value, int decimals, std::string_view decimalSeparator,
                 Sign sign) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  if (std::isnan(value)) return WriteText(out, "NAN");
  const bool negative = std::signbit(value);
  if (std::isinf(value)) {
    return WriteText(out, negative ? "-INF" : sign == Sign::Always ? "+INF" : "INF");
  }
  const double magnitude = std::fabs(value);
  const auto signFor = [&](bool zero) {
    if (negative && !zero) {
      *out++ = '-';
    } else if (sign == Sign::Always) {
      *out++ = '+';
    }
  };

  if (const auto units = detail::RoundToUnitsFast(magnitude, decimals)) {
    signFor(*units == 0);
    return kUnitsWriters[decimals](out, *units, decimalSeparator);
  }

  const std::string digits = detail::RoundedDigitsExact(magnitude, decimals);
  signFor(digits.find_first_not_of('0') == std::string::npos);
  // Leading zeros of the integer part go, down to one digit.
  const std::size_t intEnd = digits.size() - static_cast<std::size_t>(decimals);
  std::size_t start = 0;
  while (start + 1 < intEnd && digits[start] == '0') ++start;
  out = WriteText(out, std::string_view(digits).substr(start, intEnd - start));
  if (decimals == 0) return out;
  out = WriteText(out, decimalSeparator);
  return WriteText(out, std::string_view(digits).substr(intEnd));
}

std::string FormatFixed(double value, int decimals, std::string_view decimalSeparator, Sign sign) {
  std::string text(kMaxFixedChars + decimalSeparator.size(), '\0');
  text.resize(static_cast<std::size_t>(
      WriteFixed(text.data(), value, decimals, decimalSeparator, sign) - text.data()));
  return text;
}

std::string FormatCoefficient(double value, std::string_view decimalSeparator) {
  return FormatFixed(value, 6, decimalSeparator, Sign::Always);
}

double PrintedCoefficient(double value) {
  if (!std::isfinite(value)) return value;
  // Well below half a unit of the sixth decimal, it prints as zero.
  if (std::fabs(value) < 4e-7) return 0;
  const std::string text = FormatCoefficient(value, ".");
  double printed = 0;
  // The text's "+" is not part of from_chars' syntax.
  const std::size_t from = text.front() == '+' ? 1 : 0;
  std::from_chars(text.data() + from, text.data() + text.size(), printed);
  return printed;
}

}  // namespace korvena
