// Coefficients in the fixed-point formats of CMSIS-DSP: Q15 (16 bits) and Q31
// (32 bits), a value v stored as the integer nearest to v * 2^15 or v * 2^31,
// saturated to the integer's range, so that +1 itself is out of reach.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvena {

enum class FixedPoint : std::uint8_t { Q15, Q31 };

// "Q15" or "Q31".
std::string_view FixedPointLabel(FixedPoint format);

// 2^15 or 2^31: a stored integer divided by this is its value.
double FixedPointScale(FixedPoint format);

// The integer that stores value: value * scale rounded to nearest (halves
// away from zero), saturated to -32768..32767 or -2^31..2^31-1. NaN stores 0.
std::int32_t Quantise(double value, FixedPoint format);

}  // namespace korvena
