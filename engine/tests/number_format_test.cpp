#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "korvena/engine.h"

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

}  // namespace
}  // namespace korvena
