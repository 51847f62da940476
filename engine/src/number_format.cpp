// The report's number format, the picture "+0.000000;-0.000000": the value
// is written with 18 significant digits (ties to even), that digit string is
// rounded to six decimals (halves away from zero), and a value that rounds
// to zero prints with "+" whatever its sign.
#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "korvena/engine.h"

namespace korvena {
namespace detail {
namespace {

constexpr std::uint64_t kMicrosPerUnit = 1000000;

// Magnitudes below this take the fast path: |v| * 1e6 stays below 2^53, so
// its integer and fractional parts are exact in a double.
constexpr double kFastLimit = 1e9;

// |v| * 1e6 carries a rounding error below 2^-53 of itself, and the
// 18-digit decimal one below 5e-18 of |v|. Unless the fractional part lies
// within this relative margin of one half, both roundings agree with the
// exact value's; near a half the exact digit string decides.
constexpr double kHalfMargin = 1e-15;

// Fast rounding of a magnitude to micro-units; false when the value is too
// large or too close to a half for a double product to decide.
bool RoundToMicrosFast(double magnitude, std::uint64_t& micros) {
  if (!(magnitude < kFastLimit)) return false;
  const double scaled = magnitude * 1e6;
  const auto whole = static_cast<std::uint64_t>(scaled);  // the floor: scaled >= 0
  const double fraction = scaled - static_cast<double>(whole);
  if (std::fabs(fraction - 0.5) <= scaled * kHalfMargin + 1e-300) return false;
  micros = whole + (fraction > 0.5 ? 1 : 0);
  return true;
}

// Integer digits and six decimals of a magnitude, from its exact 18-digit
// decimal form. Returns the digit string without a point, at least seven
// digits long, the last six being the decimals.
std::string RoundedDigitsExact(double magnitude) {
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

  // Place the significand on a grid of digits ending at 1e-7: digit i has
  // weight 10^(intDigits - 1 - i).
  const int intDigits = exponent >= 0 ? exponent + 1 : 1;
  const int gridSize = intDigits + 7;
  std::string grid(static_cast<std::size_t>(gridSize), '0');
  for (int i = 0; i < static_cast<int>(significand.size()); ++i) {
    const int position = intDigits - 1 - (exponent - i);  // weight 10^(exponent - i)
    if (position >= 0 && position < gridSize)
      grid[static_cast<std::size_t>(position)] = significand[i];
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

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* WritePair(char* out, std::uint32_t value) {
  std::memcpy(out, kDigitPairs + 2 * value, 2);
  return out + 2;
}

char* WriteDecimal(char* out, std::uint64_t value) {
  char digits[20];
  char* p = digits + sizeof digits;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const auto count = static_cast<std::size_t>(digits + sizeof digits - p);
  std::memcpy(out, p, count);
  return out + count;
}

char* WriteSeparator(char* out, std::string_view separator) {
  std::memcpy(out, separator.data(), separator.size());
  return out + separator.size();
}

}  // namespace

char* WriteCoefficient(char* out, double value, std::string_view decimalSeparator) {
  if (std::isnan(value)) {
    std::memcpy(out, "NAN", 3);
    return out + 3;
  }
  if (std::isinf(value)) {
    std::memcpy(out, value > 0 ? "+INF" : "-INF", 4);
    return out + 4;
  }
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);

  std::uint64_t micros = 0;
  if (RoundToMicrosFast(magnitude, micros)) {
    *out++ = negative && micros != 0 ? '-' : '+';
    if (micros < kMicrosPerUnit) {
      *out++ = '0';  // the common case of a coefficient below one
    } else {
      out = WriteDecimal(out, micros / kMicrosPerUnit);
    }
    out = WriteSeparator(out, decimalSeparator);
    const auto fraction = static_cast<std::uint32_t>(micros % kMicrosPerUnit);
    out = WritePair(out, fraction / 10000);
    out = WritePair(out, fraction / 100 % 100);
    return WritePair(out, fraction % 100);
  }

  const std::string digits = RoundedDigitsExact(magnitude);
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  *out++ = negative && !zero ? '-' : '+';
  // Leading zeros of the integer part go, down to one digit.
  const std::size_t intEnd = digits.size() - 6;
  std::size_t start = 0;
  while (start + 1 < intEnd && digits[start] == '0') ++start;
  std::memcpy(out, digits.data() + start, intEnd - start);
  out = WriteSeparator(out + (intEnd - start), decimalSeparator);
  std::memcpy(out, digits.data() + intEnd, 6);
  return out + 6;
}

}  // namespace detail

std::string FormatCoefficient(double value, std::string_view decimalSeparator) {
  std::string text(detail::kMaxCoefficientChars + decimalSeparator.size(), '\0');
  text.resize(static_cast<std::size_t>(
      detail::WriteCoefficient(text.data(), value, decimalSeparator) - text.data()));
  return text;
}

}  // namespace korvena
