// Coefficients as integers. A word of B bits (2 to 32) stores a value v as
// the integer nearest to v * 2^(B-1) * 2^k (halves away from zero), saturated
// to -2^(B-1) .. 2^(B-1)-1, so that +1 itself is out of reach at k = 0. The
// shift k scales the taps up so that the largest uses the whole word; the
// filter's output is then shifted right by k bits. CMSIS-DSP's Q15 and Q31
// are words of 16 and 32 bits with k = 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvena {

enum class FixedPoint : std::uint8_t { Q15, Q31 };

// The integer that stores value: value * scale rounded to nearest (halves
// away from zero), saturated to -32768..32767 or -2^31..2^31-1. NaN stores 0.
std::int32_t Quantise(double value, FixedPoint format);

inline constexpr std::int32_t kMinWordBits = 2;
inline constexpr std::int32_t kMaxWordBits = 32;
// The largest shift a word takes: enough for taps down to 2^-1000.
inline constexpr std::int32_t kMaxWordShift = 1000;

// A word of B bits and its shift k.
struct WordFormat {
  std::int32_t bits = 16;  // B, kMinWordBits..kMaxWordBits
  std::int32_t shift = 0;  // k, 0..kMaxWordShift
  friend bool operator==(const WordFormat&, const WordFormat&) = default;
};

// How the shift of a word is chosen: none (k = 0), or the largest k at which
// the largest tap still fits without saturating.
enum class Scaling : std::uint8_t { None, Pow2 };

// "none" or "pow2", as the command line names them; empty for any other.
std::string_view ScalingName(Scaling scaling);

inline constexpr std::int32_t kDefaultWordBits = 16;

// The integers taps are to be stored as, chosen before the taps are known: a
// word of `bits` bits whose shift `scaling` chooses for the largest of them
// (ChooseWord).
struct IntegerWord {
  std::int32_t bits = kDefaultWordBits;
  Scaling scaling = Scaling::Pow2;
  friend bool operator==(const IntegerWord&, const IntegerWord&) = default;
};

// Q15 or Q31 as a word: 16 or 32 bits, k = 0.
WordFormat WordOf(FixedPoint format);

// The word of bits (clamped to kMinWordBits..kMaxWordBits) for taps whose
// largest magnitude is largest: k = 0 for Scaling::None, otherwise the
// largest k >= 0 (at most kMaxWordShift) with round(largest * 2^(B-1+k)) <=
// 2^(B-1) - 1; k = 0 where largest is 0, NaN or infinite.
WordFormat ChooseWord(std::int32_t bits, Scaling scaling, double largest);

// 2^(B-1+k): a stored integer divided by this is its value (infinite past
// the range of a double: see WordValue).
double WordScale(WordFormat word);

// The value an integer of word stands for: integer / 2^(B-1+k), exact.
double WordValue(std::int32_t integer, WordFormat word);

// The integer that stores value in word, saturated; NaN stores 0. Here and
// below a word's bits and shift are taken within their limits.
std::int32_t Quantise(double value, WordFormat word);

// "Q15" and "Q31" for their words, otherwise "<B> bita", with ", k = <k>"
// for a shift.
std::string WordLabel(WordFormat word);

}  // namespace korvena
