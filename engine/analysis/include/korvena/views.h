// The views of a design besides its magnitude (ResponseAnalysis): the phase
// and the group delay of its response on a grid from 0 to Fs/2, and its step
// response. Its impulse response is its taps, h[0..N-1] (DesignCoefficients).
//
// Phases are in radians, delays in samples, frequencies in Hz as doubles.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "korvena/progress.h"

namespace korvena {

// The most grid points PhaseViews takes: the analysis grid of the longest
// design it measures (kMaxAnalysedCount taps).
inline constexpr std::size_t kMaxViewPoints = (std::size_t{1} << 23) + 1;

// Where |H| is at most this fraction of the sum of |h[n]| (a bound of |H| at
// every frequency), -240 dB, the response counts as zero: its phase and group
// delay mean nothing there, and are carried over from the nearest point
// before it that has them (after it, for the points at the start).
inline constexpr double kViewZeroRatio = 1e-12;

// Nor do they where rounding could move the group delay by more than this
// many samples, near a zero: there is no telling it from noise.
inline constexpr double kDelayTolerance = 1e-3;

struct PhaseViews {
  double gridStepHz = 0;           // point i is at i * gridStepHz
  std::vector<double> phase;       // arg H, unwrapped, radians
  std::vector<double> groupDelay;  // -d(arg H)/d(omega), samples
};

// The phase and group delay of the filter of taps on `points` frequencies
// evenly spaced from 0 to fsHz/2 inclusive, as ResponseAnalysis's magnitude
// (points - 1 steps of fsHz / (2 (points - 1)) Hz). The phase is unwrapped:
// it is the linear phase of a delay of (N-1)/2 samples plus the phase of the
// rest, whose step from one point to the next is kept within -pi..pi, so a
// symmetric filter's phase is that line with jumps of pi at its zeros. Every
// value is finite, whatever the taps (see kViewZeroRatio). Empty for no taps,
// points below 2 or above kMaxViewPoints, fsHz not a positive finite number,
// when FFTW cannot plan the transform or have its buffer, and when progress
// asks to stop.
std::optional<PhaseViews> AnalysePhase(std::span<const double> taps, double fsHz,
                                       std::size_t points, ProgressPart progress = {});

// The step response: s[n] = h[0] + ... + h[n], summed in that order, for n =
// 0..N-1; its last value is the gain at 0 Hz.
std::vector<double> StepResponse(std::span<const double> taps);

}  // namespace korvena
