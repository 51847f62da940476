#include "korvena/fixed_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace korvena {
namespace {

__extension__ typedef __int128 Wide;

// The filter worked out here the long way: every sum from scratch, the
// rounding by division and remainder rather than by shifting.
std::vector<std::int64_t> Direct(const std::vector<std::int32_t>& taps, FixedWords words,
                                 const std::vector<std::int32_t>& x) {
  const std::int32_t s = words.taps.bits - 1 + words.taps.shift;
  const Wide scale = Wide{1} << s;
  const Wide top = (Wide{1} << (words.outputBits - 1)) - 1;
  std::vector<std::int64_t> y;
  for (std::size_t n = 0; n < x.size(); ++n) {
    Wide acc = 0;
    for (std::size_t k = 0; k < taps.size() && k <= n; ++k) acc += Wide{taps[k]} * x[n - k];
    const Wide numerator = acc + scale / 2;
    Wide q = numerator / scale;
    if (numerator % scale != 0 && numerator < 0) --q;  // floor, not towards zero
    y.push_back(static_cast<std::int64_t>(q < -top - 1 ? -top - 1 : q > top ? top : q));
  }
  return y;
}

std::vector<std::int32_t> Random(std::size_t length, std::int32_t bits, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<std::int64_t> value(-(std::int64_t{1} << (bits - 1)),
                                                    (std::int64_t{1} << (bits - 1)) - 1);
  std::vector<std::int32_t> x(length);
  for (std::int32_t& sample : x) sample = static_cast<std::int32_t>(value(generator));
  return x;
}

// The worst-case input of both signs: x[n - k] = +-full scale with the sign
// of c_k, for the last N samples.
std::vector<std::int32_t> WorstCase(const std::vector<std::int32_t>& taps, std::int32_t bits,
                                    bool positive) {
  const std::int32_t low = static_cast<std::int32_t>(-(std::int64_t{1} << (bits - 1)));
  const std::int32_t high = static_cast<std::int32_t>((std::int64_t{1} << (bits - 1)) - 1);
  std::vector<std::int32_t> x(taps.size());
  for (std::size_t k = 0; k < taps.size(); ++k) {
    const bool up = (taps[k] >= 0) == positive;
    x[taps.size() - 1 - k] = up ? high : low;
  }
  return x;
}

TEST(FixedFilter, MatchesTheDirectSum) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> taps;
    FixedWords words;
  };
  const std::vector<std::int32_t> small{-3, 5, 12, 5, -3};
  std::vector<std::int32_t> wide(41);
  for (std::size_t k = 0; k < wide.size(); ++k) {
    wide[k] = static_cast<std::int32_t>((k % 2 == 0 ? 1 : -1) * (2147483647 - 97 * k));
  }
  const Case cases[] = {
      {"16-bit taps, 16-bit samples", Random(31, 16, 1), {{16, 0}, 16, 16}},
      {"shifted taps", small, {{8, 3}, 12, 12}},
      {"output narrower than input: saturates", Random(17, 24, 2), {{24, 0}, 16, 8}},
      {"output wider than input", Random(17, 12, 3), {{12, 1}, 12, 40}},
      {"32-bit everything: a 128-bit accumulator", wide, {{32, 0}, 32, 64}},
      {"two-bit words", {1, -2, 1}, {{2, 0}, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<std::int32_t>> inputs{
        Random(200, c.words.inputBits, 7),
        WorstCase(c.taps, c.words.inputBits, true),
        WorstCase(c.taps, c.words.inputBits, false),
        {1, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& x : inputs) {
      EXPECT_EQ(FilterFixed(c.taps, c.words, x), Direct(c.taps, c.words, x));
    }
  }
}

// Half-way values round up, towards +inf, for both signs; then saturate.
TEST(FixedFilter, RoundsHalfUpThenSaturates) {
  // One tap of 1 in a word of B = 4 bits: s = 3, y = floor((x + 4) / 8).
  const FixedWords words{{4, 0}, 8, 3};
  struct Case {
    std::int32_t x;
    std::int64_t y;
  };
  const Case cases[] = {
      {4, 1},                // +0.5 rounds up
      {-4, 0},               // -0.5 rounds up, to 0
      {-5, -1},              // -0.625
      {12, 2},               // 1.5
      {-12, -1},             // -1.5
      {3, 0},     {127, 3},  // 16 saturates to 2^(3-1) - 1
      {-128, -4},            // -16 saturates to -4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(FilterFixed(std::vector<std::int32_t>{1}, words, std::vector<std::int32_t>{c.x}),
              std::vector<std::int64_t>{c.y});
  }
  // An input beyond X bits is the port's full scale: 127 and -128, halved
  // (B = 2, s = 1) and rounded half up.
  EXPECT_EQ(FilterFixed(std::vector<std::int32_t>{1}, {{2, 0}, 8, 64},
                        std::vector<std::int32_t>{1000, -1000}),
            (std::vector<std::int64_t>{64, -64}));
}

// The accumulator's width holds the worst case of both signs exactly, and
// one bit fewer does not.
TEST(FixedFilter, AccumulatorBitsHoldTheWorstCase) {
  const std::vector<std::int32_t> taps{-3, 5, 12, 5, -3};
  // Greatest: 22 * 127 + 6 * 128 = 3562; least: -(22 * 128 + 6 * 127) = -3578.
  EXPECT_EQ(AccumulatorBits(taps, 8), 13);  // -4096 .. 4095
  EXPECT_EQ(AccumulatorBits(std::vector<std::int32_t>{}, 8), 1);
  EXPECT_EQ(AccumulatorBits(std::vector<std::int32_t>{1}, 8), 8);
  EXPECT_EQ(AccumulatorBits(std::vector<std::int32_t>{-2147483647 - 1}, 32), 64);
}

// A reset forgets the samples taken: the filter starts from rest again.
TEST(FixedFilter, ResetStartsFromRest) {
  const std::vector<std::int32_t> taps{3, -7, 11, -7, 3};
  const FixedWords words{{8, 2}, 10, 10};
  const std::vector<std::int32_t> x = Random(20, 10, 5);
  FixedFilter filter(taps, words);
  for (const std::int32_t sample : x) filter.Step(sample);
  filter.Reset();
  std::vector<std::int64_t> again;
  for (const std::int32_t sample : x) again.push_back(filter.Step(sample));
  EXPECT_EQ(again, FilterFixed(taps, words, x));
}

}  // namespace
}  // namespace korvena
