// What a designed filter attains: its magnitude response from 0 to Fs/2 and,
// measured on it, the stop-band attenuation, the pass-band ripple and the
// delay, set beside what the request asked for.
//
// The window table promises typical figures only (a Hamming low-pass can fall
// a few dB short of 53 dB, and a high-pass or band-stop with an even N has a
// zero at Fs/2), so the figures here are measured, never taken from the table.
//
// Frequencies are in Hz as doubles (band edges can be half-integers), gains
// are linear magnitudes (1 is the nominal pass-band gain) or dB.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvena/engine.h"

namespace korvena {

enum class BandRole : std::uint8_t { Pass, Stop };

// A pass or stop band of a request: lowHz <= highHz, both within 0..Fs/2.
struct Band {
  BandRole role = BandRole::Pass;
  double lowHz = 0;   // lower edge, Hz
  double highHz = 0;  // upper edge, Hz
};

// The bands of a request in increasing frequency, each cut-off in the middle of
// its transition band:
//   low-pass:  pass 0..F1,          stop F1+Df..Fs/2
//   high-pass: stop 0..F1,          pass F1+Df..Fs/2
//   band-pass: stop 0..F1-Df,       pass F1..F2,  stop F2+Df..Fs/2
//   band-stop: pass 0..F1-Df,       stop F1..F2,  pass F2+Df..Fs/2
// Edges are clipped to 0..Fs/2 and a band left with lowHz > highHz is left
// out (a single frequency stays). None for Fs <= 0 or an unknown kind.
std::vector<Band> ResponseBands(const DesignRequest& request);

// The coefficients h[0..N-1] of a request, the values its report prints (before
// rounding). Empty when N does not fit (see CoefficientCount) or exceeds
// kMaxAnalysedCount.
std::vector<double> DesignCoefficients(const DesignRequest& request);

// |H(f)| of a symmetric filter (h[k] == h[N-1-k]) at f cycles per sample
// (0..0.5), summed directly in O(N); the grid below comes from an FFT.
double MagnitudeAt(std::span<const double> coefficients, double cyclesPerSample);

// Magnitudes below this count as this (-300 dB, about the rounding noise of
// doubles), so every dB figure is finite.
inline constexpr double kMagnitudeFloor = 1e-15;

// 20 log10(magnitude), at least -300 dB.
double MagnitudeDb(double magnitude);

// The response grid has at least this many points per 1/N cycles per sample
// (the spacing of the side lobes), before any doubling.
inline constexpr std::int64_t kGridPointsPerLobe = 8;
// The FFT is never shorter than this, so short filters still plot smoothly.
inline constexpr std::int64_t kMinFftLength = 4096;
// The FFT is never longer than this: 2^24 doubles, 128 MiB, the largest
// buffer the analysis allocates.
inline constexpr std::int64_t kMaxFftLength = std::int64_t{1} << 24;
// Longest filter analysed, so that it still gets kGridPointsPerLobe.
inline constexpr std::int32_t kMaxAnalysedCount =
    static_cast<std::int32_t>(kMaxFftLength / kGridPointsPerLobe);
// Upper bound of the gridDoublings argument of AnalyseDesign.
inline constexpr int kMaxGridDoublings = 3;

struct ResponseAnalysis {
  std::int32_t count = 0;                   // N, the number of coefficients
  std::int32_t requestedAttenuationDb = 0;  // as the request asked
  std::vector<Band> bands;                  // see ResponseBands
  double gridStepHz = 0;                    // magnitude[i] is |H| at i * gridStepHz
  std::vector<double> magnitude;            // linear |H|, 0 to Fs/2 inclusive
  // Smallest attenuation over all stop bands, dB relative to gain 1 (negative
  // where the stop band gains); empty without a stop band.
  std::optional<double> attainedAttenuationDb;
  // 20 log10(1 + largest | |H| - 1 |) over all pass bands, dB, >= 0; empty
  // without a pass band.
  std::optional<double> passBandRippleDb;
  double delaySamples = 0;  // (N-1)/2, samples; a half for even N
  double delayMs = 0;       // the same delay in milliseconds

  // True when there is a stop band and its attenuation is below the request.
  bool FallsShort() const;
};

// The response of a request's coefficients on a grid of frequencies from 0 to
// Fs/2 (a zero-padded real FFT whose length is a power of two: at least
// kGridPointsPerLobe * N and kMinFftLength, times 2^gridDoublings with
// gridDoublings clamped to 0..kMaxGridDoublings, at most kMaxFftLength), and
// the attained figures.
// Each figure is the worst over the grid points in the bands, the band edges
// evaluated exactly, and the worst side lobes refined by direct evaluation,
// so it does not depend on the grid. Empty when N does not fit, when it
// exceeds kMaxAnalysedCount, or when Fs <= 0.
std::optional<ResponseAnalysis> AnalyseDesign(const DesignRequest& request, int gridDoublings = 0);

inline constexpr std::string_view kMsgAttenuationNotMet = "Filtar ne postiže traženo slabljenje !";

// The summary of an analysis, one line each:
//   "Traženo slabljenje: <A> dB"
//   "Postignuto slabljenje: <x.x> dB"
//   "Valovitost propusnog opsega: <x.xxx> dB"
//   "Kašnjenje: <d> uzoraka (<x.xxx> ms)"
// with the given decimal separator; <d> is whole, or has one decimal for an
// even N. Without a stop band the attained line ends in "nema nepropusnog
// opsega", without a pass band the ripple line in "nema propusnog opsega".
// The warning kMsgAttenuationNotMet is not among them (see FallsShort).
std::vector<std::string> SummaryLines(const ResponseAnalysis& analysis,
                                      std::string_view decimalSeparator);

}  // namespace korvena
