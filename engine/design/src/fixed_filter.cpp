/*
 * Runs an FIR filter in integer arithmetic: each sample is saturated to the input width, stored in
 * a history, summed against the reversed taps, then rounded and saturated to the output width. At
 * construction the widest possible sum decides whether doubles, 64-bit or 128-bit integers do the
 * summing. That bound holds only for samples within the input width, so Step saturates them before
 * Output reads them.
 */
#include "korvena/fixed_filter.h"

#include <algorithm>
#include <utility>

namespace korvena {
namespace {

// GCC's and Clang's 128-bit integer: the accumulator of 32-bit taps and
// samples over any length, exact.
__extension__ typedef __int128 Wide;

// A shift past which every accumulator rounds to 0: |acc| stays below
// 2^(32 + 31 + 64), far below 2^(s - 1).
constexpr std::int32_t kZeroShift = 126;

std::int32_t Saturate(std::int32_t x, std::int32_t bits) {
  const std::int64_t top = (std::int64_t{1} << (bits - 1)) - 1;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(x, -top - 1, top));
}

// floor((acc + 2^(s-1)) / 2^s), saturated to `bits` bits.
std::int64_t RoundAndSaturate(Wide acc, std::int32_t s, std::int32_t bits) {
  Wide y = 0;
  // Half is added before the arithmetic shift, so ties go upwards: with s = 1, acc 3 gives 2 and
  // acc -3 gives -1. s must be at least 1 here.
  if (s < kZeroShift) y = (acc + (Wide{1} << (s - 1))) >> s;
  const Wide top = (Wide{1} << (bits - 1)) - 1;
  return static_cast<std::int64_t>(std::clamp(y, -top - 1, top));
}

}  // namespace

FixedWords WithinLimits(FixedWords words) {
  words.taps.bits = std::clamp(words.taps.bits, kMinWordBits, kMaxWordBits);
  words.taps.shift = std::clamp(words.taps.shift, 0, kMaxWordShift);
  words.inputBits = std::clamp(words.inputBits, kMinSampleBits, kMaxSampleBits);
  words.outputBits = std::clamp(words.outputBits, kMinSampleBits, kMaxOutputBits);
  return words;
}

std::int32_t AccumulatorBits(std::span<const std::int32_t> taps, std::int32_t inputBits) {
  const std::int32_t bits = std::clamp(inputBits, kMinSampleBits, kMaxSampleBits);
  const Wide low = -(Wide{1} << (bits - 1));
  const Wide high = (Wide{1} << (bits - 1)) - 1;
  Wide greatest = 0;
  Wide least = 0;
  // Each tap meets the sample extreme that pushes the sum furthest each way. With 8-bit samples,
  // taps 3 and -2 give 381 + 256 = 637 and -384 - 254 = -638, so 11 bits.
  for (const std::int32_t tap : taps) {
    greatest += tap > 0 ? tap * high : tap * low;
    least += tap > 0 ? tap * low : tap * high;
  }
  // The fewest bits a with -2^(a-1) <= least and greatest <= 2^(a-1) - 1.
  std::int32_t a = 1;
  while (least < -(Wide{1} << (a - 1)) || greatest > (Wide{1} << (a - 1)) - 1) ++a;
  return a;
}

FixedArithmetic::FixedArithmetic(std::span<const std::int32_t> taps, FixedWords words)
    : reversed_(taps.rbegin(), taps.rend()), words_(WithinLimits(words)) {
  const std::int32_t bits = AccumulatorBits(taps, words_.inputBits);
  // Each partial sum of the products lies between the accumulator's bounds
  // too: below 2^53, doubles sum them exactly.
  sum_ = bits <= 53 ? Sum::Doubles : bits <= 63 ? Sum::Narrow : Sum::Wide;
  if (sum_ == Sum::Doubles) reversedDoubles_.assign(reversed_.begin(), reversed_.end());
}

// window must point to as many samples as there are taps, oldest first, so that the first tap
// meets the newest sample.
std::int64_t FixedArithmetic::Output(const std::int32_t* window) const {
  const std::int32_t s = words_.taps.bits - 1 + words_.taps.shift;
  const std::size_t n = reversed_.size();
  Wide acc = 0;
  switch (sum_) {
    case Sum::Doubles: {
      double sum = 0;
      for (std::size_t j = 0; j < n; ++j) sum += reversedDoubles_[j] * window[j];
      acc = static_cast<Wide>(sum);
      break;
    }
    case Sum::Narrow: {
      std::int64_t sum = 0;
      for (std::size_t j = 0; j < n; ++j) sum += std::int64_t{reversed_[j]} * window[j];
      acc = sum;
      break;
    }
    case Sum::Wide:
      for (std::size_t j = 0; j < n; ++j) acc += Wide{reversed_[j]} * window[j];
      break;
  }
  return RoundAndSaturate(acc, s, words_.outputBits);
}

FixedFilter::FixedFilter(std::vector<std::int32_t> taps, FixedWords words)
    : arithmetic_(taps, words), history_(2 * taps.size(), 0), next_(taps.size()) {}

std::int64_t FixedFilter::Step(std::int32_t x) {
  const std::size_t n = arithmetic_.Count();
  // Without taps the history has no slot to write to, so this returns first.
  if (n == 0) {
    const FixedWords& words = arithmetic_.Words();
    return RoundAndSaturate(0, words.taps.bits - 1 + words.taps.shift, words.outputBits);
  }
  // With 3 taps the history has 6 slots: writes go to 3, 4 and 5, then the last three samples move
  // to the front and writing resumes at 3. The window stays contiguous for one copy every n steps.
  if (next_ == history_.size()) {
    std::copy(history_.end() - static_cast<std::ptrdiff_t>(n), history_.end(), history_.begin());
    next_ = n;
  }
  history_[next_++] = Saturate(x, arithmetic_.Words().inputBits);
  return arithmetic_.Output(history_.data() + (next_ - n));
}

void FixedFilter::Reset() {
  std::fill(history_.begin(), history_.end(), 0);
  next_ = arithmetic_.Count();
}

// Starts from a history of zeros and gives one output per input sample; the tail after the last
// sample is not produced.
std::vector<std::int64_t> FilterFixed(std::span<const std::int32_t> taps, FixedWords words,
                                      std::span<const std::int32_t> x) {
  FixedFilter filter(std::vector<std::int32_t>(taps.begin(), taps.end()), words);
  std::vector<std::int64_t> y;
  y.reserve(x.size());
  for (const std::int32_t sample : x) y.push_back(filter.Step(sample));
  return y;
}

}  // namespace korvena
