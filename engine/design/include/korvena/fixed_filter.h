// The filter in integers, bit for bit as Korvena's FPGA core computes it:
// the taps as stored integers c_k of a word of B bits and shift k, samples
// x[n] of X bits, and for each sample
//
//   acc[n] = sum over k of c_k * x[n - k]            exact, no wrap-around
//   y[n]   = clamp(floor((acc[n] + 2^(s-1)) / 2^s),  s = B - 1 + k
//                  -2^(W-1), 2^(W-1) - 1)
//
// rounded half up, then saturated to W bits: the output at the input's
// scale. Samples before the first are 0.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "korvena/fixed_point.h"

namespace korvena {

inline constexpr std::int32_t kMinSampleBits = 2;
inline constexpr std::int32_t kMaxSampleBits = 32;  // X
inline constexpr std::int32_t kMaxOutputBits = 64;  // W

// The words of one fixed-point filter.
struct FixedWords {
  WordFormat taps;               // B and k
  std::int32_t inputBits = 16;   // X, kMinSampleBits..kMaxSampleBits
  std::int32_t outputBits = 16;  // W, kMinSampleBits..kMaxOutputBits
  friend bool operator==(const FixedWords&, const FixedWords&) = default;
};

// words with each word within its limits, the nearest where it is not.
FixedWords WithinLimits(FixedWords words);

// The bits of a two's-complement accumulator that holds the sum above for
// every input of inputBits bits: its greatest value takes each positive tap
// times 2^(X-1) - 1 and each negative one times -2^(X-1), its least the
// other way round. At least 1.
std::int32_t AccumulatorBits(std::span<const std::int32_t> taps, std::int32_t inputBits);

// The arithmetic above for one output, from the N samples it takes: what
// FixedFilter runs a sample at a time and the filter of a whole signal
// (korvena/signal_filter.h) runs on a block. Words outside their limits are
// taken at the nearest limit.
class FixedArithmetic {
 public:
  FixedArithmetic(std::span<const std::int32_t> taps, FixedWords words);

  // y[n] of window[0] = x[n - N + 1] .. window[N - 1] = x[n], each within
  // X bits.
  std::int64_t Output(const std::int32_t* window) const;

  std::size_t Count() const { return reversed_.size(); }
  const FixedWords& Words() const { return words_; }

 private:
  enum class Sum : std::uint8_t { Doubles, Narrow, Wide };
  std::vector<std::int32_t> reversed_;   // c_(N-1) .. c_0: an output is a dot product
  std::vector<double> reversedDoubles_;  // the same, for Sum::Doubles
  FixedWords words_;
  // How the accumulator is summed: in doubles where every sum is an integer
  // below 2^53 (exact there, and quickest), in 64 bits, or in 128.
  Sum sum_ = Sum::Wide;
};

// The filter with its delay line, a sample at a time. An input outside X
// bits is saturated to them, as the core's input port cannot hold it.
class FixedFilter {
 public:
  FixedFilter(std::vector<std::int32_t> taps, FixedWords words);

  // y[n] for the next sample x[n].
  std::int64_t Step(std::int32_t x);
  // Forgets every sample taken, as a reset of the core does.
  void Reset();

  const FixedWords& Words() const { return arithmetic_.Words(); }

 private:
  FixedArithmetic arithmetic_;
  // The samples in time order, the last N of them from next_ - N on: twice
  // as many places, moved back by N once full.
  std::vector<std::int32_t> history_;
  std::size_t next_ = 0;
};

// y for x through a filter that starts from rest.
std::vector<std::int64_t> FilterFixed(std::span<const std::int32_t> taps, FixedWords words,
                                      std::span<const std::int32_t> x);

}  // namespace korvena
