// Response analysis of long designs: coefficients, FFT grid and figures, for
// about 1e5 and 1e6 coefficients, and the search for the shortest passing
// design. The window opens its response dialog for up
// to 1e5 coefficients, so that size should stay well under 0.5 s.
#include <benchmark/benchmark.h>

#include <cmath>

#include "korvena/analysis.h"
#include "korvena/engine.h"
#include "korvena/shortest_design.h"

namespace {

// A low-pass request of about `count` coefficients with the window chosen for
// attenuationDb, and a transition of 10 Hz.
korvena::DesignRequest LowPassOf(std::int64_t count, std::int32_t attenuationDb) {
  const auto window = korvena::ChooseWindow(attenuationDb);
  const double factor = korvena::kWindows[static_cast<std::size_t>(window)].transitionFactor;
  const auto fs = static_cast<std::int32_t>(std::lround(static_cast<double>(count) * 10 / factor));
  return {korvena::FilterKind::LowPass, fs, fs / 5, 0, 10, attenuationDb};
}

void SetCounters(benchmark::State& state, const korvena::DesignRequest& request) {
  const auto analysis = korvena::AnalyseDesign(request, *korvena::PlanDesign(request));
  state.counters["N"] = analysis ? analysis->count : 0;
  state.counters["grid"] = analysis ? static_cast<double>(analysis->magnitude.size()) : 0;
}

void BM_AnalyseDesign(benchmark::State& state) {
  const auto request = LowPassOf(state.range(0), static_cast<std::int32_t>(state.range(1)));
  const korvena::DesignPlan plan = *korvena::PlanDesign(request);
  for (auto _ : state) {
    auto analysis = korvena::AnalyseDesign(request, plan);
    benchmark::DoNotOptimize(analysis);
  }
  SetCounters(state, request);
}
// Hamming (50 dB) and Kaiser (80 dB), the cheapest and dearest windows.
BENCHMARK(BM_AnalyseDesign)
    ->ArgsProduct({{100000, 1000000}, {50, 80}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The coefficients alone, to tell them apart from the grid and the figures.
void BM_DesignCoefficients(benchmark::State& state) {
  const auto request = LowPassOf(state.range(0), static_cast<std::int32_t>(state.range(1)));
  const korvena::DesignPlan plan = *korvena::PlanDesign(request);
  for (auto _ : state) {
    auto h = korvena::DesignCoefficients(request, plan);
    benchmark::DoNotOptimize(h.data());
  }
}
BENCHMARK(BM_DesignCoefficients)
    ->ArgsProduct({{100000, 1000000}, {50, 80}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// The search for the shortest design that attains its request, for designs of
// about 1e3 and 1e5 coefficients: Hamming at 53 dB falls a little short of
// its table bound and needs a few more taps; Kaiser at 90 dB too.
void BM_ShortestPassingDesign(benchmark::State& state) {
  const auto request = LowPassOf(state.range(0), static_cast<std::int32_t>(state.range(1)));
  korvena::MeetResult met;
  for (auto _ : state) {
    met = korvena::ShortestPassingDesign(request);
    benchmark::DoNotOptimize(met.plan.count);
  }
  state.counters["N_formula"] = korvena::PlanDesign(request)->count;
  state.counters["N_met"] = met.outcome == korvena::MeetOutcome::Met ? met.plan.count : 0;
}
BENCHMARK(BM_ShortestPassingDesign)
    ->ArgsProduct({{1000, 100000}, {53, 90}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
