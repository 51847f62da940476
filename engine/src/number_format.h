#pragma once

#include <cstddef>
#include <string_view>

namespace korvena::detail {

// Longest coefficient text without its separator: a sign, the 309 integer
// digits of the largest double and six decimals.
inline constexpr std::size_t kMaxCoefficientChars = 1 + 309 + 6;

// Writes value in the report's number format (see FormatCoefficient) at out,
// which has room for kMaxCoefficientChars plus the separator; returns the end.
char* WriteCoefficient(char* out, double value, std::string_view decimalSeparator);

}  // namespace korvena::detail
