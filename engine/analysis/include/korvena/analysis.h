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
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvena/design.h"
#include "korvena/fixed_point.h"
#include "korvena/progress.h"
#include "korvena/summary.h"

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

// The coefficients h[0..N-1] of a design, the values its report prints (before
// rounding). Empty when N is below 1 or above kMaxAnalysedCount, and when
// progress asks to stop.
std::vector<double> DesignCoefficients(const DesignRequest& request, const DesignPlan& plan,
                                       ProgressPart progress = {});

// |H(f)| of any taps at f cycles per sample (0..0.5), summed directly in
// O(N) in pairs about the centre: a cosine sum for symmetric taps
// (h[k] == h[N-1-k]), a sine sum for antisymmetric ones (h[k] == -h[N-1-k]).
double MagnitudeAt(std::span<const double> coefficients, double cyclesPerSample);

// Magnitudes below this count as this (-300 dB, about the rounding noise of
// doubles), so every dB figure is finite.
inline constexpr double kMagnitudeFloor = 1e-15;

// 20 log10(magnitude), at least -300 dB.
double MagnitudeDb(double magnitude);

// FFTW's planner is one for the whole process and not thread-safe [FFTW
// 5.4]: every plan of Korvena's is made and destroyed under this lock, and
// executed outside it.
std::mutex& FftwPlannerMutex();

struct ResponseAnalysis {
  std::int32_t count = 0;                    // N, the number of coefficients
  std::int32_t requestedAttenuationDb = 0;   // as the request asked
  std::vector<Band> bands;                   // see ResponseBands
  double gridStepHz = 0;                     // magnitude[i] is |H| at i * gridStepHz
  std::vector<double> magnitude;             // linear |H|, 0 to Fs/2 inclusive
  Unmeasured unmeasured = Unmeasured::None;  // None, NoStopBand, NoPassBand or ZeroTaps
  // Smallest attenuation over all stop bands, dB relative to gain 1 (negative
  // where the stop band gains); empty unless unmeasured is None.
  std::optional<double> attainedAttenuationDb;
  // 20 log10(1 + largest | |H| - 1 |) over all pass bands, dB, >= 0; empty
  // without a pass band.
  std::optional<double> passBandRippleDb;
  double delaySamples = 0;  // (N-1)/2, samples; a half for even N
  double delayMs = 0;       // the same delay in milliseconds

  // True when the request has a stop band and the design does not attain the
  // requested attenuation there, or passes nothing at all.
  bool FallsShort() const;
};

// The response of a design on a grid of frequencies from 0 to Fs/2 (at least 8
// points a side lobe), and the attained figures. Each figure is the worst over
// the grid points in the bands, the band edges evaluated exactly, and the
// worst side lobes refined by direct evaluation, so it does not depend on the
// grid. Empty when N is below 1 or above kMaxAnalysedCount, or when Fs <= 0.
//
// The fraction of progress moves as the work goes, and a stop request is
// seen within about 0.1 s at kMaxAnalysedCount, but for FFTW's making of the
// FFT's plan and the FFT itself, which cannot be interrupted (about 0.2 and
// 0.3 s there); a stopped analysis is empty.
std::optional<ResponseAnalysis> AnalyseDesign(const DesignRequest& request, const DesignPlan& plan,
                                              ProgressPart progress = {});

// A design's response after its taps are stored in a fixed-point format.
struct QuantisedResponse {
  WordFormat word = WordOf(FixedPoint::Q15);
  ResponseAnalysis analysis;  // of the stored integers divided by the scale
};

// The response of the design of request by plan with its taps quantised (see
// Quantise). Empty when the design cannot be analysed or is stopped (see
// AnalyseDesign).
std::optional<QuantisedResponse> AnalyseQuantised(const DesignRequest& request,
                                                  const DesignPlan& plan, WordFormat word,
                                                  ProgressPart progress = {});
std::optional<QuantisedResponse> AnalyseQuantised(const DesignRequest& request,
                                                  const DesignPlan& plan, FixedPoint format,
                                                  ProgressPart progress = {});

// The figures of an analysis as values, and of the quantised response too
// when given (korvena/summary.h words them).
DesignSummary Summarise(const ResponseAnalysis& analysis,
                        const QuantisedResponse* quantised = nullptr);

// The figures of the design of request by plan, as its outputs state them:
// measured (after quantising to `fixed` too, when given) for up to
// kMaxAnalysedCount coefficients, and "too long" with its delay beyond.
// Empty when Fs <= 0 or progress asked to stop.
std::optional<DesignSummary> SummariseDesign(const DesignRequest& request, const DesignPlan& plan,
                                             std::optional<FixedPoint> fixed = std::nullopt,
                                             ProgressPart progress = {});

// The same with what measures asks for besides.
std::optional<DesignSummary> SummariseDesign(const DesignRequest& request, const DesignPlan& plan,
                                             const SummaryMeasures& measures,
                                             ProgressPart progress = {});

// A design's figures with the responses they are read off, for whoever also
// draws them: the doubles' and, with SummaryMeasures::word, the integers'.
// Past kMaxAnalysedCount coefficients the figures say "too long" and there
// are no responses.
struct MeasuredFigures {
  std::optional<ResponseAnalysis> analysis;
  std::optional<QuantisedResponse> quantised;
  DesignSummary summary;
};

// SummariseDesign's figures with their responses. A known response of the
// doubles (the shortest-design search's, say) is taken instead of being
// measured again.
std::optional<MeasuredFigures> MeasureFigures(const DesignRequest& request, const DesignPlan& plan,
                                              const SummaryMeasures& measures,
                                              ProgressPart progress = {},
                                              std::optional<ResponseAnalysis> known = std::nullopt);

// The same for taps given rather than designed: no window in the figures.
std::optional<MeasuredFigures> MeasureFigures(const DesignRequest& request,
                                              std::span<const double> taps,
                                              const SummaryMeasures& measures,
                                              ProgressPart progress = {});

// How taps mirror about their centre: Even, h[k] == h[N-1-k], or Odd,
// h[k] == -h[N-1-k] (an odd N's centre tap 0); both give linear phase.
enum class Mirror : std::uint8_t { Even, Odd };

// The first index k <= (N-1)/2 whose tap differs from its mirror, h[N-1-k]
// or -h[N-1-k], by more than 1e-9 of the largest magnitude among taps. Empty
// when they mirror so (NaN differs from everything).
std::optional<std::size_t> FirstUnmirroredTap(std::span<const double> taps, Mirror mirror);

// Why taps are not measured, in the user's words, when they mirror neither
// way (naming the first tap of each that differs); empty when they do.
std::string LinearPhaseRefusal(std::span<const double> taps);

// The response and the figures of taps given rather than designed (from
// another tool, say), measured against request as a design's are: the
// quantised figure and the fewest bits with a word chosen for the largest of
// them. Empty when there are none or more than kMaxAnalysedCount, when Fs <= 0
// or progress asks to stop. The delay is that of a linear-phase filter,
// (N-1)/2: taps should be symmetric or antisymmetric (FirstUnmirroredTap).
std::optional<ResponseAnalysis> AnalyseTaps(const DesignRequest& request,
                                            std::span<const double> taps,
                                            ProgressPart progress = {});
std::optional<DesignSummary> SummariseTaps(const DesignRequest& request,
                                           std::span<const double> taps,
                                           const SummaryMeasures& measures,
                                           ProgressPart progress = {});

// The response of the design with its taps as the report prints them, six
// decimals each. Empty as AnalyseDesign's.
std::optional<ResponseAnalysis> AnalysePrinted(const DesignRequest& request, const DesignPlan& plan,
                                               ProgressPart progress = {});

// The fewest bits, kMinWordBits to kMaxWordBits, of a word chosen with
// scaling (ChooseWord) whose integers of the design attain the request:
// every fewer fails. Empty when none does, when the design has no figure to
// attain (no stop or pass band, Fs <= 0, more than kMaxAnalysedCount taps)
// or when progress asks to stop. Each word is tried at the stop-band edges
// first (O(N)), and analysed in full only where they pass.
std::optional<std::int32_t> SmallestWord(const DesignRequest& request, const DesignPlan& plan,
                                         Scaling scaling, ProgressPart progress = {});

}  // namespace korvena
