#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "korvena/engine.h"
#include "reference.h"

namespace korvena {
namespace {

std::vector<std::string> Report(const DesignRequest& request, std::string_view separator = ".",
                                EvenCount even = EvenCount::RaiseToOdd) {
  std::vector<std::string> lines;
  EXPECT_TRUE(DesignFilter(request, lines, separator, even));
  return lines;
}

std::vector<std::string> ReadLines(const std::string& name) {
  std::ifstream file(std::string(KORVENA_TEST_DATA) + "/reports/" + name);
  EXPECT_TRUE(file) << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// The line of coefficient k.
std::string CoefficientLine(const std::vector<std::string>& lines, int k) {
  const std::string prefix = "  h[" + std::to_string(k) + "]";
  for (const auto& line : lines) {
    if (line.starts_with(prefix)) return line;
  }
  return "(no line for h[" + std::to_string(k) + "])";
}

struct WholeReport {
  DesignRequest request;
  EvenCount even;
  const char* file;
  friend void PrintTo(const WholeReport& c, std::ostream* os) { *os << c.file; }
};

class WholeReportTest : public testing::TestWithParam<WholeReport> {};

TEST_P(WholeReportTest, MatchesReference) {
  EXPECT_EQ(Report(GetParam().request, ".", GetParam().even), ReadLines(GetParam().file));
}

// The four worked designs. Hamming N 53 and Blackman N 89 are odd from the
// formula and list the same either way; Kaiser N 92 and Hanning N 50 are even
// and list N + 1 coefficients, or, kept even, N with the centre value twice.
constexpr DesignRequest kBandStop80{FilterKind::BandStop, 8000, 1500, 2500, 500, 80};
constexpr DesignRequest kHighPass30{FilterKind::HighPass, 8000, 1500, 2500, 500, 30};
INSTANTIATE_TEST_SUITE_P(
    Designs, WholeReportTest,
    testing::Values(WholeReport{{FilterKind::LowPass, 8000, 1500, 2500, 500, 50},
                                EvenCount::RaiseToOdd,
                                "lowpass_hamming.txt"},
                    WholeReport{{FilterKind::LowPass, 8000, 1500, 2500, 500, 50},
                                EvenCount::Keep,
                                "lowpass_hamming.txt"},
                    WholeReport{{FilterKind::BandPass, 8000, 1500, 2500, 500, 60},
                                EvenCount::RaiseToOdd,
                                "bandpass_blackman.txt"},
                    WholeReport{{FilterKind::BandPass, 8000, 1500, 2500, 500, 60},
                                EvenCount::Keep,
                                "bandpass_blackman.txt"},
                    WholeReport{kBandStop80, EvenCount::RaiseToOdd, "bandstop_kaiser.txt"},
                    WholeReport{kBandStop80, EvenCount::Keep, "bandstop_kaiser_keep_even.txt"},
                    WholeReport{kHighPass30, EvenCount::RaiseToOdd, "highpass_hanning.txt"},
                    WholeReport{kHighPass30, EvenCount::Keep, "highpass_hanning_keep_even.txt"}));

TEST(DesignFilter, DefaultRequestWithComma) {
  const auto lines = Report({FilterKind::LowPass, 8000, 1500, 2500, 500, 50}, ",");
  ASSERT_EQ(lines.size(), 14u + 53u);
  EXPECT_EQ(lines[13], "");
  EXPECT_EQ(lines[14], "  h[0]  = -0,000914");
  EXPECT_EQ(lines[14 + 26], "  h[26] = +0,437500");
  EXPECT_EQ(lines.back(), "  h[52] = -0,000914");
}

TEST(DesignFilter, SelectedLines) {
  const DesignRequest tie{FilterKind::LowPass, 128, 2, 2500, 1, 20};
  const struct {
    DesignRequest request;
    EvenCount even;
    int k;
    const char* line;
  } cases[] = {
      // The centre 5/128 is a tie at the sixth decimal: N = 117 has it at
      // h[58] alone, N = 116 kept even at h[57] and h[58].
      {tie, EvenCount::RaiseToOdd, 58, "  h[58] = +0.039063"},
      {tie, EvenCount::RaiseToOdd, 57, "  h[57] = +0.038965"},
      {tie, EvenCount::Keep, 57, "  h[57] = +0.039063"},
      {tie, EvenCount::Keep, 58, "  h[58] = +0.039063"},
      // One- and two-digit indices line up; longer ones are not aligned.
      {tie, EvenCount::Keep, 9, "  h[9]  = -0.002538"},
      {tie, EvenCount::Keep, 10, "  h[10] = -0.003338"},
      {tie, EvenCount::Keep, 100, "  h[100] = -0.006851"},
      {kBandStop80, EvenCount::RaiseToOdd, 46, "  h[46] = +0.625000"},
      {kBandStop80, EvenCount::RaiseToOdd, 45, "  h[45] = +0.000000"},
      {kBandStop80, EvenCount::Keep, 45, "  h[45] = +0.625000"},
      {kBandStop80, EvenCount::Keep, 46, "  h[46] = +0.625000"},
      {kHighPass30, EvenCount::RaiseToOdd, 25, "  h[25] = +0.562500"},
      {kHighPass30, EvenCount::Keep, 24, "  h[24] = +0.562500"},
      {{FilterKind::BandPass, 8000, 1500, 2500, 500, 60},
       EvenCount::RaiseToOdd,
       43,
       "  h[43] = +0.000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CoefficientLine(Report(c.request, ".", c.even), c.k), c.line);
  }
}

TEST(DesignFilter, CountLines) {
  const struct {
    DesignRequest request;
    const char* window;
    const char* count;
    const char* keptEven;
  } cases[] = {
      {{FilterKind::LowPass, 1000, 100, 0, 100, 20}, "Pravougaona", "9", "9"},
      {{FilterKind::LowPass, 1000, 100, 0, 100, 30}, "Hanningova", "31", "31"},
      {{FilterKind::LowPass, 100, 10, 0, 3, 50}, "Hammingova", "111", "110"},
      {{FilterKind::LowPass, 8000, 1500, 0, 500, 91}, "Pravougaona", "15", "15"},
  };
  for (const auto& c : cases) {
    const auto lines = Report(c.request);
    EXPECT_EQ(lines[10], std::string("  Prozorska funckija: ") + c.window);
    EXPECT_EQ(lines[11], std::string("  Broj koeficijenata: ") + c.count);
    EXPECT_EQ(Report(c.request, ".", EvenCount::Keep)[11],
              std::string("  Broj koeficijenata: ") + c.keptEven);
  }
}

TEST(DesignFilter, SingleCoefficientHoldsTheCentre) {
  // Df above D * Fs for every window: N = 1 and the one line is the centre.
  for (const std::int32_t attenuation : {20, 30, 50, 60, 80}) {
    const auto lines = Report({FilterKind::HighPass, 8000, 60000, 0, 50000, attenuation});
    ASSERT_EQ(lines.size(), 15u) << attenuation << " dB";
    EXPECT_EQ(lines[11], "  Broj koeficijenata: 1");
    // fc1 = (60000 + 25000) / 8000 = 10.625; the centre is 1 - 2 fc1.
    EXPECT_EQ(lines[14], "  h[0]  = -20.250000") << attenuation << " dB";
  }
}

TEST(DesignFilter, ReplacesEarlierLines) {
  std::vector<std::string> lines = {"old", "lines"};
  EXPECT_TRUE(DesignFilter({FilterKind::LowPass, 8000, 1500, 2500, 500, 50}, lines, "."));
  EXPECT_EQ(lines.front(), "Specifikacije");
}

TEST(DesignFilter, CountThatDoesNotFitWritesNothing) {
  const DesignRequest cases[] = {
      {FilterKind::LowPass, 0, 1500, 2500, 500, 50},
      {FilterKind::LowPass, 8000, 1500, 2500, 0, 50},
      {FilterKind::LowPass, 8000, 1500, 2500, -500, 50},
      {FilterKind::LowPass, std::numeric_limits<std::int32_t>::max(), 1500, 2500, 1, 80},
  };
  for (const auto& request : cases) {
    std::vector<std::string> lines = {"old"};
    EXPECT_FALSE(DesignFilter(request, lines, "."));
    EXPECT_TRUE(lines.empty());
  }
}

// Counts the lines it takes, and refuses every line after the first `take`.
struct CountingSink final : ReportSink {
  explicit CountingSink(std::size_t take = SIZE_MAX) : take(take) {}
  bool Line(std::string_view text) override {
    ++lines;
    last = text;
    return lines < take;
  }
  std::size_t take;
  std::size_t lines = 0;
  std::string last;
};

TEST(WriteReport, StreamsLinesInOrder) {
  CountingSink sink;
  // N = Trunc(5.71 / (1 / 200000) + 1) = 1142000, 5.71 being stored a hair
  // low, and one more to make it odd.
  const DesignRequest request{FilterKind::LowPass, 200000, 1000, 0, 1, 80};
  ASSERT_TRUE(WriteReport(request, *PlanDesign(request), ".", sink));
  EXPECT_EQ(sink.lines, 14u + 1142001u);
  EXPECT_EQ(sink.last, "  h[1142000] = +0.000000");
}

TEST(WriteReport, StopsWhenTheSinkDoes) {
  // Kaiser, N 571000000: a sink that stops takes no line after it.
  const DesignRequest request{FilterKind::LowPass, 100000000, 1500, 0, 1, 80};
  for (const std::size_t take : {1u, 14u, 20u}) {
    CountingSink sink(take);
    EXPECT_FALSE(WriteReport(request, *PlanDesign(request), ".", sink));
    EXPECT_EQ(sink.lines, take);
  }
}

TEST(WriteReport, PlanIsWrittenAsGiven) {
  // Another window and N than the request's own: the head names them, the
  // request's figures stay.
  const DesignRequest request{FilterKind::LowPass, 8000, 1500, 2500, 500, 50};
  DesignPlan plan = *PlanDesign(request);
  plan.window = WindowKind::Blackman;
  plan.count = 3;
  LineCollector sink;
  ASSERT_TRUE(WriteReport(request, plan, ".", sink));
  const std::vector<std::string>& lines = sink.lines;
  ASSERT_EQ(lines.size(), 14u + 3u);
  EXPECT_EQ(lines[6], "  Slabljenje : 50 dB");
  EXPECT_EQ(lines[10], "  Prozorska funckija: Blackman");
  EXPECT_EQ(lines[11], "  Broj koeficijenata: 3");
  EXPECT_EQ(lines[15], "  h[1]  = +0.437500");
  // Blackman at the ends of three taps is zero but for rounding.
  EXPECT_EQ(lines[14], "  h[0]  = +0.000000");
}

// The adjustable Kaiser window's line names its shape with three decimals
// in the report's separator; its values are the window's, the centre the
// ideal response's.
TEST(WriteReport, AdjustableKaiserNamesItsShape) {
  const DesignRequest request{FilterKind::LowPass, 8000, 1500, 2500, 500, 60};
  const DesignPlan plan = *PlanKaiser(request);
  EXPECT_EQ(plan.beta, 5.653);
  LineCollector sink;
  ASSERT_TRUE(WriteReport(request, plan, ",", sink));
  const std::vector<std::string>& lines = sink.lines;
  EXPECT_EQ(lines[10], "  Prozorska funckija: Kaizer, beta = 5,653");
  // N - 1 >= 52.05 / (2.285 * 2 pi * 0.0625) = 58.006: N 60, made odd.
  EXPECT_EQ(lines[11], "  Broj koeficijenata: 61");
  EXPECT_EQ(lines[14 + 30], "  h[30] = +0,437500");
  EXPECT_EQ(lines[14].substr(10), lines[14 + 60].substr(10));  // mirrored: the same value
  EXPECT_EQ(PlanEcho(*PlanKaiser(request, 12.5), ".")[0],
            "  Prozorska funckija: Kaizer, beta = 12.500");
}

TEST(WriteReport, PlanOfNoCoefficientsListsNone) {
  const DesignRequest request{FilterKind::LowPass, 8000, 1500, 2500, 500, 50};
  for (const std::int32_t count : {0, -5, std::numeric_limits<std::int32_t>::min()}) {
    DesignPlan plan = *PlanDesign(request);
    plan.count = count;
    CountingSink sink;
    EXPECT_TRUE(WriteReport(request, plan, ".", sink));
    EXPECT_EQ(sink.lines, 14u) << count;
  }
}

}  // namespace
}  // namespace korvena

namespace korvena {
namespace {

// Any line of ReportLines is the line WriteReport writes at that place: every
// kind, a single coefficient, a kept-even listing, and a long report sampled
// at its ends, its middle and here and there.
TEST(ReportLines, AreTheReportsLines) {
  const struct {
    DesignRequest request;
    EvenCount even;
  } cases[] = {
      {{FilterKind::LowPass, 8000, 1500, 2500, 500, 50}, EvenCount::RaiseToOdd},
      {{FilterKind::HighPass, 8000, 1500, 2500, 500, 30}, EvenCount::RaiseToOdd},
      {{FilterKind::BandPass, 8000, 1500, 2500, 500, 60}, EvenCount::RaiseToOdd},
      {{FilterKind::BandStop, 8000, 1500, 2500, 500, 80}, EvenCount::Keep},
      {{FilterKind::HighPass, 8000, 60000, 0, 50000, 20}, EvenCount::RaiseToOdd},
      // N 1142001: its lines are sampled below.
      {{FilterKind::LowPass, 200000, 1000, 0, 1, 80}, EvenCount::RaiseToOdd},
  };
  for (const auto& c : cases) {
    const DesignPlan plan = *PlanDesign(c.request, c.even);
    const ReportLines lines(c.request, plan, ",");
    LineCollector sink;
    ASSERT_TRUE(WriteReport(c.request, plan, ",", sink));
    const std::vector<std::string>& written = sink.lines;
    ASSERT_EQ(lines.Count(), static_cast<std::int64_t>(written.size()));
    EXPECT_EQ(lines.HeadCount(), IsBandKind(c.request.Kind) ? 15 : 14);
    const auto total = static_cast<std::int64_t>(written.size());
    std::vector<std::int64_t> sampled;
    if (total < 5000) {
      for (std::int64_t i = 0; i < total; ++i) sampled.push_back(i);
    } else {
      for (std::int64_t i = 0; i < 40; ++i) sampled.push_back(i);
      for (std::int64_t i = total - 40; i < total; ++i) sampled.push_back(i);
      for (std::int64_t i = 0; i < 2000; ++i) sampled.push_back(i * 7919 % total);
      sampled.push_back(14 + plan.count / 2);
    }
    for (const std::int64_t i : sampled) {
      ASSERT_EQ(lines.Line(i), written[static_cast<std::size_t>(i)]) << "line " << i;
    }
    EXPECT_EQ(lines.Line(-1), "");
    EXPECT_EQ(lines.Line(total), "");

    // Runs of lines: the whole, the head alone, across the head's end, across
    // the centre, the mirrored half, the last line, and clamped at both ends.
    const std::int64_t centre = lines.HeadCount() + plan.count / 2;
    const std::pair<std::int64_t, std::int64_t> runs[] = {
        {0, total},
        {0, lines.HeadCount()},
        {10, lines.HeadCount() + 3},
        {centre - 2, centre + 3},
        {centre, total},
        {total - 1, total},
        {-5, 3},
        {total - 2, total + 9},
    };
    for (const auto& [first, last] : runs) {
      LineCollector run;
      ASSERT_TRUE(lines.Write(first, last, run));
      const auto begin = written.begin() + std::max<std::int64_t>(first, 0);
      const auto end = written.begin() + std::min(last, total);
      EXPECT_EQ(run.lines, std::vector<std::string>(begin, end)) << first << ".." << last;
    }
  }
  EXPECT_EQ(ReportLines().Count(), 0);
}

TEST(ReportLines, LongestReportEndsWhereExpected) {
  // Kaiser at Fs 100 MHz and Df 1 Hz: N 571000001, the most the fields allow.
  const DesignRequest request{FilterKind::LowPass, 100000000, 1500, 0, 1, 80};
  const ReportLines lines(request, *PlanDesign(request), ".");
  EXPECT_EQ(lines.Count(), 14 + 571000001);
  EXPECT_EQ(lines.Line(lines.Count() - 1), "  h[571000000] = +0.000000");
  EXPECT_EQ(lines.Line(14 + 285500000), "  h[285500000] = +0.000030");
}

}  // namespace
}  // namespace korvena
