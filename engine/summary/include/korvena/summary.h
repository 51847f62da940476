// What a design attains, as values, and the one place that says it in
// Bosnian: the command line's --summary, the exports' comments and the
// response dialog all take their words from here.
//
// The figures are measured by the response analysis (korvena/analysis.h,
// Summarise); this module only holds and words them, so whoever prints them
// needs neither the analysis nor FFTW.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvena/design.h"
#include "korvena/fixed_point.h"

namespace korvena {

// Why a design's stop-band attenuation is not a figure, when it is not.
enum class Unmeasured : std::uint8_t {
  None,        // it is a figure
  NoStopBand,  // the request leaves nothing to attenuate
  NoPassBand,  // the request passes nothing, so a gain relative to 1 means nothing
  ZeroTaps,    // every coefficient prints as zero: the filter passes nothing
  TooLong,     // more than kMaxAnalysedCount coefficients: not measured
};

// A stop-band attenuation attained, in dB relative to gain 1 (negative where
// the stop band gains), or why there is none.
struct Attained {
  Unmeasured unmeasured = Unmeasured::None;
  std::optional<double> db;  // empty unless unmeasured is None
};

// What one design attains against its request.
struct DesignSummary {
  std::int32_t requestedAttenuationDb = 0;
  std::int32_t count = 0;  // N, the number of coefficients
  // The window a design was made with, and the adjustable Kaiser window's
  // shape; empty for taps given rather than designed.
  struct Window {
    WindowKind kind = WindowKind::Rectangular;
    double beta = 0;
  };
  std::optional<Window> window;
  Attained attained;
  // What the design attains once its taps are stored in a fixed-point format,
  // when that was measured too.
  struct Quantised {
    WordFormat word = WordOf(FixedPoint::Q15);
    Attained attained;
  };
  std::optional<Quantised> quantised;
  // The fewest bits of a word (scaled as the quantised word is) whose
  // integers attain the request, when that was looked for: empty bits when
  // no word of kMinWordBits to kMaxWordBits does.
  struct WordNeed {
    std::optional<std::int32_t> bits;
  };
  std::optional<WordNeed> smallestWord;
  // What the report's coefficients attain as it prints them, six decimals
  // each, when that was measured.
  std::optional<Attained> printed;
  // 20 log10(1 + largest | |H| - 1 |) over all pass bands, dB, >= 0; empty
  // without a pass band or a measure.
  std::optional<double> passBandRippleDb;
  double delaySamples = 0;  // (N-1)/2, samples; a half for even N
  double delayMs = 0;       // the same delay in milliseconds

  // True when the request has a stop band and the design does not attain the
  // requested attenuation there, or passes nothing at all. A design too long
  // to measure is not said to fall short.
  bool FallsShort() const;
  // True when the printed coefficients were measured and fall short of the
  // request while the design itself does not.
  bool PrintedFallsShort() const;
  // True when the quantised figure was measured and falls short of the
  // request, as FallsShort says of the design.
  bool QuantisedFallsShort() const;
};

// What a summary is to say besides what the design attains (the analysis's
// SummariseDesign measures it).
struct SummaryMeasures {
  // The figure after quantising to this word.
  std::optional<WordFormat> word = std::nullopt;
  // The fewest bits whose integers, scaled so, attain the request.
  std::optional<Scaling> smallestWord = std::nullopt;
  // What the report's coefficients attain as printed, six decimals each.
  bool printed = false;
};

inline constexpr std::string_view kMsgAttenuationNotMet = "Filtar ne postiže traženo slabljenje !";
inline constexpr std::string_view kMsgIntegersNotMet =
    "Cijeli brojevi ne postižu traženo slabljenje !";
inline constexpr std::string_view kMsgPrintedNotMet =
    "Koeficijenti izvještaja (6 decimala) ne postižu traženo slabljenje; izvoz ih daje sa svim "
    "ciframa.";

// "Traženo slabljenje: <A> dB"
std::string RequestedLine(const DesignSummary& summary);

// "Postignuto slabljenje: <x.x> dB", or instead of the figure the reason
// there is none: "nema nepropusnog opsega", "nema propusnog opsega", "svi
// koeficijenti su nula", "nije izmjereno (više od 2097152 koeficijenata)";
// with a quantised figure it follows: "Postignuto slabljenje: 89.6 dB (Q15:
// 84.1 dB)", and so does the printed one: "(izvještaj, 6 decimala: 61.5
// dB)" (neither where there is no stop band).
std::string AttainedLine(const DesignSummary& summary, std::string_view decimalSeparator);

// "Najmanja dužina riječi: 19 bita", or "Najmanja dužina riječi: nijedna od
// 2 do 32 bita ne postiže traženo slabljenje"; empty when it was not looked
// for.
std::string WordLine(const DesignSummary& summary);

// "Valovitost propusnog opsega: <x.xxx> dB", or "... nema propusnog opsega".
std::string RippleLine(const DesignSummary& summary, std::string_view decimalSeparator);

// "Kašnjenje: <d> uzoraka (<x.xxx> ms)": <d> whole, or with one decimal for
// an even N, and the noun in the Bosnian plural of <d> ("1 uzorak", "2
// uzorka", "5 uzoraka", "24,5 uzorka").
std::string DelayLine(const DesignSummary& summary, std::string_view decimalSeparator);

// The requested, attained, word (when looked for), ripple and delay lines in
// that order, as --summary prints them. The warnings kMsgAttenuationNotMet
// and kMsgPrintedNotMet are not among them (see SummaryWarnings).
std::vector<std::string> SummaryLines(const DesignSummary& summary,
                                      std::string_view decimalSeparator);

// "Prozorska funkcija: Hammingova", or for the adjustable Kaiser window its
// shape with three decimals, "Prozorska funkcija: Kaizer, beta = 4.854";
// empty without a window (taps given).
std::string WindowLine(const DesignSummary& summary, std::string_view decimalSeparator);

// "Broj koeficijenata: 53"
std::string CountLine(const DesignSummary& summary);

// What --summary prints: the window line (a design's only), the count line,
// then SummaryLines.
std::vector<std::string> DesignSummaryLines(const DesignSummary& summary,
                                            std::string_view decimalSeparator);

// The warnings that follow the summary's lines, in order: the design's or its
// integers' shortfall (kMsgAttenuationNotMet, else kMsgIntegersNotMet), then
// the printed coefficients' (kMsgPrintedNotMet); none where it attains.
std::vector<std::string_view> SummaryWarnings(const DesignSummary& summary);

// The form of a Bosnian noun after a count: `one` after 1, 21, 31, ... (not
// 11), `few` after 2-4, 22-24, ... (not 12-14) and after a fraction, `many`
// otherwise ("1 uzorak", "2 uzorka", "5 uzoraka", "24,5 uzorka").
std::string_view BosnianCountNoun(double count, std::string_view one, std::string_view few,
                                  std::string_view many);

}  // namespace korvena
