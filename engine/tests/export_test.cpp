#include "korvena/export.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "korvena/analysis.h"
#include "korvena/engine.h"
#include "line_collector.h"

namespace korvena {
namespace {

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

// The export with the figures its format states, measured as the command
// line and the window measure them.
std::vector<std::string> Export(ExportFormat format, const DesignRequest& request,
                                const DesignPlan& plan,
                                std::optional<WordFormat> word = std::nullopt) {
  if (!word && StoresIntegers(format)) word = DefaultWord(format, request, plan);
  std::optional<DesignSummary> figures;
  if (ExportFormatOf(format).statesFigures) {
    figures = SummariseDesign(request, plan, ExportMeasures(format, word.value_or(WordFormat{})));
  }
  LineCollector sink;
  EXPECT_TRUE(WriteExport(format, request, plan, figures ? &*figures : nullptr, sink, word));
  return sink.lines;
}

// The text between the first line equal to `open` and the next equal to
// `close`, each line's first token without its trailing comma.
std::vector<std::string> Values(const std::vector<std::string>& lines, std::string_view open,
                                std::string_view close) {
  std::vector<std::string> values;
  bool inside = false;
  for (const std::string& line : lines) {
    if (!inside) {
      inside = line == open;
      continue;
    }
    if (line == close) return values;
    std::string value = line.substr(line.find_first_not_of(' '));
    if (value.ends_with(',')) value.pop_back();
    values.push_back(value);
  }
  ADD_FAILURE() << "no '" << open << "' ... '" << close << "'";
  return {};
}

template <typename T>
T Parse(std::string_view text) {
  if constexpr (std::is_same_v<T, float>) {
    EXPECT_TRUE(text.ends_with('f')) << text;
    text.remove_suffix(1);
  }
  T value{};
  if constexpr (std::is_integral_v<T>) {
    // The one literal that is not a plain integer: the most negative Q31.
    if (text == "(-2147483647 - 1)") return kMin32;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
  return value;
}

// The taps of a design as it computes them, position by position.
std::vector<double> Taps(const DesignRequest& request, const DesignPlan& plan) {
  const CoefficientGenerator coefficient(request.Kind, plan);
  std::vector<double> taps;
  for (std::int32_t k = 0; k < plan.count; ++k) {
    taps.push_back(coefficient.At(k));
  }
  return taps;
}

struct Design {
  DesignRequest request;
  EvenCount even;
};

// The four worked designs, one kept even, one of a single tap and one whose
// centre saturates (1 - 2 fc1 = -20.25).
const Design kDesigns[] = {
    {{FilterKind::LowPass, 8000, 1500, 2500, 500, 50}, EvenCount::RaiseToOdd},
    {{FilterKind::BandPass, 8000, 1500, 2500, 500, 60}, EvenCount::RaiseToOdd},
    {{FilterKind::BandStop, 8000, 1500, 2500, 500, 80}, EvenCount::RaiseToOdd},
    {{FilterKind::HighPass, 8000, 1500, 2500, 500, 30}, EvenCount::RaiseToOdd},
    {{FilterKind::HighPass, 8000, 1500, 2500, 500, 30}, EvenCount::Keep},
    {{FilterKind::HighPass, 8000, 60000, 0, 50000, 80}, EvenCount::RaiseToOdd},
};

std::string Describe(const Design& d) {
  return "kind " + std::to_string(int(d.request.Kind)) + ", " +
         std::to_string(d.request.Attenuation) + " dB" +
         (d.even == EvenCount::Keep ? ", kept even" : "");
}

// Every format reads back to the design's values: the same doubles, the same
// floats, the correctly rounded and saturated integers.
TEST(WriteExport, ReadsBackToTheDesign) {
  for (const Design& design : kDesigns) {
    const DesignPlan plan = *PlanDesign(design.request, design.even);
    const std::vector<double> taps = Taps(design.request, plan);
    const auto n = taps.size();

    const auto header = [&](ExportFormat format) {
      return Values(Export(format, design.request, plan),
                    std::string("static const ") +
                        (format == ExportFormat::C        ? "double"
                         : format == ExportFormat::CFloat ? "float"
                         : format == ExportFormat::Q15    ? "q15_t"
                                                          : "q31_t") +
                        " korvena_fir[KORVENA_FIR_TAPS] = {",
                    "};");
    };
    const auto doubles = header(ExportFormat::C);
    const auto floats = header(ExportFormat::CFloat);
    const auto q31 = header(ExportFormat::Q31);
    const auto q15 = header(ExportFormat::Q15);
    const auto octave = Values(Export(ExportFormat::Octave, design.request, plan), "h = [", "].';");
    const auto json =
        Values(Export(ExportFormat::Json, design.request, plan), "  \"taps\": [", "  ]");
    const auto csv = Export(ExportFormat::Csv, design.request, plan);

    ASSERT_EQ(doubles.size(), n) << Describe(design);
    ASSERT_EQ(floats.size(), n) << Describe(design);
    ASSERT_EQ(q31.size(), n) << Describe(design);
    ASSERT_EQ(q15.size(), static_cast<std::size_t>(StoredCount(ExportFormat::Q15, plan.count)));
    ASSERT_EQ(octave.size(), n) << Describe(design);
    ASSERT_EQ(json.size(), n) << Describe(design);
    ASSERT_EQ(csv.size(), n + 1) << Describe(design);
    EXPECT_EQ(csv.front(), "index,value");
    for (std::size_t k = 0; k < n; ++k) {
      EXPECT_EQ(Parse<double>(doubles[k]), taps[k]) << Describe(design) << ", k " << k;
      EXPECT_EQ(Parse<float>(floats[k]), static_cast<float>(taps[k])) << Describe(design);
      EXPECT_EQ(Parse<std::int32_t>(q31[k]), Quantise(taps[k], FixedPoint::Q31))
          << Describe(design);
      // Q15's padding zeros lead the array.
      EXPECT_EQ(Parse<std::int32_t>(q15[q15.size() - n + k]), Quantise(taps[k], FixedPoint::Q15))
          << Describe(design);
      EXPECT_EQ(Parse<double>(octave[k]), taps[k]) << Describe(design);
      EXPECT_EQ(Parse<double>(json[k]), taps[k]) << Describe(design);
      EXPECT_EQ(csv[k + 1], std::to_string(k) + "," + doubles[k]) << Describe(design);
    }
    for (std::size_t k = 0; k < q15.size() - n; ++k) EXPECT_EQ(q15[k], "0") << Describe(design);
  }
}

// The integers of a file for FPGA tools, in the order of the taps.
std::vector<std::int64_t> FpgaIntegers(ExportFormat format, const std::vector<std::string>& lines,
                                       std::int32_t bits) {
  std::vector<std::int64_t> integers;
  const auto fromHex = [&](std::string_view hex) {
    std::uint64_t pattern = 0;
    const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), pattern, 16);
    EXPECT_TRUE(error == std::errc() && end == hex.data() + hex.size()) << hex;
    EXPECT_EQ(hex.size(), static_cast<std::size_t>((bits + 3) / 4)) << hex;
    const auto top = std::uint64_t{1} << (bits - 1);
    return pattern >= top ? static_cast<std::int64_t>(pattern) - 2 * static_cast<std::int64_t>(top)
                          : static_cast<std::int64_t>(pattern);
  };
  switch (format) {
    case ExportFormat::Coe: {
      // Every line after coefdata= holds one, a comma after each but the
      // last, which ends with ";".
      auto line = std::find(lines.begin(), lines.end(), "coefdata=");
      EXPECT_NE(line, lines.end());
      for (; line != lines.end() && ++line != lines.end();) {
        std::string value = *line;
        const char end = std::next(line) == lines.end() ? ';' : ',';
        EXPECT_TRUE(value.ends_with(end)) << value;
        value.pop_back();
        integers.push_back(Parse<std::int64_t>(value));
      }
      break;
    }
    case ExportFormat::Vhdl:
      for (const std::string& value :
           Values(lines, "  constant KORVENA_FIR_COEFFICIENTS : korvena_fir_array := (", "  );")) {
        integers.push_back(
            Parse<std::int64_t>(value.starts_with("0 => ") ? value.substr(5) : value));
      }
      break;
    case ExportFormat::Mif:
      for (const std::string& value : Values(lines, "CONTENT BEGIN", "END;")) {
        const std::size_t colon = value.find(" : ");
        EXPECT_EQ(value.substr(0, colon), std::to_string(integers.size()));
        integers.push_back(
            fromHex(std::string_view(value).substr(colon + 3, value.size() - colon - 4)));
      }
      break;
    case ExportFormat::Memh:
      for (const std::string& line : lines) {
        if (!line.starts_with("//")) integers.push_back(fromHex(line));
      }
      break;
    default: ADD_FAILURE() << "not a format for FPGA tools";
  }
  return integers;
}

// Every file for FPGA tools holds the design's integers in the word it
// states, for words of 2 to 32 bits, scaled or not.
TEST(WriteExport, FpgaFormatsHoldTheIntegers) {
  for (const Design& design : kDesigns) {
    const DesignPlan plan = *PlanDesign(design.request, design.even);
    const std::vector<double> taps = Taps(design.request, plan);
    for (const std::int32_t bits : {2, 7, 16, 24, 32}) {
      for (const Scaling scaling : {Scaling::None, Scaling::Pow2}) {
        const WordFormat word = ChooseWord(bits, scaling, LargestTap(design.request, plan));
        for (const ExportFormat format :
             {ExportFormat::Coe, ExportFormat::Mif, ExportFormat::Vhdl, ExportFormat::Memh}) {
          const auto lines = Export(format, design.request, plan, word);
          const auto integers = FpgaIntegers(format, lines, bits);
          ASSERT_EQ(integers.size(), taps.size()) << Describe(design) << ", " << int(format);
          for (std::size_t k = 0; k < taps.size(); ++k) {
            EXPECT_EQ(integers[k], Quantise(taps[k], word))
                << Describe(design) << ", " << int(format) << ", B " << bits << ", k " << k;
          }
          // The word and the shift are stated, in ASCII, and how to undo the shift.
          const std::string mark = format == ExportFormat::Coe    ? "; "
                                   : format == ExportFormat::Memh ? "// "
                                                                  : "-- ";
          const std::string stated = mark + "Rijec od " + std::to_string(bits) +
                                     " bita, pomak k = " + std::to_string(word.shift) + ":";
          EXPECT_TRUE(
              std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.starts_with(stated); }))
              << Describe(design) << ", " << int(format) << ", B " << bits;
          const bool undo = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with(mark + "Izlaz filtra treba pomjeriti udesno za " +
                                    std::to_string(word.shift) + " bit");
          });
          EXPECT_EQ(undo, word.shift > 0) << Describe(design) << ", " << int(format);
        }
      }
    }
  }
}

// The single tap of -20.25 saturates; so does a centre of 0.999995 in Q15,
// 32767.84 before rounding, which Q31 still holds.
TEST(WriteExport, FixedPointSaturates) {
  const DesignRequest negative{FilterKind::HighPass, 8000, 60000, 0, 50000, 80};
  const DesignPlan one = *PlanDesign(negative);
  ASSERT_EQ(one.count, 1);
  const std::string open15 = "static const q15_t korvena_fir[KORVENA_FIR_TAPS] = {";
  const std::string open31 = "static const q31_t korvena_fir[KORVENA_FIR_TAPS] = {";
  EXPECT_EQ(Values(Export(ExportFormat::Q15, negative, one), open15, "};").back(), "-32768");
  EXPECT_EQ(Values(Export(ExportFormat::Q31, negative, one), open31, "};").front(),
            "(-2147483647 - 1)");

  // Rectangular, N 180001, centre 2 fc1 = 1 - 5e-6.
  const DesignRequest nearOne{FilterKind::LowPass, 1000000, 499995, 0, 5, 20};
  const DesignPlan wide = *PlanDesign(nearOne);
  const std::size_t centre = static_cast<std::size_t>(wide.count / 2);
  // One padding zero leads the Q15 array.
  EXPECT_EQ(Values(Export(ExportFormat::Q15, nearOne, wide), open15, "};").at(centre + 1), "32767");
  EXPECT_EQ(Values(Export(ExportFormat::Q31, nearOne, wide), open31, "};").at(centre),
            "2147472911");
}

TEST(Quantise, RoundsToNearestAndSaturates) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    std::int32_t q15, q31;
  } cases[] = {
      {0.0, 0, 0},
      {0.4375, 14336, 939524096},
      {0.5 / 32768, 1, 32768},  // half a Q15 step: away from zero
      {-0.5 / 32768, -1, -32768},
      {0.49 / 32768, 0, 32113},
      {1.0, 32767, kMax32},
      {-1.0, -32768, kMin32},
      {-20.25, -32768, kMin32},
      {kInf, 32767, kMax32},
      {-kInf, -32768, kMin32},
      {std::nan(""), 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quantise(c.value, FixedPoint::Q15), c.q15) << c.value;
    EXPECT_EQ(Quantise(c.value, FixedPoint::Q31), c.q31) << c.value;
  }
}

// CMSIS-DSP's Q15 FIR takes an even count of at least 4: zeros at the start
// of the array make it up, which CMSIS-DSP, reading the array in reverse,
// puts at the end of the filter, so the delay stays (N-1)/2; the comment
// says so.
TEST(WriteExport, Q15PadsToAnEvenCountOfAtLeastFour) {
  const DesignRequest lowPass{FilterKind::LowPass, 8000, 1500, 2500, 500, 50};
  const struct {
    std::int32_t count;
    std::int64_t stored;
    const char* note;  // the padding line of the comment, or "" for none
  } cases[] = {
      {53, 54,
       "arm_fir_init_q15 traži paran broj koeficijenata, najmanje 4: na početak je dodana "
       "jedna nula,"},
      {50, 50, ""},
      {3, 4,
       "arm_fir_init_q15 traži paran broj koeficijenata, najmanje 4: na početak je dodana "
       "jedna nula,"},
      {1, 4,
       "arm_fir_init_q15 traži paran broj koeficijenata, najmanje 4: na početak su dodane 3 "
       "nule,"},
  };
  for (const auto& c : cases) {
    const DesignPlan plan = *PlanWith(lowPass, WindowKind::Hamming, c.count);
    EXPECT_EQ(StoredCount(ExportFormat::Q15, c.count), c.stored);
    EXPECT_EQ(StoredCount(ExportFormat::Q31, c.count), c.count);
    const auto lines = Export(ExportFormat::Q15, lowPass, plan);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "#define KORVENA_FIR_TAPS " + std::to_string(c.stored)),
              lines.end())
        << c.count;
    const auto note = std::find(lines.begin(), lines.end(), std::string(" * ") + c.note);
    EXPECT_EQ(note != lines.end(), *c.note != '\0') << c.count;
    if (note != lines.end()) {
      EXPECT_EQ(*std::next(note), c.stored - c.count == 1
                                      ? " * koju CMSIS-DSP uzima posljednju, pa kašnjenje "
                                        "ostaje kako je navedeno."
                                      : " * koje CMSIS-DSP uzima posljednje, pa kašnjenje "
                                        "ostaje kako je navedeno.")
          << c.count;
    }
    // The array: the padding zeros, then the taps from the first.
    const auto values = Values(lines, "static const q15_t korvena_fir[KORVENA_FIR_TAPS] = {", "};");
    ASSERT_EQ(values.size(), static_cast<std::size_t>(c.stored)) << c.count;
    const auto zeros = static_cast<std::size_t>(c.stored - c.count);
    for (std::size_t k = 0; k < zeros; ++k) EXPECT_EQ(values[k], "0") << c.count;
    EXPECT_EQ(Parse<std::int32_t>(values[zeros]),
              Quantise(CoefficientGenerator(lowPass.Kind, plan).At(0), FixedPoint::Q15))
        << c.count;
  }
}

// CMSIS-DSP reads the array in reverse: taps given that are not symmetric
// (antisymmetric ones, whose reverse is their negative) are written reversed,
// and the comment says so; symmetric ones as they are.
TEST(WriteExport, FixedPointArraysAreInCmsisOrder) {
  const DesignRequest bandPass{FilterKind::BandPass, 8000, 1500, 2500, 500, 60};
  const struct {
    std::vector<double> taps;
    ExportFormat format;
    std::vector<std::string> values;
    std::string note;
  } cases[] = {
      {{0.125, 0.25, 0, -0.25, -0.125},
       ExportFormat::Q15,
       {"0", "-4096", "-8192", "0", "8192", "4096"},
       "filtar nije simetričan, pa su zapisani obrnutim redom, od h[N-1] do h[0]."},
      {{0.5, -0.5}, ExportFormat::Q31, {"-1073741824", "1073741824"}, "filtar nije simetričan"},
      {{0.125, 0.25, 0.125},
       ExportFormat::Q15,
       {"0", "4096", "8192", "4096"},
       "filtar je simetričan"},
  };
  for (const auto& c : cases) {
    LineCollector sink;
    ASSERT_TRUE(WriteExport(c.format, bandPass, c.taps, nullptr, sink,
                            WordOf(*ExportFormatOf(c.format).fixed)));
    const std::string type = c.format == ExportFormat::Q15 ? "q15_t" : "q31_t";
    EXPECT_EQ(
        Values(sink.lines, "static const " + type + " korvena_fir[KORVENA_FIR_TAPS] = {", "};"),
        c.values)
        << c.taps.size();
    EXPECT_NE(std::find_if(sink.lines.begin(), sink.lines.end(),
                           [&](const std::string& line) {
                             return line.starts_with(
                                 " * CMSIS-DSP uzima koeficijente obrnutim redom; " + c.note);
                           }),
              sink.lines.end())
        << c.note;
  }
}

// The comment of a fixed-point export states the attenuation before and after
// quantising; JSON and CSV keep "." whatever the locale says.
TEST(WriteExport, CommentsStateWhatTheDesignAttains) {
  const DesignRequest kaiser{FilterKind::LowPass, 8000, 1500, 2500, 500, 90};
  const DesignPlan plan = *PlanDesign(kaiser);
  const auto has = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  const auto q15 = Export(ExportFormat::Q15, kaiser, plan);
  const auto q31 = Export(ExportFormat::Q31, kaiser, plan);
  const auto c = Export(ExportFormat::C, kaiser, plan);
  const auto octave = Export(ExportFormat::Octave, kaiser, plan);
  EXPECT_TRUE(has(q15, " *   Postignuto slabljenje: 89.6 dB (Q15: 73.9 dB)"));
  EXPECT_TRUE(has(q31, " *   Postignuto slabljenje: 89.6 dB (Q31: 89.6 dB)"));
  // The floating formats state what the report's six decimals attain too.
  EXPECT_TRUE(has(c, " *   Postignuto slabljenje: 89.6 dB (izvještaj, 6 decimala: 88.8 dB)"));
  // The formats for FPGA tools state their word's figure, the shift and
  // how to undo it, and name the design.
  const auto coe = Export(ExportFormat::Coe, kaiser, plan);
  EXPECT_TRUE(has(coe, "; Naziv: korvena_fir"));
  EXPECT_TRUE(has(coe, ";   Postignuto slabljenje: 89.6 dB (16 bita, k = 1: 81.6 dB)"));
  EXPECT_TRUE(has(coe, "; Izlaz filtra treba pomjeriti udesno za 1 bit (podijeliti sa 2^1)."));
  EXPECT_TRUE(has(c, " *   Prozorska funckija: Kaizer"));
  EXPECT_TRUE(has(c, " *   Kašnjenje: 46 uzoraka (5.750 ms)"));
  EXPECT_TRUE(has(octave, "%   Broj koeficijenata: 93"));
  // The adjustable Kaiser window names its shape, in the comments and JSON.
  const DesignPlan adjustable = *PlanKaiser(kaiser);
  EXPECT_TRUE(has(Export(ExportFormat::C, kaiser, adjustable),
                  " *   Prozorska funckija: Kaizer, beta = 8.959"));
  EXPECT_TRUE(has(Export(ExportFormat::Json, kaiser, adjustable),
                  "  \"kaiser_beta\": 8.9589999999999996,"));
}

TEST(WriteExport, NoLocaleChangesTheText) {
  const DesignRequest request{FilterKind::BandPass, 8000, 1500, 2500, 500, 60};
  const DesignPlan plan = *PlanDesign(request);
  for (const ExportFormat format : {ExportFormat::C, ExportFormat::CFloat, ExportFormat::Csv,
                                    ExportFormat::Json, ExportFormat::Octave}) {
    const auto plain = Export(format, request, plan);
    const char* before = std::setlocale(LC_ALL, nullptr);
    const std::string saved = before ? before : "C";
    ASSERT_NE(std::setlocale(LC_ALL, "hr_HR.UTF-8"), nullptr)
        << "no hr_HR.UTF-8 locale: scripts/install-deps.sh --test makes it";
    std::locale::global(std::locale("hr_HR.UTF-8"));
    const auto croatian = Export(format, request, plan);
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(croatian, plain) << int(format);
  }
}

TEST(WriteExport, StopsWhenTheSinkDoes) {
  struct Refusing final : ReportSink {
    bool Line(std::string_view) override { return ++lines < 30; }
    int lines = 0;
  };
  // Kaiser, N 571000001: no format computes past the refused line; the FPGA
  // core, made of at most kMaxCoreCount taps, of Kaiser's 2285.
  const DesignRequest longest{FilterKind::LowPass, 100000000, 1500, 0, 1, 80};
  const DesignRequest core{FilterKind::LowPass, 400000, 1500, 0, 1000, 80};
  for (const ExportFormatInfo& info : kExportFormats) {
    if (IsLabReport(info.format)) continue;  // the road's
    const DesignRequest& request = IsFirCore(info.format) ? core : longest;
    const DesignPlan plan = *PlanDesign(request);
    Refusing sink;
    const auto figures = SummariseDesign(request, plan, info.fixed);
    ASSERT_TRUE(figures);
    const auto word = StoresIntegers(info.format) ? std::optional(WordFormat{18, 1}) : std::nullopt;
    EXPECT_FALSE(WriteExport(info.format, request, plan, &*figures, sink, word))
        << int(info.format);
    EXPECT_EQ(sink.lines, 30) << int(info.format);
  }
}

}  // namespace
}  // namespace korvena
