// A design's coefficients in the forms code takes them: a C header of doubles
// or floats, CMSIS-DSP's Q15 and Q31 arrays, CSV, JSON and an Octave/MATLAB
// assignment. Each is streamed line by line like the report, so any number
// of coefficients can be written, and each uses "." as decimal separator,
// whatever the system's.
//
// Floating values are written with 17 significant digits (9 for float), so
// that reading them back gives the design's values exactly; fixed-point
// values are the integers of Quantise (korvena/fixed_point.h).
#pragma once

#include <optional>
#include <string_view>

#include "korvena/design.h"
#include "korvena/report.h"

namespace korvena {

enum class ExportFormat : std::uint8_t {
  C,       // C header, static const double array
  CFloat,  // C header, static const float array
  Q15,     // C header, q15_t array for CMSIS-DSP
  Q31,     // C header, q31_t array for CMSIS-DSP
  Csv,     // index,value
  Json,    // the request, the design and the taps
  Octave,  // h = [...].';
};

// The format a command-line name gives: "c", "q15", "q31", "csv", "json" or
// "octave" (the float header is "c" with an option of the caller's).
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);

// The number of values a fixed-point export stores: N, and for Q15 (whose
// FIR functions of CMSIS-DSP take an even count of at least 4) N padded with
// trailing zeros up to the next even count, at least 4.
std::int64_t StoredCount(ExportFormat format, std::int32_t count);

// Streams the export of request, designed by plan, into sink. Comments (where
// the format has them) name the request, the window, N, the delay and what the
// design attains, before and after quantising for Q15 and Q31; these are
// measured for up to kMaxAnalysedCount coefficients (korvena/analysis.h).
// Returns false when the sink stopped it.
bool WriteExport(ExportFormat format, const DesignRequest& request, const DesignPlan& plan,
                 ReportSink& sink);

}  // namespace korvena
