// The response analysis in parts, for work that measures many designs of one
// request: the FFT plans and buffer kept from one design to the next, the
// figure of one role's bands alone, and the whole analysis put together from
// a grid kept aside. AnalyseDesign is made of these same parts, so a figure
// worked out here is its figure, bit for bit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "korvena/analysis.h"

struct fftw_plan_s;  // FFTW's plan, as fftw3.h declares it

namespace korvena::detail {

// The length of the FFT that analyses count taps on a grid refined
// gridDoublings times (see AnalyseOnGrid).
std::int64_t FftLength(std::int32_t count, int gridDoublings);

// Magnitude grids of taps by FFTW. Its plans, one a length, and its buffer
// are kept from one transform to the next and released with the object: a
// plan costs about as much to make as to run, and a fresh buffer about as
// much again to fill.
class GridTransform {
 public:
  GridTransform() = default;
  ~GridTransform();
  GridTransform(const GridTransform&) = delete;
  GridTransform& operator=(const GridTransform&) = delete;

  // |X[i]| for i = 0..L/2 of the L-point DFT of h zero-padded to L (a power
  // of two, h.size() <= L <= kMaxFftLength), held in the object's buffer until
  // the next call. Empty if FFTW cannot plan the transform or the buffer
  // cannot be had.
  std::span<const double> Magnitudes(std::span<const double> h, std::int64_t fftLength);

 private:
  fftw_plan_s* PlanFor(std::int64_t fftLength);

  double* buffer_ = nullptr;              // from fftw_alloc_real
  std::size_t capacity_ = 0;              // doubles in buffer_
  std::array<fftw_plan_s*, 25> plans_{};  // by log2 of the length, up to kMaxFftLength
};

// The worst badness over the bands of one role on a grid of stepHz (see
// AnalyseDesign): the largest |H| in a stop band, the largest | |H| - 1 | in a
// pass band. Empty without a band of that role.
std::optional<double> WorstOverBands(std::span<const Band> bands, BandRole role,
                                     std::span<const double> h, double fsHz,
                                     std::span<const double> grid, double stepHz);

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
                                              GridTransform& transform);

}  // namespace korvena::detail
