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

FixedWords Bounded(FixedWords words) {
  words.taps.bits = std::clamp(words.taps.bits, kMinWordBits, kMaxWordBits);
  words.taps.shift = std::clamp(words.taps.shift, 0, kMaxWordShift);
  words.inputBits = std::clamp(words.inputBits, kMinSampleBits, kMaxSampleBits);
  words.outputBits = std::clamp(words.outputBits, kMinSampleBits, kMaxOutputBits);
  return words;
}

std::int32_t Saturate(std::int32_t x, std::int32_t bits) {
  const std::int64_t top = (std::int64_t{1} << (bits - 1)) - 1;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(x, -top - 1, top));
}

// floor((acc + 2^(s-1)) / 2^s), saturated to `bits` bits.
std::int64_t RoundAndSaturate(Wide acc, std::int32_t s, std::int32_t bits) {
  Wide y = 0;
  if (s < kZeroShift) y = (acc + (Wide{1} << (s - 1))) >> s;
  const Wide top = (Wide{1} << (bits - 1)) - 1;
  return static_cast<std::int64_t>(std::clamp(y, -top - 1, top));
}

}  // namespace

std::int32_t AccumulatorBits(std::span<const std::int32_t> taps, std::int32_t inputBits) {
  const std::int32_t bits = std::clamp(inputBits, kMinSampleBits, kMaxSampleBits);
  const Wide low = -(Wide{1} << (bits - 1));
  const Wide high = (Wide{1} << (bits - 1)) - 1;
  Wide greatest = 0;
  Wide least = 0;
  for (const std::int32_t tap : taps) {
    greatest += tap > 0 ? tap * high : tap * low;
    least += tap > 0 ? tap * low : tap * high;
  }
  // The fewest bits a with -2^(a-1) <= least and greatest <= 2^(a-1) - 1.
  std::int32_t a = 1;
  while (least < -(Wide{1} << (a - 1)) || greatest > (Wide{1} << (a - 1)) - 1) ++a;
  return a;
}

FixedFilter::FixedFilter(std::vector<std::int32_t> taps, FixedWords words)
    : taps_(std::move(taps)), words_(Bounded(words)), history_(taps_.size(), 0) {
  narrow_ = AccumulatorBits(taps_, words_.inputBits) <= 63;
}

std::int64_t FixedFilter::Step(std::int32_t x) {
  const std::int32_t s = words_.taps.bits - 1 + words_.taps.shift;
  if (taps_.empty()) return RoundAndSaturate(0, s, words_.outputBits);
  history_[next_] = Saturate(x, words_.inputBits);
  // history_[next_] is x[n]; x[n - k] is k places before it, round the ring.
  const std::size_t n = taps_.size();
  const auto sum = [&](auto acc) {
    std::size_t at = next_;
    for (std::size_t k = 0; k < n; ++k) {
      acc += static_cast<decltype(acc)>(std::int64_t{taps_[k]} * history_[at]);
      at = at == 0 ? n - 1 : at - 1;
    }
    return Wide{acc};
  };
  const Wide acc = narrow_ ? sum(std::int64_t{0}) : sum(Wide{0});
  next_ = next_ + 1 == n ? 0 : next_ + 1;
  return RoundAndSaturate(acc, s, words_.outputBits);
}

void FixedFilter::Reset() {
  std::fill(history_.begin(), history_.end(), 0);
  next_ = 0;
}

std::vector<std::int64_t> FilterFixed(std::span<const std::int32_t> taps, FixedWords words,
                                      std::span<const std::int32_t> x) {
  FixedFilter filter(std::vector<std::int32_t>(taps.begin(), taps.end()), words);
  std::vector<std::int64_t> y;
  y.reserve(x.size());
  for (const std::int32_t sample : x) y.push_back(filter.Step(sample));
  return y;
}

}  // namespace korvena
