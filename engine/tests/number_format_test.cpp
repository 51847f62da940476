#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "korvena/engine.h"
#include "number_format_paths.h"

namespace korvena {
namespace {

struct FormatCase {
  double value;
  const char* separator;
  const char* expected;
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.expected; }
};

class FormatCoefficientTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatCoefficientTest, PrintsThePicture) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatCoefficient(c.value, c.separator), c.expected);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, FormatCoefficientTest,
    testing::Values(FormatCase{0.4375, ".", "+0.437500"}, FormatCase{0.4375, ",", "+0,437500"},
                    FormatCase{-0.000914, ",", "-0,000914"}, FormatCase{-1.5, ".", "-1.500000"},
                    FormatCase{12.25, ".", "+12.250000"},
                    // Exact halves round away from zero.
                    FormatCase{0.0390625, ".", "+0.039063"},
                    FormatCase{-0.0390625, ".", "-0.039063"},
                    // The double nearest 5e-7 lies below the half, the one nearest 1.5e-6 above.
                    FormatCase{5e-7, ".", "+0.000000"}, FormatCase{1.5e-6, ".", "+0.000002"},
                    FormatCase{-1.5e-6, ".", "-0.000002"},
                    // Rounding carries into the integer part.
                    FormatCase{0.9999995, ".", "+1.000000"},
                    FormatCase{-9.99999951, ".", "-10.000000"},
                    // Whatever rounds to zero takes the plus sign.
                    FormatCase{0.0, ".", "+0.000000"}, FormatCase{-0.0, ".", "+0.000000"},
                    FormatCase{-1e-9, ",", "+0,000000"}, FormatCase{-4e-7, ".", "+0.000000"},
                    FormatCase{std::numeric_limits<double>::denorm_min(), ".", "+0.000000"},
                    // Large values keep 18 significant digits; the rest are zeros.
                    FormatCase{1e20, ".", "+100000000000000000000.000000"},
                    FormatCase{1180591620717411303424.0, ".", "+1180591620717411300000.000000"},
                    FormatCase{-1234567890.1234567, ".", "-1234567890.123457"},
                    FormatCase{std::nan(""), ".", "NAN"}, FormatCase{kInf, ".", "+INF"},
                    FormatCase{-kInf, ".", "-INF"}));

TEST(FormatCoefficient, TakesAnySeparator) {
  EXPECT_EQ(FormatCoefficient(-0.25, "\u066b"), "-0\u066b250000");
}

TEST(FormatCoefficient, LargestDoubleHasAllItsIntegerDigits) {
  const std::string text = FormatCoefficient(std::numeric_limits<double>::max(), ".");
  // 1.79769313486231571e308: 309 integer digits, 18 of them significant.
  EXPECT_EQ(text.size(), 1 + 309 + 1 + 6);
  EXPECT_EQ(text.substr(0, 19), "+179769313486231571");
  EXPECT_EQ(text.find_first_not_of('0', 19), 310u);
}

// The figures take the report's rule with fewer decimals and no plus sign: a
// value is rounded once, from its 18-digit decimal form, never twice.
TEST(FormatFixed, FiguresRoundOnceFromTheDecimalForm) {
  const struct {
    double value;
    int decimals;
    const char* separator;
    const char* expected;
  } cases[] = {
      // 1.15 is stored as 1.149999...: "1.1", where rounding 11.5 would give "1.2".
      {1.15, 1, ".", "1.1"},
      {1.0005, 3, ".", "1.000"},
      {51.65, 1, ",", "51,6"},
      {0.0625, 3, ",", "0,063"},  // an exact half rounds away from zero
      {-0.0625, 3, ",", "-0,063"},
      {-0.04, 1, ".", "0.0"},  // rounds to zero: no minus sign
      {24.5, 0, ".", "25"},
      {26, 0, ".", "26"},
      {3.0625, 3, "\u066b", "3\u066b063"},
      {1e20, 1, ".", "100000000000000000000.0"},
      {0.125, 2, ".", "0.13"},
      {-0.125, 2, ",", "-0,13"},
      {-2.5e-10, 9, ".", "0.000000000"},
      {7.25, -3, ".", "7"},  // decimals are clamped to 0..9
      {7.25, 40, ".", "7.250000000"},
      {std::nan(""), 1, ".", "NAN"},
      {kInf, 1, ".", "INF"},
      {-kInf, 1, ".", "-INF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.decimals, c.separator), c.expected)
        << c.value << " with " << c.decimals << " decimals";
  }
}

// The fast path decides only where a double product cannot err; wherever it
// decides it must agree with the exact digit string. Values next to ties at
// every number of decimals, plus a spread of random ones.
TEST(FormatFixed, FastPathAgreesWithTheExactPath) {
  std::mt19937_64 random(20261215);
  std::uniform_int_distribution<std::uint64_t> units(0, 999999999999);
  std::uniform_real_distribution<double> exponent(-12, 15);
  int deferred = 0;
  int randomDecided = 0;
  int randomChecked = 0;
  const auto check = [&](double magnitude, int decimals) {
    const auto fast = detail::RoundToUnitsFast(magnitude, decimals);
    if (!fast) {
      ++deferred;
      return false;
    }
    const std::string exact = detail::RoundedDigitsExact(magnitude, decimals);
    EXPECT_EQ(std::to_string(*fast),
              exact.substr(std::min(exact.find_first_not_of('0'), exact.size() - 1)))
        << std::hexfloat << magnitude << " with " << decimals << " decimals";
    return true;
  };
  for (int decimals = 0; decimals <= kMaxDecimals; ++decimals) {
    const double scale = std::pow(10.0, decimals);
    for (int i = 0; i < 20000; ++i) {
      // A tie k + 1/2 units, and its neighbours a few ulps either side.
      double tie = (static_cast<double>(units(random) % 1000000000) + 0.5) / scale;
      for (int step = 0; step < 4; ++step) tie = std::nextafter(tie, 0.0);
      for (int step = 0; step < 9; ++step, tie = std::nextafter(tie, 1e300)) check(tie, decimals);
      ++randomChecked;
      if (check(std::pow(10.0, exponent(random)), decimals)) ++randomDecided;
    }
  }
  // Most values are decided fast (those that fit 10^15 units and are not close
  // to a half); the exact path sees the rest.
  EXPECT_GT(randomDecided, randomChecked / 2);
  EXPECT_GT(deferred, 0);
}

}  // namespace
}  // namespace korvena

namespace korvena {
namespace {

// A message quotes a bound only where the number stands whole before its
// unit: neither a longer number holding it nor another unit counts.
TEST(SaysNumber, WholeNumberBeforeItsUnit) {
  static_assert(SaysNumber("između 1 i 100000000 Hz !", 100000000, " Hz"));
  static_assert(SaysNumber("0 uzoraka", 0, " uzoraka"));
  static_assert(!SaysNumber("najviše 1000000 koeficijenata", 100000, " koeficijenata"));
  static_assert(!SaysNumber("najviše 1000000 koeficijenata", 10000000, " koeficijenata"));
  static_assert(!SaysNumber("između 1 i 90 dB", 90, " Hz"));
  static_assert(!SaysNumber("", 0, ""));
  SUCCEED();
}

}  // namespace
}  // namespace korvena
