#include "korvena/road.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "korvena/lab_report.h"
#include "korvena/shortest_design.h"
#include "korvena/working.h"

namespace korvena {
namespace {

// The lines to write besides one a coefficient, near enough for a
// percentage: a summary's, and what the report's head or an export's
// comment adds to the taps.
constexpr std::int64_t kSummaryLines = 8;
constexpr std::int64_t kHeadLines = 40;
constexpr std::int64_t kWorkingLines = 30;

// Whether the output states the working: the working itself, and the lab report.
bool ShowsWorking(const DesignOutput& output) {
  return output.kind == OutputKind::Working ||
         (output.kind == OutputKind::Export && IsLabReport(output.format));
}

// The working of the design made, its check the figures measured.
Working WorkingOf(const DesignOrder& order, const MadeDesign& made) {
  return WorkOut(order.request, order.options, *made.plan, made.figures, made.search);
}

ProgressPart Begin(const StepProgress& progress, RoadStep step) {
  return progress ? progress(step) : ProgressPart{};
}

RoadResult Refused(RoadRefusal refusal, std::string message = {}) {
  RoadResult result;
  result.refusal = refusal;
  result.message = std::move(message);
  return result;
}

// The plan: made already, the options', or the shortest that attains the
// request; for the shortest without integers, the response the search
// measured comes with it.
std::optional<RoadResult> Plan(DesignOrder& order, MadeDesign& made, const StepProgress& progress) {
  if (order.plan) {
    made.plan = order.plan;
    return std::nullopt;
  }
  const DesignOptions& options = order.options;
  if (!options.shortest) {
    made.plan = PlanFor(order.request, options);
    if (!made.plan) return Refused(RoadRefusal::CountTooLarge);
    return std::nullopt;
  }
  const MeetChoice choice{options.window, options.beta, options.integers};
  MeetResult met = ShortestPassingDesign(order.request, kMaxSearchedCount,
                                         Begin(progress, RoadStep::Search), choice);
  if (met.outcome == MeetOutcome::Stopped) {
    return Refused(RoadRefusal::Stopped, std::string(MeetRefusal(met)));
  }
  if (met.outcome == MeetOutcome::TooLong && options.integers) {
    // No design's integers attain it: how many bits would.
    const auto needed = FewestBitsToMeet(order.request, kMaxSearchedCount,
                                         Begin(progress, RoadStep::WordLength), choice);
    return Refused(RoadRefusal::NotMet, IntegersRefusal(options.integers->bits, needed));
  }
  if (met.outcome != MeetOutcome::Met) {
    return Refused(RoadRefusal::NotMet, std::string(MeetRefusal(met)));
  }
  made.plan = met.plan;
  if (ShowsWorking(order.output)) made.search = WorkedSearch{std::move(met.trail), std::nullopt};
  // With integers the search's response is of them: the doubles' is made anew.
  if (!options.integers) order.known = std::move(met.analysis);
  return std::nullopt;
}

// The word the output stores or measures the integers in: the options', Q15
// and Q31 keeping their bits, its shift fitted to the taps; without it, the
// export format's own.
std::optional<WordFormat> StoredWord(const DesignOrder& order, const MadeDesign& made) {
  const bool exported = order.output.kind == OutputKind::Export;
  const auto largest = [&] {
    double top = 0;
    for (const double tap : *order.taps) top = std::max(top, std::fabs(tap));
    return top;
  };
  if (const auto& integers = order.options.integers) {
    const auto fixed = exported ? ExportFormatOf(order.output.format).fixed : std::nullopt;
    const std::int32_t bits = fixed ? WordOf(*fixed).bits : integers->bits;
    if (order.taps) return ChooseWord(bits, integers->scaling, largest());
    return ChooseWordFor(order.request, *made.plan, bits, integers->scaling);
  }
  if (!exported || !StoresIntegers(order.output.format)) return std::nullopt;
  if (order.taps) return DefaultWord(order.output.format, *order.taps);
  return DefaultWord(order.output.format, order.request, *made.plan);
}

// What the output's figures are measured with; empty for the outputs that
// state none.
std::optional<SummaryMeasures> MeasuresOf(const DesignOrder& order, const MadeDesign& made) {
  const DesignOutput& output = order.output;
  const bool given = order.taps.has_value();
  SummaryMeasures measures;
  switch (output.kind) {
    case OutputKind::Report:
    case OutputKind::Response:
    case OutputKind::Signal: return std::nullopt;
    case OutputKind::Working:
      // The check: the printed coefficients, and the integers where a word is chosen.
      measures.word = made.word;
      measures.printed = !given;
      return measures;
    case OutputKind::Summary:
      if (made.word) {
        measures.word = made.word;
        measures.smallestWord = order.options.integers->scaling;
      } else {
        // Taps given have no report to print them.
        measures.printed = !given;
      }
      return measures;
    case OutputKind::View:
      measures.word = made.word.value_or(WordOf(FixedPoint::Q15));
      if (made.word) {
        measures.smallestWord = order.options.integers->scaling;
      } else {
        measures.printed = true;
      }
      return measures;
    case OutputKind::Export:
      if (!ExportFormatOf(output.format).statesFigures) return std::nullopt;
      measures = ExportMeasures(output.format, made.word.value_or(WordFormat{}));
      // The design file states the figure of the integers it records.
      if (output.format == ExportFormat::Korvena) measures.word = made.word;
      if (given) measures.printed = false;
      return measures;
  }
  return std::nullopt;
}

// What plan's window and shape attain with two coefficients fewer, measured
// as the search measured: in the options' integers where it asks for them.
std::optional<DesignSummary> ShorterFigures(const DesignOrder& order, const DesignPlan& plan,
                                            const ProgressPart& part) {
  const auto shorter = PlanWith(order.request, plan.window, plan.count - 2, plan.beta);
  if (!shorter) return std::nullopt;
  SummaryMeasures measures;
  if (const auto& integers = order.options.integers) {
    measures.word = ChooseWordFor(order.request, *shorter, integers->bits, integers->scaling);
  }
  auto measured = MeasureFigures(order.request, *shorter, measures, part);
  if (!measured) return std::nullopt;
  return measured->summary;
}

// The response and the figures the output states, of the taps given or of
// the design.
std::optional<RoadResult> Measure(DesignOrder& order, MadeDesign& made,
                                  const StepProgress& progress) {
  const OutputKind kind = order.output.kind;
  // The lab report draws the response it states the figures of.
  const bool lab = kind == OutputKind::Export && IsLabReport(order.output.format);
  const bool whole = kind == OutputKind::Response || kind == OutputKind::View || lab;
  if ((whole || kind == OutputKind::Summary) && !order.taps &&
      made.plan->count > kMaxAnalysedCount) {
    return Refused(RoadRefusal::TooLongToMeasure);
  }
  const auto measures = MeasuresOf(order, made);
  if (!measures && kind != OutputKind::Response) return std::nullopt;
  // The shortest design's working measures N - 2 too, in the second half.
  const ProgressPart step = Begin(progress, RoadStep::Measure);
  const ProgressPart part = made.search ? step.Sub(0, 0.5) : step;
  if (!measures) {
    if (order.known) {
      made.analysis = std::move(order.known);
    } else {
      made.analysis = order.taps ? AnalyseTaps(order.request, *order.taps, part)
                                 : AnalyseDesign(order.request, *made.plan, part);
    }
  } else {
    auto measured = order.taps ? MeasureFigures(order.request, *order.taps, *measures, part)
                               : MeasureFigures(order.request, *made.plan, *measures, part,
                                                std::move(order.known));
    if (measured) {
      made.figures = measured->summary;
      if (whole) {
        made.analysis = std::move(measured->analysis);
        made.quantised = std::move(measured->quantised);
      }
    }
  }
  if (made.search && made.plan->count > 2) {
    made.search->shorter = ShorterFigures(order, *made.plan, step.Sub(0.5, 1));
  }
  if (part.StopRequested()) return Refused(RoadRefusal::Stopped);
  // An export without its figures still has its taps to write.
  if ((whole && !made.analysis) || (kind == OutputKind::Summary && !made.figures)) {
    return Refused(RoadRefusal::Unmeasurable);
  }
  return std::nullopt;
}

// The magnitude response as CSV, "." as decimal separator. The grid
// frequencies are i * Fs / 2^k, exact in a double, and print exactly; dB to
// a millionth.
bool WriteResponse(const ResponseAnalysis& analysis, ReportSink& sink) {
  if (!sink.Line("frequency_hz,magnitude_db")) return false;
  std::string line;
  char number[64];
  for (std::size_t i = 0; i < analysis.magnitude.size(); ++i) {
    const double hz = static_cast<double>(i) * analysis.gridStepHz;
    line.assign(number,
                std::to_chars(number, number + sizeof number, hz, std::chars_format::fixed).ptr);
    line += ',';
    line.append(number,
                std::to_chars(number, number + sizeof number, MagnitudeDb(analysis.magnitude[i]),
                              std::chars_format::fixed, 6)
                    .ptr);
    if (!sink.Line(line)) return false;
  }
  return true;
}

// The lab report of the design made: the HTML a line at a time, so the
// sink's line ends hold; the PDF's bytes as they are.
bool WriteLabReport(const DesignOrder& order, const MadeDesign& made, ReportSink& sink) {
  if (!made.plan || !made.analysis) return false;
  const LabReport report =
      MakeLabReport(WorkingOf(order, made), *made.analysis, order.output.decimalSeparator);
  if (order.output.format == ExportFormat::Pdf) return WriteLabReportPdf(report, sink).empty();
  const std::string html = LabReportHtml(report);
  std::string_view rest = html;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    if (!sink.Line(rest.substr(0, end))) return false;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return true;
}

bool WriteSummary(const DesignSummary& summary, ReportSink& sink) {
  for (const std::string& line : DesignSummaryLines(summary, ".")) {
    if (!sink.Line(line)) return false;
  }
  for (const std::string_view warning : SummaryWarnings(summary)) {
    if (!sink.Line(warning)) return false;
  }
  return true;
}

}  // namespace

StepProgress SharedProgress(ProgressPart whole, double searchShare) {
  return [whole, searchShare, searched = false](RoadStep step) mutable {
    if (step != RoadStep::Measure) {
      searched = true;
      return step == RoadStep::Search ? whole.Sub(0, searchShare) : whole.Sub(searchShare, 1);
    }
    return whole.Sub(searched ? searchShare : 0, 1);
  };
}

RoadResult MakeDesign(DesignOrder order, const StepProgress& progress) {
  RoadResult result;
  MadeDesign& made = result.design;
  if (!order.taps) {
    if (auto refused = Plan(order, made, progress)) return std::move(*refused);
  }
  // The PDF's fonts, looked for before anything is measured or written.
  if (order.output.kind == OutputKind::Export && order.output.format == ExportFormat::Pdf) {
    if (std::string why = PdfUnavailable(); !why.empty()) {
      return Refused(RoadRefusal::Unwritable, std::move(why));
    }
  }
  made.word = StoredWord(order, made);
  // The FPGA core of these integers, before anything is measured.
  if (order.output.kind == OutputKind::Export && IsFirCore(order.output.format) && made.word) {
    const DesignOutput& output = order.output;
    std::string why =
        order.taps
            ? ExportRefusal(output.format, *order.taps, *made.word, output.details)
            : ExportRefusal(output.format, order.request, *made.plan, *made.word, output.details);
    if (!why.empty()) return Refused(RoadRefusal::Unwritable, std::move(why));
  }
  if (auto refused = Measure(order, made, progress)) return std::move(*refused);
  return result;
}

std::int64_t LinesToWrite(const DesignOrder& order, const MadeDesign& made) {
  switch (order.output.kind) {
    case OutputKind::Response:
      // and the header
      return made.analysis ? static_cast<std::int64_t>(made.analysis->magnitude.size()) + 1 : 1;
    case OutputKind::Summary: return kSummaryLines;
    case OutputKind::Working: return kWorkingLines;
    case OutputKind::View:
    case OutputKind::Signal: return 0;
    case OutputKind::Report:
    case OutputKind::Export: break;
  }
  const std::int64_t taps = order.taps  ? static_cast<std::int64_t>(order.taps->size())
                            : made.plan ? std::int64_t{made.plan->count}
                                        : 0;
  if (order.output.kind == OutputKind::Export) return ExportLines(order.output.format, taps);
  return taps + kHeadLines;
}

bool WriteDesign(const DesignOrder& order, const MadeDesign& made, ReportSink& sink) {
  const DesignOutput& output = order.output;
  const DesignSummary* figures = made.figures ? &*made.figures : nullptr;
  switch (output.kind) {
    case OutputKind::Response: return made.analysis && WriteResponse(*made.analysis, sink);
    case OutputKind::Summary: return figures != nullptr && WriteSummary(*figures, sink);
    case OutputKind::View:
    case OutputKind::Signal: return true;
    case OutputKind::Export:
      if (IsLabReport(output.format)) return WriteLabReport(order, made, sink);
      if (order.taps) {
        return WriteExport(output.format, order.request, *order.taps, figures, sink, made.word,
                           output.details);
      }
      return made.plan && WriteExport(output.format, order.request, *made.plan, figures, sink,
                                      made.word, order.options, output.details);
    case OutputKind::Report:
      return made.plan && WriteReport(order.request, *made.plan, output.decimalSeparator, sink);
    case OutputKind::Working: {
      if (!made.plan) return false;
      const Working working = WorkingOf(order, made);
      const auto lines = output.marked ? WorkingMarkedLines(working, output.decimalSeparator)
                                       : WorkingLines(working, output.decimalSeparator);
      for (const std::string& line : lines) {
        if (!sink.Line(line)) return false;
      }
      return true;
    }
  }
  return false;
}

std::optional<IntegerWord> IntegersFor(std::optional<ExportFormat> format, bool signal,
                                       std::optional<std::int32_t> bits,
                                       std::optional<Scaling> scale,
                                       std::optional<IntegerWord> recorded) {
  if (format && StoresIntegers(*format)) {
    const auto fixed = ExportFormatOf(*format).fixed;
    // Q15 and Q31 keep their own word whatever a file records.
    const std::optional<IntegerWord> fromFile = fixed ? std::nullopt : recorded;
    return IntegerWord{bits.value_or(fixed      ? WordOf(*fixed).bits
                                     : fromFile ? fromFile->bits
                                                : kDefaultWordBits),
                       scale.value_or(fromFile ? fromFile->scaling : DefaultScaling(*format))};
  }
  if (format == ExportFormat::Korvena && (bits || scale || recorded)) {
    return IntegerWord{bits.value_or(recorded ? recorded->bits : kDefaultWordBits),
                       scale.value_or(recorded ? recorded->scaling : Scaling::Pow2)};
  }
  if (signal && bits) return IntegerWord{*bits, scale.value_or(Scaling::Pow2)};
  return std::nullopt;
}

std::string SignalRefusal(const DesignOrder& order, const MadeDesign& made) {
  const std::int64_t count = order.taps  ? static_cast<std::int64_t>(order.taps->size())
                             : made.plan ? std::int64_t{made.plan->count}
                                         : 0;
  if (count > kMaxFilterTaps) {
    return "Signal se filtrira s najviše " + std::to_string(kMaxFilterTaps) +
           " koeficijenata; ovaj filtar ih ima " + std::to_string(count) + ".";
  }
  return AlignRefusal(count, order.output.align);
}

SignalFilterSpec SignalFilterOf(const DesignOrder& order, const MadeDesign& made) {
  SignalFilterSpec spec;
  spec.align = order.output.align;
  if (order.taps) {
    spec.taps = *order.taps;
  } else if (made.plan && made.plan->count <= kMaxFilterTaps) {
    spec.taps = DesignCoefficients(order.request, *made.plan);
  }
  if (order.options.integers && made.word) {
    FixedTaps fixed;
    fixed.integers.reserve(spec.taps.size());
    for (const double tap : spec.taps) fixed.integers.push_back(Quantise(tap, *made.word));
    fixed.words = CoreWords(*made.word, order.output.details);
    spec.fixed = std::move(fixed);
  }
  return spec;
}

}  // namespace korvena
