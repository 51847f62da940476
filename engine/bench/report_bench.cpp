// Report throughput: lines per second for a million-coefficient design with
// each window, and bytes per second of long Hamming reports. Goal: at least
// 20 million lines a second with Hamming.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "korvena/analysis.h"
#include "korvena/engine.h"
#include "korvena/export.h"

namespace {

// Collects lines the way the command-line tool does, into a buffer that is
// emptied every 64 KiB.
class BufferSink final : public korvena::ReportSink {
 public:
  BufferSink() { buffer_.reserve(1 << 17); }
  bool Line(std::string_view text) override {
    buffer_ += text;
    buffer_ += '\n';
    if (buffer_.size() >= (1 << 16)) {
      benchmark::DoNotOptimize(buffer_.data());
      buffer_.clear();
    }
    return true;
  }

 private:
  std::string buffer_;
};

// A low-pass request of about a million coefficients with the window chosen
// for attenuationDb.
korvena::DesignRequest MillionTaps(std::int32_t attenuationDb) {
  const auto window = korvena::ChooseWindow(attenuationDb);
  const double factor = korvena::kWindows[static_cast<std::size_t>(window)].transitionFactor;
  const std::int32_t fs = static_cast<std::int32_t>(std::lround(1e7 / factor));
  return {korvena::FilterKind::LowPass, fs, fs / 5, 0, 10, attenuationDb};
}

void BM_Report(benchmark::State& state) {
  const auto request = MillionTaps(static_cast<std::int32_t>(state.range(0)));
  const korvena::DesignPlan plan = *korvena::PlanDesign(request);
  const std::int64_t lines = plan.count + 14;
  for (auto _ : state) {
    BufferSink sink;
    korvena::WriteReport(request, plan, ".", sink);
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.SetLabel(std::string(korvena::kWindows[static_cast<std::size_t>(korvena::ChooseWindow(
                                                   static_cast<std::int32_t>(state.range(0))))]
                                 .label));
}
// One attenuation per window: rectangular, Hanning, Hamming, Blackman, Kaiser.
BENCHMARK(BM_Report)->Arg(20)->Arg(30)->Arg(50)->Arg(60)->Arg(80)->Unit(benchmark::kMillisecond);

// Counts the bytes of the lines it takes, a line end each: the report's own
// cost, with next to nothing spent in the sink.
class ByteCounter final : public korvena::ReportSink {
 public:
  bool Line(std::string_view text) override {
    bytes += text.size() + 1;
    return true;
  }
  std::int64_t bytes = 0;
};

// A Hamming report of exactly range(0) coefficients, whole: by WriteReport
// (range(1) 0) or by ReportLines::Write of every line (range(1) 1). Real
// time, as the report may be written by more threads than the calling one.
void BM_ReportBytes(benchmark::State& state) {
  const auto request = MillionTaps(50);
  const korvena::DesignPlan plan = *korvena::PlanWith(request, korvena::WindowKind::Hamming,
                                                      static_cast<std::int32_t>(state.range(0)));
  const korvena::ReportLines lines(request, plan, ".");
  std::int64_t bytes = 0;
  for (auto _ : state) {
    ByteCounter sink;
    if (state.range(1) == 0) {
      korvena::WriteReport(request, plan, ".", sink);
    } else {
      lines.Write(0, lines.Count(), sink);
    }
    bytes = sink.bytes;
  }
  state.SetItemsProcessed(state.iterations() * lines.Count());
  state.SetBytesProcessed(state.iterations() * bytes);
}
// A third of a million, a million (both short enough to reprint the mirrored
// half's values) and ten million coefficients.
BENCHMARK(BM_ReportBytes)
    ->ArgNames({"N", "lines"})
    ->ArgsProduct({{300001, 1000001, 10000001}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FormatCoefficient(benchmark::State& state) {
  std::string out;
  double value = -0.5;
  for (auto _ : state) {
    out.clear();
    out = korvena::FormatCoefficient(value, ".");
    benchmark::DoNotOptimize(out.data());
    value += 1e-7;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatCoefficient);

}  // namespace

// Each export format of a Hamming design of 2,097,151 coefficients, the
// longest the analysis measures (Fs 635500 Hz, Df 1 Hz): with the figures
// its comment states measured as the command line and the window measure
// them (measured = 1), and without (0), which takes no FFT.
void BM_Export(benchmark::State& state) {
  const korvena::DesignRequest request{korvena::FilterKind::LowPass, 635500, 100000, 0, 1, 50};
  const korvena::DesignPlan plan = *korvena::PlanDesign(request);
  const auto format = static_cast<korvena::ExportFormat>(state.range(0));
  const bool measured = state.range(1) == 1 && korvena::ExportFormatOf(format).statesFigures;
  for (auto _ : state) {
    std::optional<korvena::DesignSummary> figures;
    if (measured) {
      figures = korvena::SummariseDesign(request, plan, korvena::ExportFormatOf(format).fixed);
    }
    BufferSink sink;
    korvena::WriteExport(format, request, plan, figures ? &*figures : nullptr, sink);
  }
  state.SetItemsProcessed(state.iterations() * plan.count);
  state.counters["N"] = plan.count;
}
BENCHMARK(BM_Export)
    ->ArgNames({"format", "measured"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(korvena::ExportFormat::Octave),
                                               1),
                   {0, 1}})
    ->Unit(benchmark::kMillisecond);
