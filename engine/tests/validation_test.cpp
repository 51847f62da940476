/*
 * Runs ValidateInputs over a table of filter kinds and frequencies and compares the whole list of
 * messages it returns with the expected one. An empty list means the inputs are accepted. The rows
 * sit on both sides of each bound, so a rule that moves by one hertz fails here. The comparison is
 * of ordered vectors, so a changed order, a missing message or a repeated one fails too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "korvena/engine.h"

namespace korvena {
namespace {

using Messages = std::vector<std::string_view>;

// With Df 500 and Fs 8000 the upper bound is 8000/2 − 500 = 3500, which is why 3500 passes and
// 3501 does not. The range message comes once however many values are out of range: the row of
// extreme integers has four and still expects one. There F1 equals Df, so the lower bound holds,
// while F2 exceeds −1073741824 + 2147483648 = 1073741824.
TEST(ValidateInputs, RulesPerKind) {
  const struct {
    FilterKind kind;
    std::int32_t f1, f2, df, fs;
    Messages expected;
  } cases[] = {
      // The defaults pass for every kind.
      {FilterKind::LowPass, 1500, 2500, 500, 8000, {}},
      {FilterKind::HighPass, 1500, 2500, 500, 8000, {}},
      {FilterKind::BandPass, 1500, 2500, 500, 8000, {}},
      {FilterKind::BandStop, 1500, 2500, 500, 8000, {}},
      // Equality passes; Fs/2 is a real halving.
      {FilterKind::LowPass, 3500, 2500, 500, 8000, {}},
      {FilterKind::LowPass, 3501, 2500, 500, 8000, {kMsgF1AboveLimit}},
      {FilterKind::LowPass, 3600, 2500, 500, 8000, {kMsgF1AboveLimit}},
      {FilterKind::LowPass, 3500, 2500, 500, 8001, {}},
      {FilterKind::LowPass, 3501, 2500, 500, 8001, {kMsgF1AboveLimit}},
      {FilterKind::HighPass, 500, 2500, 500, 8000, {}},
      {FilterKind::HighPass, 499, 2500, 500, 8000, {kMsgF1BelowDf}},
      // A high-pass F1 has the low-pass's upper bound, checked after the lower.
      {FilterKind::HighPass, 3500, 2500, 500, 8000, {}},
      {FilterKind::HighPass, 3501, 2500, 500, 8000, {kMsgF1AboveLimit}},
      {FilterKind::HighPass, 3500, 2500, 500, 8001, {}},
      {FilterKind::HighPass, 3501, 2500, 500, 8001, {kMsgF1AboveLimit}},
      {FilterKind::HighPass, 90000, 2500, 500, 8000, {kMsgF1AboveLimit}},
      {FilterKind::HighPass, 450, 2500, 500, 1000, {kMsgF1BelowDf, kMsgF1AboveLimit}},
      {FilterKind::BandPass, 2500, 2500, 500, 8000, {}},
      {FilterKind::BandStop, 1500, 3500, 500, 8000, {}},
      {FilterKind::BandStop, 1500, 3501, 500, 8000, {kMsgF2AboveLimit}},
      // Every failing rule reports, in order.
      {FilterKind::BandPass,
       3000,
       2000,
       3500,
       8000,
       {kMsgF1AboveF2, kMsgF1BelowDf, kMsgF2AboveLimit}},
      {FilterKind::BandStop,
       3000,
       2000,
       3500,
       8000,
       {kMsgF1AboveF2, kMsgF1BelowDf, kMsgF2AboveLimit}},
      // Out-of-range values are refused first, and the rules still run.
      {FilterKind::LowPass, 1500, 2500, 500, 0, {kMsgOutOfRange, kMsgF1AboveLimit}},
      {FilterKind::LowPass, 1500, 2500, 0, 8000, {kMsgOutOfRange}},
      {FilterKind::HighPass, 1500, 2500, -500, 8000, {kMsgOutOfRange}},
      {FilterKind::LowPass, 100000000, 1, 1, 100000000, {kMsgF1AboveLimit}},
      {FilterKind::LowPass, 100000001, 1, 1, 100000000, {kMsgOutOfRange, kMsgF1AboveLimit}},
      // F2 counts only for the band kinds.
      {FilterKind::LowPass, 1500, 0, 500, 8000, {}},
      {FilterKind::BandPass, 1500, 0, 500, 8000, {kMsgOutOfRange, kMsgF1AboveF2}},
      {FilterKind::BandPass,
       std::numeric_limits<std::int32_t>::min(),
       std::numeric_limits<std::int32_t>::max(),
       std::numeric_limits<std::int32_t>::min(),
       std::numeric_limits<std::int32_t>::min(),
       {kMsgOutOfRange, kMsgF2AboveLimit}},
      // An unknown kind has no rules of its own.
      {static_cast<FilterKind>(7), 1500, 2500, 500, 8000, {}},
  };
  for (const auto& c : cases) {
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, so the row's inputs
    // are printed to tell which one it was. The kind is cast to int because one row holds a value
    // outside the enumerators.
    EXPECT_EQ(ValidateInputs(c.kind, c.f1, c.f2, c.df, c.fs), c.expected)
        << "kind " << int(c.kind) << ", F1 " << c.f1 << ", F2 " << c.f2 << ", Df " << c.df
        << ", Fs " << c.fs;
  }
}

}  // namespace
}  // namespace korvena
