// Response analysis of long designs: coefficients, FFT grid and figures, for
// about 1e5 and 1e6 coefficients and the longest analysed, and the search for
// the shortest passing design. The window opens its response dialog for up
// to 1e5 coefficients, so that size should stay well under 0.5 s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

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

// The plan of LowPassOf(count, attenuationDb) with exactly count coefficients
// (made odd), whatever the formula gives.
korvena::DesignPlan PlanOf(const korvena::DesignRequest& request, std::int64_t count) {
  return *korvena::PlanWith(request, korvena::ChooseWindow(request.Attenuation),
                            static_cast<std::int32_t>(count | 1));
}

void SetCounters(benchmark::State& state, const korvena::DesignRequest& request,
                 const korvena::DesignPlan& plan) {
  const auto analysis = korvena::AnalyseDesign(request, plan);
  state.counters["N"] = analysis ? analysis->count : 0;
  state.counters["grid"] = analysis ? static_cast<double>(analysis->magnitude.size()) : 0;
}

void BM_AnalyseDesign(benchmark::State& state) {
  const auto request = LowPassOf(state.range(0), static_cast<std::int32_t>(state.range(1)));
  const korvena::DesignPlan plan = PlanOf(request, state.range(0));
  for (auto _ : state) {
    auto analysis = korvena::AnalyseDesign(request, plan);
    benchmark::DoNotOptimize(analysis);
  }
  SetCounters(state, request, plan);
}
// Hamming (50 dB) and Kaiser (80 dB), the cheapest and dearest windows; the
// last size is the longest odd design the analysis takes, an FFT of 2^24.
BENCHMARK(BM_AnalyseDesign)
    ->ArgsProduct({{100000, 1000000, 2097151}, {50, 80}})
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

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median time of three analyses of a plan, seconds.
double AnalyseSeconds(const korvena::DesignRequest& request, const korvena::DesignPlan& plan) {
  std::vector<double> seconds;
  for (int i = 0; i < 3; ++i) {
    const auto start = std::chrono::steady_clock::now();
    auto analysis = korvena::AnalyseDesign(request, plan);
    benchmark::DoNotOptimize(analysis);
    seconds.push_back(SecondsSince(start));
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[1];
}

}  // namespace

// The search for the shortest design that attains its request, for a formula
// N of about range(0) at range(1) dB. Besides N, the counters give the
// designs analysed on the full grid and those ruled out at their stop-band
// edges alone, and the time of the search over one analysis of the design it
// finds ("ratio").
void BM_ShortestPassingDesign(benchmark::State& state) {
  const auto request = LowPassOf(state.range(0), static_cast<std::int32_t>(state.range(1)));
  korvena::MeetResult met;
  double searchSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    met = korvena::ShortestPassingDesign(request);
    searchSeconds += SecondsSince(start);
    benchmark::DoNotOptimize(met.plan.count);
  }
  const bool found = met.outcome == korvena::MeetOutcome::Met;
  state.counters["N_formula"] = korvena::PlanDesign(request)->count;
  state.counters["N_met"] = found ? met.plan.count : 0;
  state.counters["analysed"] = met.analysed;
  state.counters["edge_only"] = met.ruledOutAtEdges;
  state.counters["ratio"] = found ? searchSeconds / static_cast<double>(state.iterations()) /
                                        AnalyseSeconds(request, met.plan)
                                  : 0;
}
// Hamming at 53 dB falls a little short of its table bound and needs a few
// more taps; Kaiser at 90 dB too.
BENCHMARK(BM_ShortestPassingDesign)
    ->ArgsProduct({{1000, 100000}, {53, 90}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The slow cases: at 21 dB the rectangular window creeps just below its bound
// up to twice its formula's N, where Hamming wins; at 44 dB Hanning does the
// same and Hamming wins; at 74 dB near a million coefficients Blackman and
// Kaiser are both searched to the end. No window reaches 150 dB: every one is
// followed up to kMaxSearchedCount before the request is refused.
BENCHMARK(BM_ShortestPassingDesign)
    ->Args({10000, 21})
    ->Args({100000, 44})
    ->Args({900000, 74})
    ->Args({10000, 150})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// A refusal in integers and the word length it names, as --meet gives them:
// the rectangular window alone at 96 dB (Fs 1000, F1 300, Df 50) needs 237311
// taps in doubles, which 16 bits cannot attain; range(0) is 1 for the
// band-pass of F1 200 and F2 300. The counters give the designs analysed and
// the bits named, estimated (1) or searched for (0).
void BM_IntegersRefusal(benchmark::State& state) {
  const korvena::DesignRequest request =
      state.range(0) == 0
          ? korvena::DesignRequest{korvena::FilterKind::LowPass, 1000, 300, 0, 50, 96}
          : korvena::DesignRequest{korvena::FilterKind::BandPass, 1000, 200, 300, 50, 96};
  const korvena::MeetChoice choice{korvena::WindowKind::Rectangular, std::nullopt,
                                   korvena::IntegerWord{16, korvena::Scaling::Pow2}};
  korvena::MeetResult met;
  std::optional<korvena::BitsToMeet> needed;
  for (auto _ : state) {
    met = korvena::ShortestPassingDesign(request, korvena::kMaxSearchedCount, {}, choice);
    needed = korvena::FewestBitsToMeet(request, korvena::kMaxSearchedCount, {}, choice);
    benchmark::DoNotOptimize(needed);
  }
  state.counters["analysed"] = met.analysed + (needed ? needed->analysed : 0);
  state.counters["bits"] = needed ? needed->bits : 0;
  state.counters["estimate"] = needed && needed->estimate ? 1 : 0;
}
BENCHMARK(BM_IntegersRefusal)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
