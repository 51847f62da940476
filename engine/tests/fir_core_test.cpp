#include "korvena/fir_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "korvena/engine.h"
#include "korvena/export.h"
#include "line_collector.h"

namespace korvena {
namespace {

// Taps of a symmetric, an antisymmetric and an even filter, one of two
// equal magnitudes that are not a pair, and the two ends of a 32-bit word,
// which saturation leaves unequal in magnitude.
TEST(FirCore, OneMultiplierAMagnitude) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> taps;
    std::vector<std::int32_t> products;
    std::vector<CoreTap> chain;
  };
  const Case cases[] = {
      {"symmetric", {-3, 5, 12, 5, -3}, {-3, 5, 12}, {{0}, {1}, {2}, {1}, {0}}},
      {"antisymmetric", {2, -7, 0, 7, -2}, {2, -7}, {{0}, {1}, {-1}, {1, true}, {0, true}}},
      {"even", {1, 4, 4, 1}, {1, 4}, {{0}, {1}, {1}, {0}}},
      {"equal magnitudes", {5, -5, 5}, {5}, {{0}, {0, true}, {0}}},
      {"word's ends", {2147483647, -2147483647 - 1}, {2147483647, -2147483647 - 1}, {{0}, {1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FirCore core = PlanFirCore(c.taps, {{32, 0}, 16, 16});
    EXPECT_EQ(core.products, c.products);
    ASSERT_EQ(core.chain.size(), c.chain.size());
    for (std::size_t k = 0; k < c.chain.size(); ++k) {
      EXPECT_EQ(core.chain[k].product, c.chain[k].product) << k;
      EXPECT_EQ(core.chain[k].negated, c.chain[k].negated) << k;
    }
  }
}

// A design's core takes at most ceil(N/2) multipliers, and its bounds are the
// accumulator's over every input; the bench's stimulus reaches both.
TEST(FirCore, BoundsAreTheWorstCaseAndTheBenchReachesThem) {
  const DesignRequest requests[] = {
      {FilterKind::LowPass, 8000, 1500, 2500, 500, 50},
      {FilterKind::BandStop, 8000, 1500, 2500, 500, 80},
      {FilterKind::HighPass, 8000, 1500, 0, 400, 30},
  };
  for (const DesignRequest& request : requests) {
    for (const EvenCount parity : {EvenCount::RaiseToOdd, EvenCount::Keep}) {
      const DesignPlan plan = *PlanDesign(request, parity);
      const CoefficientGenerator generator(request.Kind, plan);
      const WordFormat word = ChooseWord(12, Scaling::Pow2, LargestTap(request, plan));
      std::vector<std::int32_t> taps;
      for (std::int32_t k = 0; k < plan.count; ++k) taps.push_back(Quantise(generator.At(k), word));
      const FixedWords words{word, 10, 10};
      SCOPED_TRACE(plan.count);
      const FirCore core = PlanFirCore(taps, words);
      EXPECT_LE(core.products.size(), static_cast<std::size_t>((plan.count + 1) / 2));
      EXPECT_EQ(core.accumulatorBits, AccumulatorBits(taps, words.inputBits));
      // The accumulator of every cycle, its history emptied by each reset.
      std::vector<std::int32_t> history;
      CoreSum greatest = 0;
      CoreSum least = 0;
      std::size_t taken = 0;
      for (const BenchCycle& cycle : BenchStimulus(core)) {
        if (cycle.reset) history.clear();
        if (cycle.reset || !cycle.valid) continue;
        history.insert(history.begin(), cycle.sample);
        ++taken;
        CoreSum acc = 0;
        for (std::size_t k = 0; k < taps.size() && k < history.size(); ++k) {
          acc += CoreSum{taps[k]} * history[k];
        }
        greatest = std::max(greatest, acc);
        least = std::min(least, acc);
      }
      EXPECT_TRUE(greatest == core.greatest);
      EXPECT_TRUE(least == core.least);
      EXPECT_GE(taken, taps.size());
    }
  }
}

// Each output comes kCoreLatency cycles after its sample, unless a reset
// comes between; a reset forgets the samples taken before it.
TEST(BenchModel, OutputsFollowTheirSamplesUnlessAResetComesBetween) {
  // y = floor((3 x[n] - x[n-1] + 4) / 8).
  const FirCore core = PlanFirCore(std::vector<std::int32_t>{3, -1}, {{4, 0}, 8, 8});
  const BenchCycle cycles[] = {
      {true, true, 5},     // 0: offered during a reset, not taken
      {false, true, 10},   // 1
      {false, false, 77},  // 2: a gap, its sample ignored
      {false, true, 20},   // 3: due at 6, overtaken by the reset
      {false, true, 30},   // 4: due at 7, likewise
      {true, true, 99},    // 5
      {false, true, 40},   // 6: after the reset, x[n-1] = 0
      {false, false, 0},  {false, false, 0}, {false, false, 0}, {false, false, 0},
  };
  BenchModel model(core);
  std::vector<BenchAnswer> answers;
  for (const BenchCycle& cycle : cycles) answers.push_back(model.Next(cycle));
  for (std::size_t t = 0; t < answers.size(); ++t) {
    SCOPED_TRACE(t);
    const bool due = t == 4 || t == 9;
    EXPECT_EQ(answers[t].valid, due);
  }
  EXPECT_EQ(answers[4].sample, 4);   // (30 + 4) / 8
  EXPECT_EQ(answers[9].sample, 15);  // (120 + 4) / 8
}

TEST(FirCore, RefusesCoresOfNoUse) {
  EXPECT_EQ(RefuseCore(kMaxCoreCount), CoreRefusal::None);
  EXPECT_EQ(RefuseCore(kMaxCoreCount + 1), CoreRefusal::TooLong);
  EXPECT_EQ(RefuseCore(PlanFirCore(std::vector<std::int32_t>{0, 0, 0}, {{8, 0}, 16, 16})),
            CoreRefusal::ZeroTaps);
  // s = 31 and |acc| < 2^(A-1) = 2^4: y is always 0.
  const FirCore small = PlanFirCore(std::vector<std::int32_t>{1, 1}, {{32, 0}, 3, 16});
  EXPECT_EQ(RefuseCore(small), CoreRefusal::ZeroOutput);
  EXPECT_EQ(CoreRefusalMessage(RefuseCore(small), 2, &small),
            "Izlaz jezgra bi uvijek bio 0: akumulator od 4 bita dijeli se sa 2^31, pa je svaki "
            "izlaz manji od pola koraka ulaza. Uzmite širi ulaz.");
  EXPECT_EQ(RefuseCore(PlanFirCore(std::vector<std::int32_t>{1, 1}, {{8, 0}, 16, 16})),
            CoreRefusal::None);
}

TEST(DesignName, IsAnIdentifierOfEveryLanguageAndNoneTheFilesUse) {
  const struct {
    const char* name;
    NameProblem problem;
  } cases[] = {
      {"korvena_fir", NameProblem::None},
      {"hum_50Hz", NameProblem::None},
      {"Module", NameProblem::None},  // Verilog tells cases apart
      {"chain_x", NameProblem::None},
      {"", NameProblem::NotAnIdentifier},
      {"2nd", NameProblem::NotAnIdentifier},
      {"_fir", NameProblem::NotAnIdentifier},
      {"fir__a", NameProblem::NotAnIdentifier},
      {"fir_", NameProblem::NotAnIdentifier},
      {"fir-a", NameProblem::NotAnIdentifier},
      {"fir a", NameProblem::NotAnIdentifier},
      {"filtar\xc5\xbe", NameProblem::NotAnIdentifier},
      {"Entity", NameProblem::VhdlKeyword},  // VHDL does not
      {"SIGNAL", NameProblem::VhdlKeyword},
      {"vunit", NameProblem::VhdlKeyword},
      {"module", NameProblem::VerilogKeyword},
      {"logic", NameProblem::VerilogKeyword},
      {"int", NameProblem::VerilogKeyword},
      {"template", NameProblem::CKeyword},
      {"volatile", NameProblem::CKeyword},
      {"clk", NameProblem::UsedInFiles},
      {"CLK", NameProblem::UsedInFiles},
      {"Resize", NameProblem::UsedInFiles},
      {"chain_12", NameProblem::UsedInFiles},
      {"q15_t", NameProblem::UsedInFiles},
      {"arm_math", NameProblem::UsedInFiles},  // whose guard ARM_MATH_H is CMSIS-DSP's
      {"ARM_MATH_H", NameProblem::UsedInFiles},
      {"KORVENA_Q15_T", NameProblem::UsedInFiles},  // the Q15 header's own macro
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckDesignName(c.name), c.problem) << c.name;
  }
}

// The names a file of the given language uses outside comments, strings and
// literals.
std::set<std::string> Identifiers(const std::vector<std::string>& lines, HdlLanguage language) {
  const bool vhdl = language == HdlLanguage::Vhdl;
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  std::set<std::string> names;
  for (const std::string& line : lines) {
    std::size_t i = 0;
    while (i < line.size()) {
      const char c = line[i];
      if (line.compare(i, 2, vhdl ? "--" : "//") == 0) break;
      if (c == '"') {
        i = line.find('"', i + 1) + 1;
      } else if (vhdl && c == '\'' && i + 2 < line.size() && line[i + 2] == '\'') {
        i += 3;  // a character literal
      } else if (!vhdl && c == '\'') {
        // A based literal's base and digits: 'sd12, 'h7F, 'b0.
        ++i;
        while (i < line.size() && word(line[i])) ++i;
      } else if (!vhdl && (c == '$' || c == '`')) {
        ++i;
        while (i < line.size() && word(line[i])) ++i;  // a system task, a directive
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        while (i < line.size() && word(line[i])) ++i;  // a number, 16X of a bit string
      } else if (word(c)) {
        const std::size_t start = i;
        while (i < line.size() && word(line[i])) ++i;
        // A base before a bit string (X"7F") is part of the literal.
        if (!(vhdl && i < line.size() && line[i] == '"'))
          names.insert(line.substr(start, i - start));
      } else {
        ++i;
      }
    }
  }
  return names;
}

// Every name the core, the bench and the other named exports use beside the
// design's own is one CheckDesignName refuses, so no name given can meet
// one of them.
TEST(DesignName, TheFilesUseNoNameADesignCanHave) {
  const DesignRequest request{FilterKind::BandPass, 8000, 1500, 2500, 500, 60};
  const DesignPlan plan = *PlanDesign(request);
  ExportDetails details;
  details.name = "filt";
  details.outputBits = 40;  // the bench's values then print as hex
  for (const ExportFormat format :
       {ExportFormat::VhdlFir, ExportFormat::VerilogFir, ExportFormat::VhdlFirBench,
        ExportFormat::VerilogFirBench, ExportFormat::Vhdl}) {
    LineCollector sink;
    ASSERT_TRUE(WriteExport(format, request, plan, nullptr, sink, std::nullopt, {}, details));
    const bool vhdl = format != ExportFormat::VerilogFir && format != ExportFormat::VerilogFirBench;
    for (const std::string& name :
         Identifiers(sink.lines, vhdl ? HdlLanguage::Vhdl : HdlLanguage::Verilog)) {
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower.starts_with("filt")) continue;  // the design's own, and derived from it
      EXPECT_NE(CheckDesignName(name), NameProblem::None) << name << " in " << int(format);
    }
  }
}

TEST(AsciiText, SpellsTheCommentsInAscii) {
  const struct {
    const char* text;
    const char* ascii;
  } cases[] = {
      {"Riječ od 16 bita, zaokruženo na najbliži", "Rijec od 16 bita, zaokruzeno na najblizi"},
      {"Kašnjenje: 26 uzoraka", "Kasnjenje: 26 uzoraka"},
      {"Đurđevak ČĆŠŽ", "Djurdjevak CCSZ"},
      {"β = 4,854 ≤ 5 · 2 − 1 …", "beta = 4,854 <= 5 * 2 - 1 ..."},
      {"„navodnici“ → 1 €", "\"navodnici\" -> 1 ?"},
      {"\xc3", "?"},  // a sequence cut short
  };
  for (const auto& c : cases) EXPECT_EQ(AsciiText(c.text), c.ascii) << c.text;
}

}  // namespace
}  // namespace korvena
