/*
 * Checks the step-by-step working of a filter design, both its numbers and its Croatian text. A
 * request and its options go through PlanFor to a plan, WorkOut turns the three into a Working,
 * and WorkingLines or WorkingMarkedLines writes that out as text. The numbers are compared with
 * formulas computed here by Ideal, I0 and Window, so an error in the engine is not repeated in the
 * expectation. The text is searched for fragments, with the decimal separator passed in by each
 * test.
 */
#include "korvena/working.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "korvena/number_format.h"
#include "korvena/shortest_design.h"

namespace korvena {
namespace {

// The arguments run f1, f2, df, fs, with fs after df; assigning by field name keeps the call order
// independent of the struct's own. Low-pass and high-pass rows pass 0 for f2, which their rules do
// not use.
DesignRequest Request(FilterKind kind, std::int32_t f1, std::int32_t f2, std::int32_t df,
                      std::int32_t fs, std::int32_t attenuation) {
  DesignRequest request;
  request.Kind = kind;
  request.F1 = f1;
  request.F2 = f2;
  request.Df = df;
  request.Fs = fs;
  request.Attenuation = attenuation;
  return request;
}

// Matches a fragment within a single line, so a case can quote just the end of a long line. An
// empty list of lines gives false.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::ranges::any_of(
      lines, [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The ideal response and the window at distance d, worked out here from the
// textbook formulas, apart from the engine's own.
double Ideal(FilterKind kind, double fc1, double fc2, std::int32_t d) {
  // One sample of the ideal low-pass response, with fc as a fraction of the sampling rate. At d =
  // 0 the quotient sin(x)/x would be 0/0, so its limit of 1 is used: fc = 0.21875 gives 0.4375.
  const auto low = [d](double fc) {
    if (d == 0) return 2 * fc;
    const double x = 2 * std::numbers::pi * d * fc;
    return 2 * fc * std::sin(x) / x;
  };
  // The other kinds are built from low-pass responses. A high-pass is a unit impulse at the centre
  // minus a low-pass, a band-pass is the difference of two, and a band-stop is the impulse minus
  // that band-pass.
  switch (kind) {
    case FilterKind::LowPass: return low(fc1);
    case FilterKind::HighPass: return (d == 0 ? 1.0 : 0.0) - low(fc1);
    case FilterKind::BandPass: return low(fc2) - low(fc1);
    case FilterKind::BandStop: return (d == 0 ? 1.0 : 0.0) - low(fc2) + low(fc1);
  }
  return 1;
}

// Modified Bessel function of order zero by its power series. Each term is the one before times
// (x/2)²/k², so no factorial is formed, and terms shrink once k passes x/2, long before the last
// one for the shapes used here.
double I0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 60; ++k) {
    term *= (x / 2) * (x / 2) / (static_cast<double>(k) * k);
    sum += term;
  }
  return sum;
}

// Here d is the distance from the centre, not the tap index, so the cosine terms are added and
// each window is 1 at d = 0. The divisors differ: Hanning and Hamming use n, Blackman and Kaiser n
// − 1. Mixing them up shifts the outer taps well beyond the 1e-9 tolerance.
double Window(WindowKind window, std::int32_t n, double beta, std::int32_t d) {
  const double pi = std::numbers::pi;
  switch (window) {
    case WindowKind::Rectangular: return 1;
    case WindowKind::Hanning: return 0.5 + 0.5 * std::cos(2 * pi * d / n);
    case WindowKind::Hamming: return 0.54 + 0.46 * std::cos(2 * pi * d / n);
    case WindowKind::Blackman:
      return 0.42 + 0.5 * std::cos(2 * pi * d / (n - 1)) + 0.08 * std::cos(4 * pi * d / (n - 1));
    case WindowKind::Kaiser:
    case WindowKind::AdjustableKaiser: {
      // Runs from 0 at the centre to 1 at the end tap of an odd n, where the window falls to
      // 1/I0(beta). A d beyond (n − 1)/2 would put a negative number under the root and give NaN.
      const double e = 2.0 * d / (n - 1);
      return I0(beta * std::sqrt(1 - e * e)) / I0(beta);
    }
  }
  return 1;
}

// The count is the final N, while countLine shows the formula's result before any raising to odd.
// The band-stop Kaiser row therefore has 93 beside a line ending in 92.
struct Case {
  const char* name;
  DesignRequest request;
  DesignOptions options;
  WindowKind window;
  std::int32_t count;
  const char* countLine;  // the line that gives N, with "." as separator
};

// Without arguments the window is left to the table, the shape to the formula, and an even N is
// raised to odd.
DesignOptions Options(std::optional<WindowKind> window = std::nullopt,
                      std::optional<double> beta = std::nullopt, bool shortest = false,
                      EvenCount parity = EvenCount::RaiseToOdd) {
  DesignOptions options;
  options.window = window;
  options.beta = beta;
  options.shortest = shortest;
  options.parity = parity;
  return options;
}

// Every row of the window table, the adjustable Kaiser window with its shape
// from the formula and given, an N raised to odd and one kept even, the band
// kinds, and a design above the table's last bound.
const Case kCases[] = {
    {"rectangular", Request(FilterKind::LowPass, 1500, 0, 500, 8000, 20), Options(),
     WindowKind::Rectangular, 15, "Trunc(0.9·8000/500 + 1) = Trunc(15.400) = 15"},
    {"hanning, raised", Request(FilterKind::HighPass, 1500, 0, 500, 8000, 30), Options(),
     WindowKind::Hanning, 51, "Trunc(3.1·8000/500 + 1) = Trunc(50.600) = 50"},
    {"hamming", Request(FilterKind::LowPass, 1500, 0, 500, 8000, 50), Options(),
     WindowKind::Hamming, 53, "Trunc(3.3·8000/500 + 1) = Trunc(53.800) = 53"},
    {"blackman, band-pass", Request(FilterKind::BandPass, 1500, 2500, 500, 8000, 60), Options(),
     WindowKind::Blackman, 89, "Trunc(5.5·8000/500 + 1) = Trunc(89.000) = 89"},
    {"kaiser, band-stop", Request(FilterKind::BandStop, 1500, 2500, 500, 8000, 80), Options(),
     WindowKind::Kaiser, 93, "Trunc(5.71·8000/500 + 1) = Trunc(92.360) = 92"},
    {"kept even", Request(FilterKind::BandStop, 1500, 2500, 500, 8000, 80),
     Options(std::nullopt, std::nullopt, false, EvenCount::Keep), WindowKind::Kaiser, 92,
     "Trunc(92.360) = 92"},
    {"above the table", Request(FilterKind::LowPass, 1500, 0, 500, 8000, 120), Options(),
     WindowKind::Rectangular, 15, "Trunc(15.400) = 15"},
    {"named blackman", Request(FilterKind::LowPass, 1500, 0, 500, 8000, 30),
     Options(WindowKind::Blackman), WindowKind::Blackman, 89, "Trunc(89.000) = 89"},
    {"adjustable kaiser", Request(FilterKind::LowPass, 1500, 0, 500, 8000, 60),
     Options(WindowKind::AdjustableKaiser), WindowKind::AdjustableKaiser, 61,
     "(60 − 7.95)·8000/(2.285·2π·500) = 58.006"},
    {"adjustable kaiser, 30 dB", Request(FilterKind::HighPass, 1500, 0, 500, 8000, 30),
     Options(WindowKind::AdjustableKaiser), WindowKind::AdjustableKaiser, 27,
     "(30 − 7.95)·8000/(2.285·2π·500) = 24.573"},
    {"adjustable kaiser, beta given", Request(FilterKind::LowPass, 1500, 0, 500, 8000, 60),
     Options(WindowKind::AdjustableKaiser, 5.5), WindowKind::AdjustableKaiser, 61,
     "N = ⌈58.006⌉ + 1 = 60"},
};

// The working's numbers against a computation of its own: N before and after
// rounding, the shape, the cut-offs, and h[0] and the centre whose printed
// factors multiply to the report's line.
TEST(Working, NumbersOfEachStep) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The cases share one test body, so a failed ASSERT also ends the cases after it. The plan
    // must be checked before it is dereferenced below.
    const auto plan = PlanFor(c.request, c.options);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->window, c.window);
    ASSERT_EQ(plan->count, c.count);
    const Working working = WorkOut(c.request, c.options, *plan);
    const double fs = c.request.Fs, df = c.request.Df, a = c.request.Attenuation;
    if (c.window == WindowKind::AdjustableKaiser) {
      // For this window the unrounded figure is the span before the ceiling and the added 1. At 60
      // dB that is 58.006, then 59 + 1 = 60, which the plan raises to 61.
      const double span = (a - 7.95) * fs / (2.285 * 2 * std::numbers::pi * df);
      EXPECT_NEAR(working.count.unrounded, span, 1e-9);
      EXPECT_EQ(working.count.formula, static_cast<std::int32_t>(std::ceil(span)) + 1);
      // The shape formula changes at 50 dB, and the rows cover both branches: 60 dB gives
      // 0.1102·51.3 = 5.653, and 30 dB about 2.117.
      const double formula =
          a > 50 ? 0.1102 * (a - 8.7) : 0.5842 * std::pow(a - 21, 0.4) + 0.07886 * (a - 21);
      EXPECT_NEAR(working.window.formulaBeta, formula, 5e-4);
      // A given shape replaces the formula's, but formulaBeta is still worked out: the row with
      // 5.5 keeps 5.653 beside it.
      EXPECT_EQ(working.window.beta, c.options.beta.value_or(working.window.formulaBeta));
    } else {
      // The table is indexed by the enumerator's value, so its rows must stay in the enum's order.
      // Here the unrounded figure already includes the added 1: 0.9·16 + 1 = 15.4.
      const double factor = kWindows[static_cast<std::size_t>(c.window)].transitionFactor;
      EXPECT_NEAR(working.count.unrounded, factor * fs / df + 1, 1e-9);
    }
    // Both parities are needed: the kept-even row has a formula result of 92 and a count of 92, so
    // it must not be reported as raised.
    EXPECT_EQ(working.count.raised, working.count.formula % 2 == 0 && c.count % 2 == 1);
    const bool band = IsBandKind(c.request.Kind);
    // A cut-off lies half a transition width outside the pass band of a low-pass or band-pass.
    // With df = 500 a low-pass has (1500 + 250)/8000 = 0.21875, while a band kind has (1500 −
    // 250)/8000 = 0.15625.
    const double fc1 = (c.request.F1 + (band ? -df / 2 : df / 2)) / fs;
    const double fc2 = (c.request.F2 + df / 2) / fs;
    EXPECT_DOUBLE_EQ(plan->fc1, fc1);

    // The fixed Kaiser window takes its shape from the constant, the adjustable one from the plan.
    // The other windows ignore the value.
    const double beta = c.window == WindowKind::Kaiser ? kKaiserBeta : plan->beta;
    const CoefficientGenerator coefficient(c.request.Kind, *plan);
    for (const WorkedTap& tap : {working.first, working.centre}) {
      SCOPED_TRACE(tap.index);
      EXPECT_NEAR(tap.ideal, Ideal(c.request.Kind, fc1, fc2, tap.distance), 1e-12);
      EXPECT_NEAR(tap.window, Window(c.window, c.count, beta, tap.distance), 1e-9);
      // Exact equality is intended: the working must show the very coefficient the generator
      // yields, not a second calculation that agrees closely.
      EXPECT_EQ(tap.value, coefficient.At(tap.index));
      // The factors as the working prints them give the report's line.
      const double printed =
          std::stod(FormatFixed(tap.ideal, 9, ".")) * std::stod(FormatFixed(tap.window, 9, "."));
      // Rounding to nine decimals moves each factor by at most 5e-10, and neither factor exceeds 1
      // in size, so the product stays within about 1e-9.
      EXPECT_NEAR(printed, tap.value, 1e-8);
      EXPECT_EQ(FormatCoefficient(printed, "."), FormatCoefficient(tap.value, "."));
    }
    const auto lines = WorkingLines(working, ".");
    EXPECT_TRUE(Has(lines, c.countLine));
    // Integer division gives the first tap's distance for either parity: 7 for N = 15, and 45 for
    // N = 92.
    EXPECT_TRUE(Has(lines, "h[0]: d = " + std::to_string((c.count - 1) / 2)));
    EXPECT_TRUE(Has(lines, "→ " + FormatCoefficient(coefficient.At(0), ".")));
  }
}

// The words of the steps that differ by how the design was asked for.
TEST(Working, SaysHowTheDesignWasChosen) {
  struct Said {
    const char* name;
    DesignRequest request;
    DesignOptions options;
    const char* line;
  };
  const DesignRequest lowPass = Request(FilterKind::LowPass, 1500, 0, 500, 8000, 50);
  const Said cases[] = {
      {"table", lowPass, Options(), "44 dB < A = 50 dB ≤ 53 dB: prozorska funkcija Hammingova."},
      {"named", lowPass, Options(WindowKind::Blackman), "Zadana prozorska funkcija Blackman."},
      {"formula", Request(FilterKind::LowPass, 1500, 0, 500, 8000, 60),
       Options(WindowKind::AdjustableKaiser), "β = 0,1102·(A − 8,7) = 0,1102·(60 − 8,7) = 5,653"},
      {"given", Request(FilterKind::LowPass, 1500, 0, 500, 8000, 60),
       Options(WindowKind::AdjustableKaiser, 5.5),
       "sa zadanim oblikom β = 5,500 (formula za A = 60 dB daje 5,653)"},
      {"raised", Request(FilterKind::HighPass, 1500, 0, 500, 8000, 30), Options(),
       "N je paran: povećan na sljedeći neparan, N = 51."},
      {"kept even", Request(FilterKind::HighPass, 1500, 0, 500, 8000, 30),
       Options(std::nullopt, std::nullopt, false, EvenCount::Keep), "N je paran i zadržan"},
      {"above the table", Request(FilterKind::LowPass, 1500, 0, 500, 8000, 120), Options(),
       "je iznad granice tablice (90 dB)"},
      {"band cut-offs", Request(FilterKind::BandPass, 1500, 2500, 500, 8000, 60), Options(),
       "fc2 = (f2 + df/2)/fs = (2500 + 250)/8000 = 0,343750"},
  };
  for (const Said& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plan = PlanFor(c.request, c.options);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(Has(WorkingLines(WorkOut(c.request, c.options, *plan), ","), c.line));
  }
  // The shortest design: the shape the search tuned beside the formula's.
  const DesignRequest request = Request(FilterKind::LowPass, 1500, 0, 500, 8000, 50);
  // This plan comes from the search rather than PlanFor, so the shortest option has to be set
  // separately for WorkOut to word the steps accordingly. N is read from the result, which leaves
  // the test free of a fixed length.
  const MeetResult met = ShortestPassingDesign(request);
  ASSERT_EQ(met.outcome, MeetOutcome::Met);
  DesignOptions shortest;
  shortest.shortest = true;
  const auto lines = WorkingLines(WorkOut(request, shortest, met.plan), ",");
  EXPECT_TRUE(Has(lines, "Najkraći dizajn koji postiže A = 50 dB"));
  EXPECT_TRUE(Has(lines, "N = " + std::to_string(met.plan.count) + ": najmanji neparan N"));
}

// The marked lines typeset their subscripts and exponents as HTML, escape
// the rest, and read as the plain lines once the marks are dropped.
TEST(Working, MarkedLinesTypesetAndReadPlain) {
  // A high-pass at 30 dB with the adjustable window brings the exponent branch of the shape
  // formula, the negated low-pass and I0 into one working, so a single design covers the markup
  // checked below.
  const DesignRequest request = Request(FilterKind::HighPass, 1500, 0, 500, 8000, 30);
  const DesignOptions options = Options(WindowKind::AdjustableKaiser);
  const Working working = WorkOut(request, options, *PlanFor(request, options));
  const auto marked = WorkingMarkedLines(working, ",");
  const auto plain = WorkingLines(working, ",");
  // Equal sizes must hold before the loop, which indexes both lists with one counter.
  ASSERT_EQ(marked.size(), plain.size());
  std::string html;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    EXPECT_EQ(PlainWorkingLine(marked[i]), plain[i]);
    // The newline keeps a fragment from matching across the end of one line and the start of the
    // next.
    html += WorkingLineHtml(marked[i]) + "\n";
  }
  EXPECT_TRUE(Has(plain, "β = 0,5842·(A − 21)^0,4 + 0,07886·(A − 21)"));
  EXPECT_TRUE(Has({html}, "β = 0,5842·(A − 21)<sup>0,4</sup> + 0,07886·(A − 21)"));
  EXPECT_TRUE(Has({html}, "f<sub>c1</sub> = (f1 + df/2)/fs"));
  EXPECT_TRUE(Has({html}, "h<sub>d</sub>(d) = −L(d, f<sub>c1</sub>)"));
  EXPECT_TRUE(Has({html}, "w(d) = I<sub>0</sub>(β·√"));
  EXPECT_EQ(WorkingLineHtml("a < b & \"c\" > d"), "a &lt; b &amp; &quot;c&quot; &gt; d");
  // U+E000 is a private-use code point, so one left in the HTML would reach the reader as a stray
  // character.
  EXPECT_EQ(html.find("\uE000"), std::string::npos);
}

TEST(FormatSignificant, KeepsTheDigitsOfSmallValues) {
  EXPECT_EQ(FormatSignificant(0.21875, 6, ","), "0,218750");
  EXPECT_EQ(FormatSignificant(0.0625, 6, "."), "0.0625000");
  EXPECT_EQ(FormatSignificant(1.5e-8, 6, ","), "1,50000e-08");
  EXPECT_EQ(FormatSignificant(12.5, 6, "."), "12.5000");
}

}  // namespace
}  // namespace korvena
