// The design file (.korvena): JSON of one design, read back as values.
//
//   {"format": "korvena-design", "version": 1,
//    "request": {"kind": "lp", "fs_hz": 8000, "f1_hz": 1500, "df_hz": 500,
//                "attenuation_db": 50},          (f2_hz for the band kinds)
//    "options": {"length": "odd" | "keep-even", "window": "auto" | a name,
//                "beta": null | B, "word": null | {"bits": B, "scaling": S},
//                "shortest": false | true},
//    "design":  {"window": a name, "beta": null | B, "count": N,
//                "attained_attenuation_db": ..., "quantised_attenuation_db":
//                ..., "pass_band_ripple_db": ..., "delay_samples": ...,
//                "taps": [N values of 17 significant digits]}}
//
// The exports library writes it (ExportFormat::Korvena), line by line; this
// library reads it, and reads lists of coefficients that other tools write.
// Every function is total: any text gives a value or a message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvena/design.h"
#include "korvena/design_options.h"
#include "korvena/fixed_point.h"
#include "korvena/progress.h"
#include "korvena/summary.h"

namespace korvena {

// The most taps a design file or a list of coefficients holds: all of them
// are kept in memory, and the response is measured up to this count.
inline constexpr std::int32_t kMaxDesignFileCount = kMaxAnalysedCount;

// A design file read back: the taps are those of the plan, within rounding.
struct DesignFile {
  DesignRequest request;
  DesignOptions options;
  DesignPlan plan;
  std::vector<double> taps;
};

// A design file, or why it cannot be read.
struct DesignFileRead {
  std::optional<DesignFile> file;
  std::string error;     // Bosnian, naming the field; empty when file is set or stopped
  bool stopped = false;  // progress asked to stop: no file and no error
};

// Reads a design file. Refuses text that is not JSON (naming the byte), text
// after the JSON value (a NUL byte too), a key given twice in an object
// (naming its path), another format, a newer version, a field missing or of
// another type (naming its path, "request.fs_hz"), a request the checks
// refuse (their messages), more than kMaxDesignFileCount taps, a design other
// than its options give, and taps that differ from the redesign by more than
// 2 ulps and 4e-16 relative (naming the first).
//
// Progress moves through the parse and the check of the taps, and a stop
// request is seen within about 0.1 s for the largest files (tens of MB); a
// stopped read has no file and no error, and stopped set.
DesignFileRead ReadDesignFile(std::string_view text, ProgressPart progress = {});

// Coefficients from another tool, or why they cannot be read.
struct TapListRead {
  std::vector<double> taps;
  std::string error;  // Bosnian, naming the line; empty when taps are read
};

// Reads coefficients, or a design file (text that begins with "{"), whose
// taps it takes once ReadDesignFile accepts it. A list is in one form
// throughout, after an optional header line (one with a letter other than
// "e"): one value a line with a decimal point; one value a line with a decimal
// comma (one comma between two digits, and no point in the whole file); or
// "index,value" pairs whose index, digits only, counts the values from 0. A
// header with a comma announces the pairs. A file whose every line reads both
// as a pair and as a decimal comma ("0,5", "1,5") is refused as ambiguous.
// Blank lines and a leading UTF-8 byte-order mark are skipped, and lines may
// end in CR LF. Refuses an empty list, a line that is not a number, NaN and
// infinities, magnitudes above 1e300, non-zero magnitudes below the smallest
// normal double (written ones that underflow to zero too), a wrong index, a
// line in another form than those before it, and more than
// kMaxDesignFileCount values.
TapListRead ReadTapList(std::string_view text);

}  // namespace korvena
