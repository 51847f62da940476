#include "korvena/summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korvena {
namespace {

DesignSummary Summary(Attained attained, std::optional<DesignSummary::Quantised> quantised = {}) {
  DesignSummary summary;
  summary.requestedAttenuationDb = 80;
  summary.count = 93;
  summary.attained = attained;
  summary.quantised = quantised;
  summary.passBandRippleDb = 0.0004;
  summary.delaySamples = 46;
  summary.delayMs = 5.75;
  return summary;
}

// The attained line names the figure or why there is none; a quantised
// figure follows wherever there is a stop band to attenuate.
TEST(Summary, AttainedLine) {
  using enum Unmeasured;
  const DesignSummary::Quantised q15{WordOf(FixedPoint::Q15), {None, 76.56}};
  const DesignSummary::Quantised q31Zero{WordOf(FixedPoint::Q31), {ZeroTaps, {}}};
  const struct {
    DesignSummary summary;
    const char* separator;
    std::string line;
  } cases[] = {
      {Summary({None, 89.65}), ".", "Postignuto slabljenje: 89.7 dB"},
      {Summary({None, 89.65}, q15), ",", "Postignuto slabljenje: 89,7 dB (Q15: 76,6 dB)"},
      {Summary({None, -3.04}), ".", "Postignuto slabljenje: -3.0 dB"},
      {Summary({ZeroTaps, {}}, q31Zero), ".",
       "Postignuto slabljenje: svi koeficijenti su nula (Q31: svi koeficijenti su nula)"},
      {Summary({NoPassBand, {}}), ".", "Postignuto slabljenje: nema propusnog opsega"},
      {Summary({NoStopBand, {}}, q15), ".", "Postignuto slabljenje: nema nepropusnog opsega"},
      {Summary({TooLong, {}}), ".",
       "Postignuto slabljenje: nije izmjereno (više od 2097152 koeficijenata)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AttainedLine(c.summary, c.separator), c.line);
  }
}

// Every line by its own name, in the order --summary prints them.
TEST(Summary, LinesByName) {
  DesignSummary summary = Summary({Unmeasured::None, 89.65});
  EXPECT_EQ(RequestedLine(summary), "Traženo slabljenje: 80 dB");
  EXPECT_EQ(RippleLine(summary, ","), "Valovitost propusnog opsega: 0,000 dB");
  EXPECT_EQ(DelayLine(summary, ","), "Kašnjenje: 46 uzoraka (5,750 ms)");
  EXPECT_EQ(SummaryLines(summary, ","),
            (std::vector<std::string>{RequestedLine(summary), AttainedLine(summary, ","),
                                      RippleLine(summary, ","), DelayLine(summary, ",")}));
  summary.passBandRippleDb.reset();
  EXPECT_EQ(RippleLine(summary, "."), "Valovitost propusnog opsega: nema propusnog opsega");
}

// A design falls short where it attains less than asked or passes nothing;
// one with nothing to attenuate or too long to measure is not said to.
// --summary's lines begin with the design's window and N; taps given have
// only N. Beta has three decimals whatever the separator.
TEST(Summary, DesignLinesBeginWithWindowAndCount) {
  using Window = DesignSummary::Window;
  const struct {
    std::optional<Window> window;
    const char* separator;
    std::vector<std::string> head;
  } cases[] = {
      {Window{WindowKind::Hamming, 0},
       ".",
       {"Prozorska funkcija: Hammingova", "Broj koeficijenata: 93"}},
      {Window{WindowKind::Kaiser, 0},
       ".",
       {"Prozorska funkcija: Kaizer", "Broj koeficijenata: 93"}},
      {Window{WindowKind::AdjustableKaiser, 4.85357},
       ".",
       {"Prozorska funkcija: Kaizer, beta = 4.854", "Broj koeficijenata: 93"}},
      {Window{WindowKind::AdjustableKaiser, 0.5},
       ",",
       {"Prozorska funkcija: Kaizer, beta = 0,500", "Broj koeficijenata: 93"}},
      {std::nullopt, ".", {"Broj koeficijenata: 93"}},
  };
  for (const auto& c : cases) {
    DesignSummary summary = Summary({Unmeasured::None, 89.65});
    summary.window = c.window;
    std::vector<std::string> expected = c.head;
    for (const std::string& line : SummaryLines(summary, c.separator)) expected.push_back(line);
    EXPECT_EQ(DesignSummaryLines(summary, c.separator), expected) << c.head.front();
  }
}

TEST(Summary, FallsShort) {
  using enum Unmeasured;
  const struct {
    Attained attained;
    bool fallsShort;
  } cases[] = {
      {{None, 80.0}, false},    {{None, 79.96}, true},  {{NoStopBand, {}}, false},
      {{NoPassBand, {}}, true}, {{ZeroTaps, {}}, true}, {{TooLong, {}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Summary(c.attained).FallsShort(), c.fallsShort)
        << int(c.attained.unmeasured) << " " << c.attained.db.value_or(-1);
  }
}

}  // namespace
}  // namespace korvena
