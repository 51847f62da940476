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

}  // namespace korvena
