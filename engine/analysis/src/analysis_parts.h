// The response analysis in parts, for work that measures many designs of one
// request: the FFT plans and buffer kept from one design to the next, the
// figure of one role's bands alone, a bound on it from the band edges, and the
// whole analysis put together from a grid kept aside. AnalyseDesign is made
// of these same parts, so a figure worked out here is its figure, bit for bit.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "korvena/analysis.h"
#include "korvena/progress.h"

struct fftw_plan_s;  // FFTW's plan, as fftw3.h declares it

namespace korvena::detail {

// Elements a long loop handles between two looks at its progress: a few
// milliseconds of the dearest of them (a Kaiser tap), so a stop request is
// seen well within 0.1 s.
inline constexpr std::size_t kProgressStride = std::size_t{1} << 15;

// step(i) for i = begin..end-1 in order, with a look at progress every
// kProgressStride of them: it is told the share done, and ends the loop
// early if asked to stop. False when it did.
template <typename Step>
bool ForEachWatched(std::size_t begin, std::size_t end, ProgressPart progress, Step step) {
  for (std::size_t from = begin; from < end; from += kProgressStride) {
    if (progress.StopRequested()) return false;
    progress.Set(static_cast<double>(from - begin) / static_cast<double>(end - begin));
    const std::size_t to = end - from < kProgressStride ? end : from + kProgressStride;
    for (std::size_t i = from; i < to; ++i) step(i);
  }
  return !progress.StopRequested();
}

// The length of the FFT that analyses count taps on a grid refined
// gridDoublings times (see AnalyseOnGrid).
std::int64_t FftLength(std::int32_t count, int gridDoublings);

// In-place real FFTs by FFTW, for the analysis's magnitude grids and the
// views' spectra. Its plans, one a length, and its buffer are kept from one
// transform to the next and released with the object: a plan costs about as
// much to make as to run, and a fresh buffer about as much again to fill.
class GridTransform {
 public:
  // keepPlans: keep each length's plan for the next transform; a transform
  // for one design lets each go once it has run, so that its tables are
  // freed before the grid is copied out.
  explicit GridTransform(bool keepPlans = true) : keepPlans_(keepPlans) {}
  ~GridTransform();
  GridTransform(const GridTransform&) = delete;
  GridTransform& operator=(const GridTransform&) = delete;

  // The buffer of an L-point transform (L even, 2..kMaxFftLength), with the
  // transform planned: L reals in, then L/2 + 1 complex values out over the
  // same 2 (L/2 + 1) doubles [FFTW]. Its values are the caller's until the
  // next call. Null if the buffer cannot be had or FFTW cannot plan L.
  double* Prepare(std::int64_t fftLength);
  // Transforms the buffer in place, after Prepare(fftLength).
  void Run(std::int64_t fftLength);

  // |X[i]| for i = 0..L/2 of the L-point DFT of h zero-padded to L (a power
  // of two, h.size() <= L <= kMaxFftLength), held in the object's buffer until
  // the next call. Empty if FFTW cannot plan the transform or the buffer
  // cannot be had, or when progress asks to stop.
  std::span<const double> Magnitudes(std::span<const double> h, std::int64_t fftLength,
                                     ProgressPart progress = {});

 private:
  double* buffer_ = nullptr;                    // from fftw_alloc_real
  std::size_t capacity_ = 0;                    // doubles in buffer_
  std::map<std::int64_t, fftw_plan_s*> plans_;  // by length
  bool keepPlans_;
};

// The worst badness over the bands of one role on a grid of stepHz (see
// AnalyseDesign): the largest |H| in a stop band, the largest | |H| - 1 | in a
// pass band. Empty without a band of that role. When progress asks to stop it
// returns early, with a figure that means nothing.
std::optional<double> WorstOverBands(std::span<const Band> bands, BandRole role,
                                     std::span<const double> h, double fsHz,
                                     std::span<const double> grid, double stepHz,
                                     ProgressPart progress = {});

// The largest |H| at the edges of the stop bands, evaluated as WorstOverBands
// evaluates them: never more than the worst it finds over those bands, so a
// design attains at most -MagnitudeDb of it. 0 without a stop band; O(N) an
// edge, with no FFT.
double WorstAtStopEdges(std::span<const Band> bands, std::span<const double> h, double fsHz);

// True when every tap prints as zero in the report.
bool AllPrintAsZero(std::span<const double> h);

// The analysis of taps h of request from its parts: the request's bands, its
// magnitude grid and step, and the worst badness over its stop and pass bands
// (see WorstOverBands).
ResponseAnalysis AssembleAnalysis(const DesignRequest& request, std::span<const double> h,
                                  std::vector<Band> bands, std::vector<double> magnitude,
                                  double stepHz, std::optional<double> worstStop,
                                  std::optional<double> worstPass);

// AnalyseOnGrid on a transform the caller keeps for other designs.
std::optional<ResponseAnalysis> AnalyseOnGrid(const DesignRequest& request,
                                              std::span<const double> h, int gridDoublings,
                                              GridTransform& transform, ProgressPart progress);

}  // namespace korvena::detail
