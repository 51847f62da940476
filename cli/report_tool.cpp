#include "report_tool.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "korvena/analysis.h"
#include "korvena/design_file.h"
#include "korvena/engine.h"
#include "korvena/export.h"
#include "korvena/file_input.h"
#include "korvena/shortest_design.h"
#include "options.h"
#include "usage.h"

namespace korvena::cli {
namespace {

// The lines to write, near enough for a percentage: a summary's, and what
// the report's head or an export's comment adds to the taps.
constexpr std::int64_t kSummaryLines = 8;
constexpr std::int64_t kHeadLines = 40;
constexpr std::int64_t kMebibyte = std::int64_t{1} << 20;

// Magnitude response as CSV, "." as decimal separator. The grid frequencies are
// i * Fs / 2^k, exact in a double, and print exactly; dB to a millionth.
void WriteResponse(const ResponseAnalysis& analysis, ReportSink& sink) {
  if (!sink.Line("frequency_hz,magnitude_db")) return;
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
    if (!sink.Line(line)) return;
  }
}

void WriteSummary(const DesignSummary& summary, ReportSink& sink) {
  for (const std::string& line : DesignSummaryLines(summary, ".")) {
    if (!sink.Line(line)) return;
  }
  if (summary.FallsShort()) {
    sink.Line(kMsgAttenuationNotMet);
  } else if (summary.QuantisedFallsShort()) {
    sink.Line(kMsgIntegersNotMet);
  }
  if (summary.PrintedFallsShort()) sink.Line(kMsgPrintedNotMet);
}

int OutputFailed(const ByteOutput& out, std::ostream& err, const std::optional<std::string>& file) {
  err << "korvena-report: cannot write " << (file ? *file : std::string("the output")) << ": "
      << out.Failure() << '\n';
  return kExitOutput;
}

// One run of the tool: its options, where its messages go, and who hears of
// its steps.
struct Tool {
  const Options& options;
  std::ostream& err;
  ToolProgress* progress;

  // The progress of the step that begins.
  ProgressPart Begin(const char* step) const {
    if (progress != nullptr) progress->Begin(step);
    return ProgressPart(progress != nullptr ? &progress->progress : nullptr);
  }

  // A file of --design or --taps, or nothing after the message that refuses it.
  std::optional<std::string> Read(const std::string& name) const {
    FileRead read = ReadWholeFile(name);
    if (read.Ok()) return std::move(read.bytes);
    err << "korvena-report: cannot read " << name << ": "
        << (read.outcome == FileRead::Outcome::TooLarge
                ? "larger than " + std::to_string(kMaxReadBytes / kMebibyte) + " MiB"
                : read.Failure())
        << '\n';
    return std::nullopt;
  }
};

// What the run finds, step by step.
struct Work {
  DesignRequest request;
  DesignOptions chosen;  // the request's options, as a design file records them
  std::optional<DesignPlan> plan;
  std::optional<std::vector<double>> given;  // the taps of --taps
  std::optional<MeetChoice::Integers> integers;
  std::optional<WordFormat> word;
  std::optional<ResponseAnalysis> analysis;
  std::optional<DesignSummary> figures;  // what the summary or an export states
};

// The steps below return false once they have refused the request with a
// message on err.

// The request and its options from a design file or from the options.
bool TakeRequest(const Tool& tool, Work& work) {
  const Options& options = tool.options;
  if (options.design) {
    const auto text = tool.Read(*options.design);
    if (!text) return false;
    DesignFileRead read = ReadDesignFile(*text);
    if (!read.file) {
      tool.err << "korvena-report: " << *options.design << ":\n" << read.error << '\n';
      return false;
    }
    work.request = read.file->request;
    work.chosen = read.file->options;
    work.plan = read.file->plan;
    return true;
  }
  DesignRequest& request = work.request;
  request.Kind = *options.kind;
  request.Fs = *options.fs;
  request.F1 = *options.f1;
  request.F2 = options.f2.value_or(0);
  request.Df = *options.df;
  request.Attenuation = *options.att;
  const auto messages =
      ValidateInputs(request.Kind, request.F1, request.F2, request.Df, request.Fs);
  if (!messages.empty()) {
    for (const auto message : messages) tool.err << message << '\n';
    return false;
  }
  work.chosen.parity = options.keepEven ? EvenCount::Keep : EvenCount::RaiseToOdd;
  work.chosen.window = options.window;
  work.chosen.beta = options.beta;
  work.chosen.shortest = options.meet;
  // The checks leave Fs and Df positive and at most 1e8, so N always fits;
  // this guards the tool should the checks ever change.
  work.plan = PlanFor(request, work.chosen);
  if (!work.plan) {
    tool.err << "korvena-report: the number of coefficients does not fit in a 32-bit count\n";
    return false;
  }
  return true;
}

// Coefficients from elsewhere, measured against the request.
bool ReadTaps(const Tool& tool, Work& work) {
  const auto& name = tool.options.taps;
  if (!name) return true;
  const auto text = tool.Read(*name);
  if (!text) return false;
  TapListRead read = ReadTapList(*text);
  if (!read.error.empty()) {
    tool.err << "korvena-report: " << *name << ":\n" << read.error << '\n';
    return false;
  }
  const auto even = FirstUnmirroredTap(read.taps, Mirror::Even);
  const auto odd = FirstUnmirroredTap(read.taps, Mirror::Odd);
  if (even && odd) {
    const std::size_t last = read.taps.size() - 1;
    tool.err << "korvena-report: " << *name
             << ":\nKoeficijenti nisu ni simetrični ni antisimetrični: h[" << *even
             << "] se razlikuje od h[" << last - *even << "], a h[" << *odd << "] od -h["
             << last - *odd << "]; mjere se samo filtri linearne faze.\n";
    return false;
  }
  work.given = std::move(read.taps);
  return true;
}

void WarnBeyondTheTable(const Tool& tool, const Work& work) {
  const Options& options = tool.options;
  if (!options.design && !options.taps && !options.window && !options.meet &&
      work.request.Attenuation > kWindows.back().maxAttenuationDb) {
    tool.err << "korvena-report: warning: the window table has no window for more than "
             << kWindows.back().maxAttenuationDb
             << " dB and gives the rectangular one, which does not attain it; "
                "--window kaiser or --meet gives a design that does\n";
  }
}

// The integers of a format that stores them: its word length and scaling,
// for the word lengths of any size those a design file records unless
// --bits or --scale say otherwise. The design file records the ones given.
void ChooseIntegers(const Options& options, Work& work) {
  const DesignOptions::Integers* recorded =
      options.design && work.chosen.integers ? &*work.chosen.integers : nullptr;
  if (options.format && StoresIntegers(*options.format)) {
    const auto fixed = ExportFormatOf(*options.format).fixed;
    const DesignOptions::Integers* fromFile = fixed ? nullptr : recorded;
    work.integers = MeetChoice::Integers{
        options.bits.value_or(fixed      ? WordOf(*fixed).bits
                              : fromFile ? fromFile->bits
                                         : kDefaultWordBits),
        options.scale.value_or(fromFile ? fromFile->scaling : DefaultScaling(*options.format))};
  } else if (options.format == ExportFormat::Korvena &&
             (options.bits || options.scale || recorded)) {
    work.integers =
        MeetChoice::Integers{options.bits.value_or(recorded ? recorded->bits : kDefaultWordBits),
                             options.scale.value_or(recorded ? recorded->scaling : Scaling::Pow2)};
  }
  if (options.format == ExportFormat::Korvena) {
    work.chosen.integers =
        work.integers
            ? std::optional(DesignOptions::Integers{work.integers->bits, work.integers->scaling})
            : std::nullopt;
  }
}

// With --meet, the shortest design that attains the request.
bool Meet(const Tool& tool, Work& work) {
  const Options& options = tool.options;
  if (!options.meet) return true;
  const MeetChoice choice{options.window, options.beta, work.integers};
  MeetResult met = ShortestPassingDesign(work.request, kMaxSearchedCount,
                                         tool.Begin("searching for the shortest design"), choice);
  if (met.outcome == MeetOutcome::TooLong && work.integers) {
    const auto needed = FewestBitsToMeet(work.request, kMaxSearchedCount,
                                         tool.Begin("looking for the word length"), choice);
    tool.err << IntegersRefusal(work.integers->bits, needed) << '\n';
    return false;
  }
  if (met.outcome != MeetOutcome::Met) {
    tool.err << MeetRefusal(met) << '\n';
    return false;
  }
  work.plan = met.plan;
  // With integers the search's analysis is of them: the doubles' is made anew.
  if (!work.integers) work.analysis = std::move(met.analysis);
  return true;
}

// The word of the integers, its shift fitted to the taps given or designed.
void FitWord(Work& work) {
  if (!work.integers) return;
  if (work.given) {
    double largest = 0;
    for (const double tap : *work.given) largest = std::max(largest, std::fabs(tap));
    work.word = ChooseWord(work.integers->bits, work.integers->scaling, largest);
  } else {
    work.word =
        ChooseWordFor(work.request, *work.plan, work.integers->bits, work.integers->scaling);
  }
}

// What the summary or an export states the design attains: with integers,
// theirs too, and the summary the fewest bits that attain it; without, what
// the report's printed coefficients attain. Empty for the other outputs.
std::optional<SummaryMeasures> MeasuresOfFigures(const Options& options, const Work& work) {
  SummaryMeasures measures;
  if (options.summary) {
    if (work.word) {
      measures.word = work.word;
      measures.smallestWord = work.integers->scaling;
    } else {
      // Taps given have no report to print them.
      measures.printed = !work.given;
    }
    return measures;
  }
  if (!options.format || !ExportFormatOf(*options.format).statesFigures) return std::nullopt;
  measures = ExportMeasures(*options.format, work.word.value_or(WordFormat{}));
  // The design file states the figure of the integers it records.
  if (*options.format == ExportFormat::Korvena) measures.word = work.word;
  if (work.given) measures.printed = false;
  return measures;
}

// The response and the figures the output prints, of the taps given or of
// the design.
bool Measure(const Tool& tool, Work& work) {
  const Options& options = tool.options;
  if ((options.response || options.summary) && !work.given &&
      work.plan->count > kMaxAnalysedCount) {
    tool.err << "korvena-report: the response is measured for at most " << kMaxAnalysedCount
             << " coefficients\n";
    return false;
  }
  const auto unmeasured = [&] {
    tool.err << "korvena-report: the response of this design cannot be measured\n";
    return false;
  };
  if (options.response && !work.analysis) {
    work.analysis =
        work.given ? AnalyseTaps(work.request, *work.given, tool.Begin("measuring the response"))
                   : AnalyseDesign(work.request, *work.plan, tool.Begin("measuring the response"));
    if (!work.analysis) return unmeasured();
  }
  const auto measures = MeasuresOfFigures(options, work);
  if (!measures) return true;
  work.figures = work.given ? SummariseTaps(work.request, *work.given, *measures,
                                            tool.Begin("measuring the response"))
                            : SummariseDesign(work.request, *work.plan, *measures,
                                              tool.Begin("measuring the response"));
  // An export without its figures still has its taps to write.
  if (options.summary && !work.figures) return unmeasured();
  return true;
}

std::int64_t LinesToWrite(const Options& options, const Work& work) {
  if (options.response) {
    return static_cast<std::int64_t>(work.analysis->magnitude.size()) + 1;  // and the header
  }
  if (options.summary) return kSummaryLines;
  return (work.given ? static_cast<std::int64_t>(work.given->size())
                     : std::int64_t{work.plan->count}) +
         kHeadLines;
}

// Writes the output the options ask for to out or the --output file.
int Write(const Tool& tool, const Work& work, ByteOutput& out, std::string_view systemSeparator) {
  const Options& options = tool.options;
  std::optional<FileWriter> file;
  if (options.output) {
    file.emplace(*options.output);
    if (!file->Open()) return OutputFailed(*file, tool.err, options.output);
  }
  ByteOutput& target = file ? static_cast<ByteOutput&>(*file) : out;
  LineOutput sink(target, options.crlf ? "\r\n" : "\n", tool.Begin("writing"),
                  LinesToWrite(options, work));
  const DesignSummary* figures = work.figures ? &*work.figures : nullptr;
  if (options.response) {
    WriteResponse(*work.analysis, sink);
  } else if (options.summary) {
    WriteSummary(*work.figures, sink);
  } else if (options.format && work.given) {
    WriteExport(*options.format, work.request, *work.given, figures, sink, work.word);
  } else if (options.format) {
    WriteExport(*options.format, work.request, *work.plan, figures, sink, work.word, work.chosen);
  } else {
    WriteReport(work.request, *work.plan, options.separator.value_or(std::string(systemSeparator)),
                sink);
  }
  if (!sink.Flush() || (file && !file->Commit())) {
    return OutputFailed(target, tool.err, options.output);
  }
  return kExitOk;
}

int WriteHelp(const Options& options, ByteOutput& out, std::ostream& err) {
  if (!options.output) return out.Write(Usage()) ? kExitOk : OutputFailed(out, err, std::nullopt);
  FileWriter file(*options.output);
  if (!file.Open() || !file.Write(Usage()) || !file.Commit()) {
    return OutputFailed(file, err, options.output);
  }
  return kExitOk;
}

}  // namespace

int RunReportTool(std::span<const std::string_view> args, ByteOutput& out, std::ostream& err,
                  std::string_view systemSeparator, ToolProgress* progress) {
  Options options;
  if (const auto problem = ParseOptions(args, options, systemSeparator)) {
    err << "korvena-report: " << problem->message << " (see --help)\n";
    return kExitUsage;
  }
  if (options.help) return WriteHelp(options, out, err);
  const Tool tool{options, err, progress};
  Work work;
  if (!TakeRequest(tool, work) || !ReadTaps(tool, work)) return kExitRefused;
  WarnBeyondTheTable(tool, work);
  ChooseIntegers(options, work);
  if (!Meet(tool, work)) return kExitRefused;
  FitWord(work);
  if (!Measure(tool, work)) return kExitRefused;
  return Write(tool, work, out, systemSeparator);
}

}  // namespace korvena::cli
