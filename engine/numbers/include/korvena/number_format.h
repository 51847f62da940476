// Korvena's one number format for decimals, used by the report's coefficients
// and by every figure the program prints.
//
// A value is written with 18 significant digits (rounded to nearest, ties to
// even), that digit string is rounded to the wanted number of decimals
// (halves away from zero), and a value that rounds to zero is never negative.
// The decimal separator is an argument: the caller asks the system for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvena {

// How a value that does not round to zero shows its sign.
enum class Sign : unsigned char {
  Always,        // "+" or "-", as the report's picture "+0.000000;-0.000000"
  NegativeOnly,  // "-" only, as in "51.6 dB"
};

// Decimals are clamped to 0..kMaxDecimals.
inline constexpr int kMaxDecimals = 9;

// The longest text WriteFixed writes without its separator: a sign, the 309
// integer digits of the largest double and kMaxDecimals decimals.
inline constexpr std::size_t kMaxFixedChars = 1 + 309 + kMaxDecimals;

// Writes value with the given decimals at out, which has room for
// kMaxFixedChars plus the separator; returns the end. NaN writes "NAN",
// infinities "+INF"/"-INF" ("INF" without the plus for Sign::NegativeOnly).
char* WriteFixed(char* out, double value, int decimals, std::string_view decimalSeparator,
                 Sign sign);

// WriteFixed into a string.
std::string FormatFixed(double value, int decimals, std::string_view decimalSeparator,
                        Sign sign = Sign::NegativeOnly);

// A coefficient as the report prints it: six decimals, the sign always.
std::string FormatCoefficient(double value, std::string_view decimalSeparator);

// The value a reader of the report takes for a coefficient: its six-decimal
// text read back, the double nearest to it. NaN and infinities stay as they
// are.
double PrintedCoefficient(double value);

// True when text holds value (>= 0) in plain decimal, not inside a longer
// number, followed by `after`: messages that quote a bound check with it, at
// compile time, that they quote the bound the code uses.
constexpr bool SaysNumber(std::string_view text, long long value, std::string_view after) {
  char digits[20] = {};
  std::size_t length = 0;
  do {
    digits[sizeof digits - 1 - length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && length < sizeof digits);
  const std::string_view number(digits + sizeof digits - length, length);
  for (std::size_t at = text.find(number); at != std::string_view::npos;
       at = text.find(number, at + 1)) {
    const bool starts = at == 0 || text[at - 1] < '0' || text[at - 1] > '9';
    if (starts && text.substr(at + length).starts_with(after)) return true;
  }
  return false;
}

}  // namespace korvena
