// How finely the analysis samples a response, and the analysis on a grid
// refined on purpose: tests use it to show the figures do not depend on the
// grid.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "korvena/analysis.h"
#include "korvena/progress.h"

namespace korvena::detail {

// The response grid has at least this many points per 1/N cycles per sample
// (the spacing of the side lobes), before any doubling.
inline constexpr std::int64_t kGridPointsPerLobe = 8;
// The FFT is never shorter than this, so short filters still plot smoothly.
inline constexpr std::int64_t kMinFftLength = 4096;
// The FFT is never longer than this: 2^24 doubles, 128 MiB, the largest
// buffer the analysis allocates.
inline constexpr std::int64_t kMaxFftLength = std::int64_t{1} << 24;
static_assert(kMaxAnalysedCount == kMaxFftLength / kGridPointsPerLobe);
// Upper bound of the gridDoublings argument of AnalyseOnGrid.
inline constexpr int kMaxGridDoublings = 3;

// The analysis of the taps h of request on a zero-padded real FFT whose length
// is a power of two: at least kGridPointsPerLobe * N and kMinFftLength, times
// 2^gridDoublings with gridDoublings clamped to 0..kMaxGridDoublings, at most
// kMaxFftLength. Empty for no taps, more than kMaxAnalysedCount, or Fs <= 0,
// and when progress asks to stop.
std::optional<ResponseAnalysis> AnalyseOnGrid(const DesignRequest& request,
                                              std::span<const double> h, int gridDoublings,
                                              ProgressPart progress = {});

}  // namespace korvena::detail
