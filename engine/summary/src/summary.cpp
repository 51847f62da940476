// The Bosnian words of a design's figures.
#include "korvena/summary.h"

#include <cmath>

#include "korvena/number_format.h"

namespace korvena {
namespace {

// An attained figure, or why there is none.
std::string AttainedFigure(const Attained& attained, std::string_view decimalSeparator) {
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

std::string RequestedLine(const DesignSummary& summary) {
  return "Traženo slabljenje: " + std::to_string(summary.requestedAttenuationDb) + " dB";
}

std::string AttainedLine(const DesignSummary& summary, std::string_view decimalSeparator) {
  std::string line = "Postignuto slabljenje: " + AttainedFigure(summary.attained, decimalSeparator);
  if (summary.quantised && summary.attained.unmeasured != Unmeasured::NoStopBand) {
    line += " (";
    line += WordLabel(summary.quantised->word);
    line += ": " + AttainedFigure(summary.quantised->attained, decimalSeparator) + ")";
  }
  return line;
}

std::string RippleLine(const DesignSummary& summary, std::string_view decimalSeparator) {
  return "Valovitost propusnog opsega: " +
         (summary.passBandRippleDb
              ? FormatFixed(*summary.passBandRippleDb, 3, decimalSeparator) + " dB"
              : std::string("nema propusnog opsega"));
}

std::string DelayLine(const DesignSummary& summary, std::string_view decimalSeparator) {
  const bool wholeDelay = summary.count % 2 == 1;
  return "Kašnjenje: " + FormatFixed(summary.delaySamples, wholeDelay ? 0 : 1, decimalSeparator) +
         " " + std::string(BosnianCountNoun(summary.delaySamples, "uzorak", "uzorka", "uzoraka")) +
         " (" + FormatFixed(summary.delayMs, 3, decimalSeparator) + " ms)";
}

std::vector<std::string> SummaryLines(const DesignSummary& summary,
                                      std::string_view decimalSeparator) {
  return {RequestedLine(summary), AttainedLine(summary, decimalSeparator),
          RippleLine(summary, decimalSeparator), DelayLine(summary, decimalSeparator)};
}

std::string_view BosnianCountNoun(double count, std::string_view one, std::string_view few,
                                  std::string_view many) {
  const double magnitude = std::fabs(count);
  if (magnitude != std::floor(magnitude) || !(magnitude < 1e15)) return few;
  const auto whole = static_cast<std::int64_t>(magnitude);
  const std::int64_t lastTwo = whole % 100;
  const std::int64_t last = whole % 10;
  if (last == 1 && lastTwo != 11) return one;
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return few;
  return many;
}

}  // namespace korvena
