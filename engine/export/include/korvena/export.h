// A design's coefficients in the forms code takes them: a C header of doubles
// or floats, CMSIS-DSP's Q15 and Q31 arrays, CSV, JSON and an Octave/MATLAB
// assignment, the integers for FPGA tools and the filter core made of them
// with its bench (korvena/fir_core.h), and Korvena's own design file
// (korvena/design_file.h). Each is streamed line by line like the report, so
// any number of coefficients can be written, and each uses "." as decimal
// separator, whatever the system's.
//
// Floating values are written with 17 significant digits (9 for float), so
// that reading them back gives the design's values exactly; fixed-point
// values are the integers of Quantise (korvena/fixed_point.h). What a design
// attains comes from the caller (korvena/summary.h), who measures it only
// for the formats that state it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "korvena/design.h"
#include "korvena/design_options.h"
#include "korvena/fir_core.h"
#include "korvena/fixed_filter.h"
#include "korvena/fixed_point.h"
#include "korvena/report.h"
#include "korvena/summary.h"

namespace korvena {

enum class ExportFormat : std::uint8_t {
  C,       // C header, static const double array
  CFloat,  // C header, static const float array
  Q15,     // C header, q15_t array for CMSIS-DSP
  Q31,     // C header, q31_t array for CMSIS-DSP
  Csv,     // index,value
  Json,    // the request, the design and the taps
  Octave,  // h = [...].';
  Coe,     // Xilinx coefficient file: radix=10; coefdata=...;
  Mif,     // Intel memory initialisation file, two's complement in hex
  Vhdl,    // VHDL package with a constant array of integers
  Memh,    // one two's-complement hex word a line, for Verilog's $readmemh
  // The filter core for an FPGA and its self-checking bench (korvena/fir_core.h).
  VhdlFir,          // the core in VHDL-2008
  VerilogFir,       // the core in Verilog-2005
  VhdlFirBench,     // its bench in VHDL-2008
  VerilogFirBench,  // its bench in Verilog-2005
  Korvena,  // the design file: request, options, design and taps, read back by ReadDesignFile
  // The lab report (korvena/lab_report.h), which the road writes: WriteExport
  // writes nothing of it.
  Html,  // one self-contained HTML file
  Pdf,   // an A4 PDF
};

struct ExportFormatInfo {
  ExportFormat format;
  std::string_view name;            // on the command line; the float header is "c" with --float
  std::string_view label;           // in the window's list of types
  std::string_view extension;       // of its files, without the dot
  bool statesFigures;               // its comment or fields say what the design attains
  std::optional<FixedPoint> fixed;  // the integers it stores, if CMSIS-DSP's
  bool anyWord;                     // it stores integers of any word length
  bool named;                       // it names the design (ExportDetails::name)
  bool ascii;                       // for FPGA tools: plain ASCII, comments too
};

// Every export format, in the order the window lists them.
inline constexpr std::array<ExportFormatInfo, 18> kExportFormats{{
    {ExportFormat::C, "c", "C zaglavlje", "h", true, std::nullopt, false, true, false},
    {ExportFormat::CFloat, "", "C zaglavlje, float", "h", true, std::nullopt, false, true, false},
    {ExportFormat::Q15, "q15", "C zaglavlje, Q15", "h", true, FixedPoint::Q15, false, true, false},
    {ExportFormat::Q31, "q31", "C zaglavlje, Q31", "h", true, FixedPoint::Q31, false, true, false},
    {ExportFormat::Csv, "csv", "CSV", "csv", false, std::nullopt, false, false, false},
    {ExportFormat::Json, "json", "JSON", "json", true, std::nullopt, false, false, false},
    {ExportFormat::Octave, "octave", "Octave/MATLAB", "m", true, std::nullopt, false, false, false},
    {ExportFormat::Coe, "coe", "Xilinx COE", "coe", true, std::nullopt, true, true, true},
    {ExportFormat::Mif, "mif", "Intel MIF", "mif", true, std::nullopt, true, true, true},
    {ExportFormat::Vhdl, "vhdl", "VHDL paket", "vhd", true, std::nullopt, true, true, true},
    {ExportFormat::Memh, "memh", "Verilog $readmemh", "mem", true, std::nullopt, true, true, true},
    {ExportFormat::VhdlFir, "vhdl-fir", "FIR jezgro, VHDL", "vhd", true, std::nullopt, true, true,
     true},
    {ExportFormat::VerilogFir, "verilog-fir", "FIR jezgro, Verilog", "v", true, std::nullopt, true,
     true, true},
    {ExportFormat::VhdlFirBench, "vhdl-fir-bench", "Testna klupa FIR jezgra, VHDL", "vhd", true,
     std::nullopt, true, true, true},
    {ExportFormat::VerilogFirBench, "verilog-fir-bench", "Testna klupa FIR jezgra, Verilog", "v",
     true, std::nullopt, true, true, true},
    {ExportFormat::Korvena, "korvena", "Korvena dizajn", "korvena", true, std::nullopt, false,
     false, false},
    {ExportFormat::Html, "html", "Laboratorijski izvještaj, HTML", "html", true, std::nullopt,
     false, false, false},
    {ExportFormat::Pdf, "pdf", "Laboratorijski izvještaj, PDF", "pdf", true, std::nullopt, false,
     false, false},
}};
static_assert(kExportFormats.size() == static_cast<std::size_t>(ExportFormat::Pdf) + 1);

// The table's row of a format.
constexpr const ExportFormatInfo& ExportFormatOf(ExportFormat format) {
  return kExportFormats[static_cast<std::size_t>(format) % kExportFormats.size()];
}

// Whether a format stores integers: CMSIS-DSP's or of any word.
constexpr bool StoresIntegers(ExportFormat format) {
  return ExportFormatOf(format).fixed.has_value() || ExportFormatOf(format).anyWord;
}

// Whether a format is the FPGA core or its bench, which take the words of
// their samples (ExportDetails) besides the word of the taps.
constexpr bool IsFirCore(ExportFormat format) {
  return format == ExportFormat::VhdlFir || format == ExportFormat::VerilogFir ||
         format == ExportFormat::VhdlFirBench || format == ExportFormat::VerilogFirBench;
}

// Whether a format is the bench of the FPGA core.
constexpr bool IsFirBench(ExportFormat format) {
  return format == ExportFormat::VhdlFirBench || format == ExportFormat::VerilogFirBench;
}

// Whether a format is the lab report, which the road writes rather than
// WriteExport.
constexpr bool IsLabReport(ExportFormat format) {
  return format == ExportFormat::Html || format == ExportFormat::Pdf;
}

// The format a command-line name gives ("c", "q15", ...); empty for any other.
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);

// The number of values a fixed-point export stores: N, and for Q15 (whose
// FIR functions of CMSIS-DSP take an even count of at least 4) N padded with
// zeros up to the next even count, at least 4. The zeros lead the array:
// CMSIS-DSP reads it in reverse, so they end the filter and leave its delay.
std::int64_t StoredCount(ExportFormat format, std::int32_t count);

inline constexpr std::int32_t kDefaultSampleBits = 16;

// What names an export and, for the FPGA core and its bench, the words of
// the samples in and out (korvena/fir_core.h).
struct ExportDetails {
  // The C headers' array (and, in capitals, their include guard and count
  // macro), the VHDL package, the core's entity or module, the name the
  // COE, MIF and $readmemh comments give the design. One that
  // CheckDesignName refuses is taken as kDefaultDesignName.
  std::string name{kDefaultDesignName};
  std::int32_t inputBits = kDefaultSampleBits;  // X, kMinSampleBits..kMaxSampleBits
  std::optional<std::int32_t> outputBits;       // W, kMinSampleBits..kMaxOutputBits; empty: X
  friend bool operator==(const ExportDetails&, const ExportDetails&) = default;
};

// The words of the core of taps stored in word: details' X and W, within
// their limits.
FixedWords CoreWords(WordFormat word, const ExportDetails& details);

// Why the core or the bench of format cannot be made of request designed by
// plan, its taps in word, in the user's words (CoreRefusalMessage); empty
// when it can, and for every other format.
std::string ExportRefusal(ExportFormat format, const DesignRequest& request, const DesignPlan& plan,
                          WordFormat word, const ExportDetails& details);
// The same of taps given.
std::string ExportRefusal(ExportFormat format, std::span<const double> taps, WordFormat word,
                          const ExportDetails& details);

// The lines the export of count taps writes, near enough for a percentage.
std::int64_t ExportLines(ExportFormat format, std::int64_t count);

// Streams the export of request, designed by plan, into sink. Comments (where
// the format has them) name the request, the window, N, the delay and what
// figures says the design attains (before and after quantising for Q15 and
// Q31); without figures they say it was not measured. Returns false when the
// sink stopped it.
//
// Formats that store integers store them in word: by default Q15's or Q31's
// for those, and for the others 16 bits scaled by a power of two (see
// DefaultWord). A shifted word's comment says to shift the output back.
//
// The design file records options as how the design was asked for; its
// quantised figure is stated when options choose integers.
//
// details names the design where the format holds a name, and gives the
// core and its bench their sample words. The files for FPGA tools are plain
// ASCII, their comments spelled without diacritics (AsciiText). The core
// and the bench write nothing where ExportRefusal refuses them.
bool WriteExport(ExportFormat format, const DesignRequest& request, const DesignPlan& plan,
                 const DesignSummary* figures, ReportSink& sink,
                 std::optional<WordFormat> word = std::nullopt, const DesignOptions& options = {},
                 const ExportDetails& details = {});

// The same export of taps given rather than designed (from another tool, say),
// measured against request: the comments state N and no window, and the
// default word is chosen for the largest of taps. A design file of them names
// no window, and ReadDesignFile refuses it. At most INT32_MAX taps are written.
bool WriteExport(ExportFormat format, const DesignRequest& request, std::span<const double> taps,
                 const DesignSummary* figures, ReportSink& sink,
                 std::optional<WordFormat> word = std::nullopt, const ExportDetails& details = {});

// What an export's figures are measured with: none for CSV; the integers of
// word for the formats that store them; the doubles alone for the design
// file (its caller adds the word it chose); the doubles and the report's
// printed coefficients for the others.
SummaryMeasures ExportMeasures(ExportFormat format, WordFormat word);

// The word of a format that stores integers when none is chosen: Q15's or
// Q31's (k = 0, as CMSIS-DSP expects), otherwise kDefaultWordBits scaled by a
// power of two for the design's largest tap.
WordFormat DefaultWord(ExportFormat format, const DesignRequest& request, const DesignPlan& plan);
// The same for taps given.
WordFormat DefaultWord(ExportFormat format, std::span<const double> taps);

// The scaling a format takes when none is chosen: none for Q15 and Q31,
// pow2 for the others.
Scaling DefaultScaling(ExportFormat format);

}  // namespace korvena
