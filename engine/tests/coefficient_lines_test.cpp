// Coefficient lines printed by worker threads are those the calling thread
// prints, byte for byte, and those of a printer that keeps no values; a run
// on workers stops and throws as one on the calling thread does.
#include "coefficient_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#include "korvena/engine.h"

namespace korvena::detail {
namespace {

// The text of every line a sink takes, each followed by a line end.
class TextSink final : public ReportSink {
 public:
  bool Line(std::string_view text) override {
    all += text;
    all += '\n';
    ++lines;
    return true;
  }
  std::string all;
  std::int64_t lines = 0;
};

struct Case {
  const char* name;
  DesignRequest request;
  DesignPlan plan;
  std::string_view separator;
  std::int32_t first;
  std::int32_t last;  // -1: N
};

std::int32_t LastOf(const Case& c) { return c.last < 0 ? c.plan.count : c.last; }

// Lines first..last-1 as a printer that keeps nothing prints them, one by one.
std::string Fresh(const Case& c) {
  CoefficientPrinter printer(CoefficientGenerator(c.request.Kind, c.plan), c.plan.count,
                             c.separator);
  std::string line(printer.LineRoom(), '\0');
  std::string all;
  for (std::int32_t k = c.first; k < LastOf(c); ++k) {
    all.append(line.data(), printer.Print(line.data(), k));
    all += '\n';
  }
  return all;
}

std::string Written(const Case& c, RunLayout layout) {
  TextSink sink;
  EXPECT_TRUE(WriteCoefficientLines(CoefficientGenerator(c.request.Kind, c.plan), c.plan.count,
                                    c.first, LastOf(c), c.separator, sink, layout));
  return sink.all;
}

// Empty when the texts are equal; else the first line where they differ.
std::string FirstDifference(const std::string& got, const std::string& expected) {
  if (got == expected) return {};
  const auto at = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  const auto lineStart = [](const std::string& text, std::size_t i) {
    const std::size_t end = text.find('\n', i);
    const std::size_t begin = i == 0 ? 0 : text.rfind('\n', i - 1) + 1;
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  };
  const auto offset = static_cast<std::size_t>(at.first - got.begin());
  return "got \"" + lineStart(got, offset) + "\", expected \"" + lineStart(expected, offset) +
         "\" (" + std::to_string(got.size()) + " and " + std::to_string(expected.size()) +
         " bytes)";
}

DesignPlan Plan(const DesignRequest& request, std::int32_t n) {
  return *PlanWith(request, ChooseWindow(request.Attenuation), n);
}

constexpr DesignRequest kLowPass{FilterKind::LowPass, 100000000, 1500, 0, 33, 50};
constexpr DesignRequest kRectangular{FilterKind::LowPass, 4660337, 1500, 0, 2, 20};
constexpr DesignRequest kBandStop{FilterKind::BandStop, 10000000, 150000, 2500000, 10, 80};
constexpr DesignRequest kHighPass{FilterKind::HighPass, 10000000, 150000, 0, 22, 60};
constexpr DesignRequest kBandPass{FilterKind::BandPass, 5000000, 100000, 1000000, 3, 30};
constexpr std::int32_t kLastKept = 2 * kMaxKeptDistances;  // N of the longest list that keeps

// Long lists with the batches of the reports: the whole of them, with kept
// values and without, at the edge of keeping them (an odd and an even list
// that keep, the first that does not), separators of one and two bytes, and
// runs that start and end anywhere.
TEST(CoefficientLines, WorkersPrintTheCallingThreadsBytes) {
  const Case cases[] = {
      {"Hamming 1000001", kLowPass, Plan(kLowPass, 1000001), ".", 0, -1},
      {"last odd N that keeps", kRectangular, Plan(kRectangular, kLastKept - 1), ".", 0, -1},
      {"last even N that keeps", kRectangular, Plan(kRectangular, kLastKept), ",", 0, -1},
      {"first N that does not keep", kRectangular, Plan(kRectangular, kLastKept + 1), "٫", 0, -1},
      {"Kaiser band-stop", kBandStop, Plan(kBandStop, 300001), "٫", 0, -1},
      {"Blackman high-pass, even", kHighPass, Plan(kHighPass, 400000), ",", 0, -1},
      {"across the middle", kBandPass, Plan(kBandPass, 1000001), ",", 123457, 876543},
      {"first half", kBandPass, Plan(kBandPass, 1000001), ",", 7, 500000},
      {"second half", kBandPass, Plan(kBandPass, 1000001), ",", 500001, 1000001},
  };
  for (const Case& c : cases) {
    const std::string expected = Fresh(c);
    EXPECT_EQ(FirstDifference(Written(c, {}), expected), "") << c.name << ", calling thread";
    EXPECT_EQ(FirstDifference(Written(c, {.workers = 2}), expected), "") << c.name << ", 2 workers";
  }
}

// Short lists cut into batches of a few lines, so that every way a run and
// the batches can meet is met: lists of one to a few taps, odd and even,
// runs that start and end in any batch, values of hundreds of digits that
// make a batch grow, NaN, and a separator of many bytes.
TEST(CoefficientLines, SmallBatchesPrintTheCallingThreadsBytes) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  const DesignRequest request{FilterKind::BandPass, 8000, 1500, 2500, 500, 60};
  const DesignPlan huge{WindowKind::Rectangular, 301, 1e300, 2e300};
  const DesignPlan nan{WindowKind::Hamming, 77, kNan, 0.25};
  const std::string longSeparator(40, '#');
  const Case cases[] = {
      {"N 1", request, Plan(request, 1), ".", 0, -1},
      {"N 2", request, Plan(request, 2), ".", 0, -1},
      {"N 3", request, Plan(request, 3), ".", 0, -1},
      {"N 4", request, Plan(request, 4), ".", 0, -1},
      {"N 89", request, Plan(request, 89), ".", 0, -1},
      {"N 92", request, Plan(request, 92), "٫", 0, -1},
      {"N 92, across the middle", request, Plan(request, 92), ",", 40, 50},
      {"N 1001, a tail", request, Plan(request, 1001), ",", 999, 1001},
      {"N 1001, the middle line", request, Plan(request, 1001), ",", 500, 501},
      {"values of 300 digits", request, huge, ".", 0, -1},
      {"NaN", request, nan, ".", 0, -1},
      {"a separator of 40 bytes", request, Plan(request, 201), longSeparator, 0, -1},
  };
  for (const Case& c : cases) {
    const std::string expected = Fresh(c);
    EXPECT_EQ(FirstDifference(Written(c, {}), expected), "") << c.name;
    for (const int workers : {1, 2}) {
      for (const std::int32_t batch : {2, 3, 7, 64}) {
        EXPECT_EQ(FirstDifference(Written(c, {workers, batch}), expected), "")
            << c.name << ", " << workers << " workers, batches of " << batch;
      }
    }
  }
}

// Refuses every line after the first `take`.
class StoppingSink final : public ReportSink {
 public:
  explicit StoppingSink(std::int64_t take) : take_(take) {}
  bool Line(std::string_view text) override {
    ++lines;
    last = text;
    return lines < take_;
  }
  std::int64_t lines = 0;
  std::string last;

 private:
  std::int64_t take_;
};

TEST(CoefficientLines, WorkersStopWhenTheSinkDoes) {
  const DesignPlan plan = Plan(kLowPass, 100001);
  const CoefficientGenerator generator(kLowPass.Kind, plan);
  constexpr std::int32_t kBatch = 1000;
  for (const RunLayout layout : {RunLayout{}, RunLayout{1, kBatch}, RunLayout{2, kBatch}}) {
    // In the first batch, at either side of a batch's end, mid-list and at
    // the last line.
    for (const std::int64_t take : {1, kBatch - 1, kBatch, kBatch + 1, 50000, 100001}) {
      StoppingSink sink(take);
      EXPECT_FALSE(WriteCoefficientLines(generator, plan.count, 0, plan.count, ".", sink, layout));
      EXPECT_EQ(sink.lines, take) << layout.workers << " workers";
      const ReportLines report(kLowPass, plan, ".");
      EXPECT_EQ(sink.last, report.Line(report.HeadCount() + take - 1)) << take;
    }
  }
}

TEST(CoefficientLines, WhatTheSinkThrowsComesOut) {
  // Thrown in the calling thread while the workers print: they are stopped
  // and joined on the way out.
  struct Throwing final : ReportSink {
    bool Line(std::string_view) override {
      if (++lines == 5000) throw std::runtime_error("sink");
      return true;
    }
    int lines = 0;
  };
  const DesignPlan plan = Plan(kBandStop, 300001);
  for (const RunLayout layout : {RunLayout{}, RunLayout{2}}) {
    Throwing sink;
    EXPECT_THROW(WriteCoefficientLines(CoefficientGenerator(kBandStop.Kind, plan), plan.count, 0,
                                       plan.count, ".", sink, layout),
                 std::runtime_error);
    EXPECT_EQ(sink.lines, 5000);
  }
}

}  // namespace
}  // namespace korvena::detail
