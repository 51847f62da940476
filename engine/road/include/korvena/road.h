// The one road from a request to a design to what is written of it, which
// every front takes: the command line, and the window's response dialog, its
// "Postigni", its files and its working ("Postupak").
//
//   DesignOrder --MakeDesign--> MadeDesign --WriteDesign--> a ReportSink
//
// MakeDesign plans the design (a design file's plan, the plan its options
// give, or the shortest design that attains the request), takes taps given
// instead where there are some, chooses the word of the integers, and
// measures what the output states. WriteDesign writes the output. A front
// reads its files, words its refusals and opens the file it writes; the rest
// is here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "korvena/analysis.h"
#include "korvena/design.h"
#include "korvena/design_options.h"
#include "korvena/export.h"
#include "korvena/fixed_point.h"
#include "korvena/progress.h"
#include "korvena/report.h"
#include "korvena/signal_filter.h"
#include "korvena/summary.h"
#include "korvena/working.h"

namespace korvena {

enum class OutputKind : std::uint8_t {
  Report,    // the report, with its decimal separator
  Export,    // an export format (korvena/export.h)
  Summary,   // what the design attains, as --summary prints it
  Response,  // the magnitude response as CSV
  Working,   // the design worked out (korvena/working.h), with the report's separator
  // What the response dialog shows: the doubles' response and their
  // integers' (Q15's without integers), the figures with the fewest bits
  // (with integers) or the printed coefficients' (without). Nothing is
  // written of it.
  View,
  // A signal filtered by the design (SignalFilterOf): nothing is measured,
  // and WriteDesign writes nothing; the signal's own writer does.
  Signal,
};

struct DesignOutput {
  OutputKind kind = OutputKind::Report;
  ExportFormat format = ExportFormat::C;  // of an Export
  std::string decimalSeparator = ".";     // of the Report, the Working and the lab report
  // The Working's lines with the marks of their subscripts and exponents
  // (WorkingMarkedLines), for a front that typesets them.
  bool marked = false;
  // The name an Export gives the design, and the FPGA core's sample words,
  // which a Signal filtered in integers takes too.
  ExportDetails details;
  bool align = false;  // a Signal with the linear-phase delay removed
};

// What a front asks for.
struct DesignOrder {
  DesignRequest request;
  // How the design is made. integers is the word an output that stores
  // integers stores them in (Q15 and Q31 keep their bits and take its
  // scaling), the word the summary and the view measure, and the word the
  // shortest design must attain the request in; without it each format takes
  // its own word (DefaultWord).
  DesignOptions options;
  std::optional<DesignPlan> plan;           // made already (a design file's): no search
  std::optional<std::vector<double>> taps;  // given rather than designed, measured against request
  DesignOutput output;
  // The doubles' response, measured already for the same design.
  std::optional<ResponseAnalysis> known;
};

// The steps of the road that report progress of their own.
enum class RoadStep : std::uint8_t {
  Search,      // the shortest design
  WordLength,  // the fewest bits, when no design attains the request in integers
  Measure,     // the response and the figures
};

// Gives each step, as it begins, the progress it moves and watches for a stop.
using StepProgress = std::function<ProgressPart(RoadStep step)>;

// One progress for the whole road: a search, and the word length after it,
// take the part up to searchShare; the measuring the rest, or all of it when
// nothing was searched.
StepProgress SharedProgress(ProgressPart whole, double searchShare);

enum class RoadRefusal : std::uint8_t {
  None,
  CountTooLarge,     // N from the formulas does not fit a 32-bit count
  NotMet,            // no design attains the request: see message
  TooLongToMeasure,  // the response or summary of more than kMaxAnalysedCount coefficients
  Unmeasurable,      // the response or figures asked for cannot be measured
  Stopped,           // progress asked to stop
  // The output cannot be made, here or of this design: the PDF's fonts are
  // missing, or the FPGA core is too long or of no use (ExportRefusal). See
  // message.
  Unwritable,
};

struct MadeDesign {
  std::optional<DesignPlan> plan;              // empty for taps given
  std::optional<WordFormat> word;              // the word of the integers written or measured
  std::optional<ResponseAnalysis> analysis;    // the doubles', for Response and View
  std::optional<QuantisedResponse> quantised;  // for View
  std::optional<DesignSummary> figures;        // what the output states, where it states any
  std::optional<WorkedSearch> search;          // the shortest design's, for the Working
};

struct RoadResult {
  RoadRefusal refusal = RoadRefusal::None;
  // NotMet: why, in the user's words (MeetRefusal, IntegersRefusal); a
  // stopped search's MeetRefusal too; Unwritable: why.
  std::string message;
  MadeDesign design;  // when refusal is None
  bool Ok() const { return refusal == RoadRefusal::None; }
};

// The design order asks for, measured for its output. An export without
// figures (too long to measure) is still a design: its taps can be written.
RoadResult MakeDesign(DesignOrder order, const StepProgress& progress = {});

// The lines WriteDesign writes, near enough for a percentage.
std::int64_t LinesToWrite(const DesignOrder& order, const MadeDesign& made);

// Writes the output order asks for of made into sink; false when the sink
// refused a line (a failed write or a stop).
bool WriteDesign(const DesignOrder& order, const MadeDesign& made, ReportSink& sink);

// The word the integers of an output are in, as korvena-report's --bits and
// --scale choose it: for a format that stores integers (format, also under
// --summary), bits or its own (Q15's and Q31's; for the others the word
// recorded, else kDefaultWordBits), scaled by scale, else as recorded, else
// as the format scales by default; the design file records bits and scale,
// or the word recorded; a signal (signal true) is filtered in integers
// only with bits, pow2 unless scale says. Empty for any other output.
// recorded is the word a design file records.
std::optional<IntegerWord> IntegersFor(std::optional<ExportFormat> format, bool signal,
                                       std::optional<std::int32_t> bits,
                                       std::optional<Scaling> scale,
                                       std::optional<IntegerWord> recorded = std::nullopt);

// The filter of a signal that the design made is: its taps, or where the
// options choose integers, those in made.word with the samples' words of
// order.output.details, as the FPGA core computes; align as the output
// asks.
SignalFilterSpec SignalFilterOf(const DesignOrder& order, const MadeDesign& made);

// Why the design made cannot filter a signal as order asks, in the user's
// words: too many taps, or align with an even count. Empty when it can.
std::string SignalRefusal(const DesignOrder& order, const MadeDesign& made);

}  // namespace korvena
