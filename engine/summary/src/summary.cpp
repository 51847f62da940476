// The Bosnian words of a design's figures.
#include "korvena/summary.h"

#include <cmath>
#include <utility>

#include "korvena/number_format.h"

namespace korvena {
namespace {

// An attained figure, or why there is none.
std::string AttainedFigure(const Attained& attained, std::string_view decimalSeparator) {
  // There is no default case, so a compiler that checks enum switches can point out a reason added
  // to Unmeasured without words here. A figure without a value is worded as 0 dB.
  switch (attained.unmeasured) {
    case Unmeasured::None: return FormatFixed(attained.db.value_or(0), 1, decimalSeparator) + " dB";
    case Unmeasured::NoStopBand: return "nema nepropusnog opsega";
    case Unmeasured::NoPassBand: return "nema propusnog opsega";
    case Unmeasured::ZeroTaps: return "svi koeficijenti su nula";
    case Unmeasured::TooLong:
      return "nije izmjereno (više od " + std::to_string(kMaxAnalysedCount) + " koeficijenata)";
  }
  return {};
}

}  // namespace

// The comparison is strict and uses the unrounded figure: 50 dB against a request of 50 attains
// it, 49.99 does not. A missing pass band or all-zero taps count as a shortfall without looking at
// db.
bool DesignSummary::FallsShort() const {
  switch (attained.unmeasured) {
    case Unmeasured::None: return attained.db.value_or(0) < requestedAttenuationDb;
    case Unmeasured::NoStopBand:
    case Unmeasured::TooLong: return false;
    case Unmeasured::NoPassBand:
    case Unmeasured::ZeroTaps: return true;
  }
  return false;
}

// The design's own shortfall takes precedence: with 80 dB requested, a design at 89.6 and a
// printed figure of 61.5 give true, but a design at 75 gives false whatever the printed figure is.
bool DesignSummary::PrintedFallsShort() const {
  if (!printed || FallsShort()) return false;
  // FallsShort reads only the requested and attained fields, so a summary holding just these two
  // applies the same rule to the printed figure. If FallsShort comes to read another field, it
  // must be copied here and in QuantisedFallsShort.
  DesignSummary asPrinted;
  asPrinted.requestedAttenuationDb = requestedAttenuationDb;
  asPrinted.attained = *printed;
  return asPrinted.FallsShort();
}

// Unlike PrintedFallsShort, this does not look at the design's own figure; SummaryWarnings sets
// that order.
bool DesignSummary::QuantisedFallsShort() const {
  if (!quantised) return false;
  DesignSummary stored;
  stored.requestedAttenuationDb = requestedAttenuationDb;
  stored.attained = quantised->attained;
  return stored.FallsShort();
}

std::string RequestedLine(const DesignSummary& summary) {
  return "Traženo slabljenje: " + std::to_string(summary.requestedAttenuationDb) + " dB";
}

std::string AttainedLine(const DesignSummary& summary, std::string_view decimalSeparator) {
  std::string line = "Postignuto slabljenje: " + AttainedFigure(summary.attained, decimalSeparator);
  // The design's reason decides here, not the quantised one. Other reasons, such as all-zero taps,
  // still let the bracketed figure follow.
  if (summary.quantised && summary.attained.unmeasured != Unmeasured::NoStopBand) {
    line += " (";
    line += WordLabel(summary.quantised->word);
    line += ": " + AttainedFigure(summary.quantised->attained, decimalSeparator) + ")";
  }
  if (summary.printed && summary.attained.unmeasured != Unmeasured::NoStopBand) {
    line += " (izvještaj, 6 decimala: " + AttainedFigure(*summary.printed, decimalSeparator) + ")";
  }
  return line;
}

// Two levels of optional are told apart: no smallestWord means no search was made, while a
// smallestWord with empty bits means the search found no word.
std::string WordLine(const DesignSummary& summary) {
  if (!summary.smallestWord) return {};
  const auto bits = summary.smallestWord->bits;
  if (!bits) {
    return "Najmanja dužina riječi: nijedna od " + std::to_string(kMinWordBits) + " do " +
           std::to_string(kMaxWordBits) + " bita ne postiže traženo slabljenje";
  }
  return "Najmanja dužina riječi: " + std::to_string(*bits) + " " +
         std::string(BosnianCountNoun(*bits, "bit", "bita", "bita"));
}

std::string RippleLine(const DesignSummary& summary, std::string_view decimalSeparator) {
  return "Valovitost propusnog opsega: " +
         (summary.passBandRippleDb
              ? FormatFixed(*summary.passBandRippleDb, 3, decimalSeparator) + " dB"
              : std::string("nema propusnog opsega"));
}

std::string DelayLine(const DesignSummary& summary, std::string_view decimalSeparator) {
  // The decimals follow the parity of count, the noun follows delaySamples, so the two fields must
  // agree: N 53 gives 26 and "uzoraka", N 50 gives 24.5 and "uzorka".
  const bool wholeDelay = summary.count % 2 == 1;
  return "Kašnjenje: " + FormatFixed(summary.delaySamples, wholeDelay ? 0 : 1, decimalSeparator) +
         " " + std::string(BosnianCountNoun(summary.delaySamples, "uzorak", "uzorka", "uzoraka")) +
         " (" + FormatFixed(summary.delayMs, 3, decimalSeparator) + " ms)";
}

std::vector<std::string> SummaryLines(const DesignSummary& summary,
                                      std::string_view decimalSeparator) {
  std::vector<std::string> lines = {RequestedLine(summary),
                                    AttainedLine(summary, decimalSeparator)};
  // WordLine returns an empty string when no search was made, which would otherwise become a blank
  // line in the list.
  if (summary.smallestWord) lines.push_back(WordLine(summary));
  lines.push_back(RippleLine(summary, decimalSeparator));
  lines.push_back(DelayLine(summary, decimalSeparator));
  return lines;
}

std::string WindowLine(const DesignSummary& summary, std::string_view decimalSeparator) {
  if (!summary.window) return {};
  std::string line = "Prozorska funkcija: " + std::string(WindowLabel(summary.window->kind));
  // For the other kinds beta is ignored, whatever it holds.
  if (summary.window->kind == WindowKind::AdjustableKaiser) {
    line += ", beta = " + FormatFixed(summary.window->beta, 3, decimalSeparator);
  }
  return line;
}

std::string CountLine(const DesignSummary& summary) {
  return "Broj koeficijenata: " + std::to_string(summary.count);
}

std::vector<std::string> DesignSummaryLines(const DesignSummary& summary,
                                            std::string_view decimalSeparator) {
  std::vector<std::string> lines;
  if (summary.window) lines.push_back(WindowLine(summary, decimalSeparator));
  lines.push_back(CountLine(summary));
  // The returned vector lives until the loop ends, so its strings can be moved out rather than
  // copied.
  for (std::string& line : SummaryLines(summary, decimalSeparator))
    lines.push_back(std::move(line));
  return lines;
}

// A design that falls short yields a single warning, since PrintedFallsShort is then false;
// otherwise the integers and the printed coefficients can each add one. The views point to
// constants with static storage, so they stay valid.
std::vector<std::string_view> SummaryWarnings(const DesignSummary& summary) {
  std::vector<std::string_view> warnings;
  if (summary.FallsShort()) {
    warnings.push_back(kMsgAttenuationNotMet);
  } else if (summary.QuantisedFallsShort()) {
    warnings.push_back(kMsgIntegersNotMet);
  }
  if (summary.PrintedFallsShort()) warnings.push_back(kMsgPrintedNotMet);
  return warnings;
}

// The result is one of the three views passed in, so the caller's text must outlive it.
std::string_view BosnianCountNoun(double count, std::string_view one, std::string_view few,
                                  std::string_view many) {
  const double magnitude = std::fabs(count);
  // Fractions leave here, and so do infinity and magnitudes from 1e15, which keeps the cast below
  // within the range of 64 bits.
  if (magnitude != std::floor(magnitude) || !(magnitude < 1e15)) return few;
  const auto whole = static_cast<std::int64_t>(magnitude);
  const std::int64_t lastTwo = whole % 100;
  const std::int64_t last = whole % 10;
  // 21 ends in 1 and takes `one`; 111 has 11 as its last two digits and falls through to `many`,
  // as 112 does past the next test. Zero also ends at `many`.
  if (last == 1 && lastTwo != 11) return one;
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return few;
  return many;
}

}  // namespace korvena
