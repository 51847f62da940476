#include "report_tool.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvena/analysis.h"
#include "korvena/design_file.h"
#include "korvena/engine.h"
#include "korvena/export.h"
#include "korvena/file_input.h"
#include "korvena/shortest_design.h"
#include "options.h"

namespace korvena::cli {
namespace {

std::string Usage() {
  return "usage: korvena-report --kind lp|hp|bp|bs --fs HZ --f1 HZ [--f2 HZ] --df HZ --att DB\n"
         "                      [--window WINDOW [--beta B]] [--keep-even | --meet]\n"
         "                      [--taps FILE] [OUTPUT]\n"
         "       korvena-report --design FILE [--taps FILE] [OUTPUT]\n"
         "OUTPUT:               [--format FORMAT [--float] [--bits B] [--scale SCALE]]\n"
         "                      [--decimal-separator C] [--crlf] [--response | --summary]\n"
         "                      [--output FILE]\n"
         "\n"
         "Prints the design report of a linear-phase FIR filter by the window method,\n"
         "after the same checks the Korvena window runs.\n"
         "\n"
         "  --kind KIND              lp low-pass, hp high-pass, bp band-pass, bs band-stop\n"
         "  --fs HZ                  sampling frequency\n"
         "  --f1 HZ                  first edge frequency\n"
         "  --f2 HZ                  second edge frequency (band kinds only)\n"
         "  --df HZ                  transition width\n"
         "  --att DB                 required stop-band attenuation, at most " +
         std::to_string(kMaxKaiserAttenuationDb) +
         "\n"
         "  --window WINDOW          auto (the default): the window the table chooses for\n"
         "                           DB; rectangular, hanning, hamming or blackman: that\n"
         "                           window with the table's N; kaiser: the Kaiser window\n"
         "                           with its shape beta and N from Kaiser's formulas for DB\n"
         "  --beta B                 with --window kaiser, the shape beta (0 to " +
         FormatFixed(kMaxKaiserBeta, 0, ".") +
         ", at most\n"
         "                           three decimals); N still from the formula\n"
         "  --keep-even              keep an even number of coefficients from the formula,\n"
         "                           the centre value at both middle positions (by\n"
         "                           default an even number is raised to the next odd\n"
         "                           one); --window auto only\n"
         "  --meet                   the shortest design that attains the attenuation\n"
         "                           (with an integer format, in its integers):\n"
         "                           the fewest coefficients (at most " +
         std::to_string(kMaxSearchedCount) +
         ") whose measured\n"
         "                           stop-band attenuation is at least DB; with --window\n"
         "                           auto the Kaiser window with its shape tuned, or the\n"
         "                           chosen window or one above it, whichever is shorter;\n"
         "                           with a window named, that window alone (kaiser: its\n"
         "                           shape tuned, unless --beta fixes it)\n"
         "  --design FILE            the request and the options (--window, --beta,\n"
         "                           --keep-even, --meet, and the word of --bits and\n"
         "                           --scale) from a design file written by --format\n"
         "                           korvena, instead of --kind ... --att; its taps are\n"
         "                           checked against the design they state\n"
         "  --taps FILE              measure and export coefficients from another tool\n"
         "                           against the request: one value a line, CSV\n"
         "                           index,value with or without a header line, or a\n"
         "                           design file; symmetric or antisymmetric taps only,\n"
         "                           at most " +
         std::to_string(kMaxDesignFileCount) +
         "; with --summary, --response or\n"
         "                           --format\n"
         "  --format FORMAT          what to print: report (the default, the window's\n"
         "                           report), c (a C header of doubles), q15 or q31 (C\n"
         "                           headers of CMSIS-DSP's fixed-point types), csv\n"
         "                           (index,value), json, octave (h = [...]); for FPGA\n"
         "                           tools the integers of a word of B bits: coe (Xilinx\n"
         "                           coefficient file), mif (Intel memory initialisation\n"
         "                           file), vhdl (a VHDL package), memh (Verilog's\n"
         "                           $readmemh); korvena (the design file, which\n"
         "                           --design reads back, with --bits and --scale\n"
         "                           recorded when given); all but the report use \".\"\n"
         "                           and the floating ones round-trip exactly\n"
         "  --float                  with --format c, a float array instead of doubles\n"
         "  --bits B                 with coe, mif, vhdl, memh or korvena, the word\n"
         "                           length, " +
         std::to_string(kMinWordBits) + " to " + std::to_string(kMaxWordBits) + " (default " +
         std::to_string(kDefaultWordBits) +
         ")\n"
         "  --scale SCALE            with an integer format: none, the value times\n"
         "                           2^(B-1); pow2, times 2^k too, k the largest shift\n"
         "                           at which the largest tap still fits, the output\n"
         "                           to be shifted right by k bits (default pow2 for\n"
         "                           coe, mif, vhdl and memh, none for q15 and q31)\n"
         "  --decimal-separator C    decimal separator of the coefficients, one character\n"
         "                           other than a digit, a sign or a line end\n"
         "                           (default: the one of the regional settings)\n"
         "  --crlf                   end lines with CR LF instead of LF\n"
         "  --response               instead of the report, the magnitude response from 0\n"
         "                           to fs/2 as CSV: frequency_hz,magnitude_db\n"
         "  --summary                instead of the report, the requested and attained\n"
         "                           stop-band attenuation, the pass-band ripple and the\n"
         "                           delay, with a warning when the filter falls short;\n"
         "                           without a format, what the report's six-decimal\n"
         "                           coefficients attain too; with an integer format,\n"
         "                           the attenuation after quantising and the fewest\n"
         "                           bits at which the integers attain the request\n"
         "  --output FILE            write to FILE instead of standard output; a file\n"
         "                           (or a link's target) is replaced only once all of\n"
         "                           it is written and keeps its permissions; a pipe or\n"
         "                           a device is written directly\n"
         "  --help                   print this text\n"
         "\n"
         "Frequencies are whole hertz, the attenuation whole decibels. Each option may\n"
         "be given once. The response and the summary always use \".\" as decimal\n"
         "separator; they are measured for up to " +
         std::to_string(kMaxAnalysedCount) +
         " coefficients.\n"
         "Work longer than about a second shows its progress on standard error when\n"
         "that is a terminal.\n"
         "Exit status: 0 printed, 1 request refused by the checks or a file of --design\n"
         "or --taps refused (the messages go to standard error), 2 malformed arguments,\n"
         "3 the output could not be written.\n";
}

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

}  // namespace

int RunReportTool(std::span<const std::string_view> args, ByteOutput& out, std::ostream& err,
                  std::string_view systemSeparator, ToolProgress* progress) {
  const auto begin = [&](const char* step) {
    if (progress != nullptr) progress->Begin(step);
    return ProgressPart(progress != nullptr ? &progress->progress : nullptr);
  };
  Options options;
  if (const auto problem = ParseOptions(args, options, systemSeparator)) {
    err << "korvena-report: " << problem->message << " (see --help)\n";
    return kExitUsage;
  }
  if (options.help && options.output) {
    FileWriter file(*options.output);
    if (!file.Open() || !file.Write(Usage()) || !file.Commit()) {
      return OutputFailed(file, err, options.output);
    }
    return kExitOk;
  }
  if (options.help) return out.Write(Usage()) ? kExitOk : OutputFailed(out, err, std::nullopt);

  // A file of --design or --taps, or the message that refuses it.
  const auto readFile = [&](const std::string& name) -> std::optional<std::string> {
    FileRead read = ReadWholeFile(name);
    if (read.Ok()) return std::move(read.bytes);
    err << "korvena-report: cannot read " << name << ": "
        << (read.outcome == FileRead::Outcome::TooLarge
                ? "larger than " + std::to_string(kMaxReadBytes >> 20) + " MiB"
                : read.Failure())
        << '\n';
    return std::nullopt;
  };

  DesignRequest request;
  DesignOptions chosen;  // the request's options, as a design file records them
  std::optional<DesignPlan> plan;
  if (options.design) {
    const auto text = readFile(*options.design);
    if (!text) return kExitRefused;
    DesignFileRead read = ReadDesignFile(*text);
    if (!read.file) {
      err << "korvena-report: " << *options.design << ":\n" << read.error << '\n';
      return kExitRefused;
    }
    request = read.file->request;
    chosen = read.file->options;
    plan = read.file->plan;
  } else {
    request.Kind = *options.kind;
    request.Fs = *options.fs;
    request.F1 = *options.f1;
    request.F2 = options.f2.value_or(0);
    request.Df = *options.df;
    request.Attenuation = *options.att;
    const auto messages =
        ValidateInputs(request.Kind, request.F1, request.F2, request.Df, request.Fs);
    if (!messages.empty()) {
      for (const auto message : messages) err << message << '\n';
      return kExitRefused;
    }
    chosen.parity = options.keepEven ? EvenCount::Keep : EvenCount::RaiseToOdd;
    chosen.window = options.window;
    chosen.beta = options.beta;
    chosen.shortest = options.meet;
    // The checks leave Fs and Df positive and at most 1e8, so N always fits;
    // this guards the tool should the checks ever change.
    plan = PlanFor(request, chosen);
    if (!plan) {
      err << "korvena-report: the number of coefficients does not fit in a 32-bit count\n";
      return kExitRefused;
    }
  }

  // Coefficients from elsewhere, measured against the request.
  std::optional<std::vector<double>> given;
  if (options.taps) {
    const auto text = readFile(*options.taps);
    if (!text) return kExitRefused;
    TapListRead read = ReadTapList(*text);
    if (!read.error.empty()) {
      err << "korvena-report: " << *options.taps << ":\n" << read.error << '\n';
      return kExitRefused;
    }
    const auto even = FirstUnmirroredTap(read.taps, Mirror::Even);
    const auto odd = FirstUnmirroredTap(read.taps, Mirror::Odd);
    if (even && odd) {
      const std::size_t last = read.taps.size() - 1;
      err << "korvena-report: " << *options.taps
          << ":\nKoeficijenti nisu ni simetrični ni antisimetrični: h[" << *even
          << "] se razlikuje od h[" << last - *even << "], a h[" << *odd << "] od -h["
          << last - *odd << "]; mjere se samo filtri linearne faze.\n";
      return kExitRefused;
    }
    given = std::move(read.taps);
  }

  if (!options.design && !options.taps && !options.window && !options.meet &&
      request.Attenuation > kWindows.back().maxAttenuationDb) {
    err << "korvena-report: warning: the window table has no window for more than "
        << kWindows.back().maxAttenuationDb
        << " dB and gives the rectangular one, which does not attain it; "
           "--window kaiser or --meet gives a design that does\n";
  }

  // The integers of a format that stores them: its word length and scaling,
  // for the word lengths of any size those a design file records unless
  // --bits or --scale say otherwise. The design file records the ones given.
  std::optional<MeetChoice::Integers> integers;
  const auto recorded = options.design ? chosen.integers : std::nullopt;
  if (options.format && StoresIntegers(*options.format)) {
    const auto fixed = ExportFormatOf(*options.format).fixed;
    const auto fromFile = fixed ? std::nullopt : recorded;
    integers = MeetChoice::Integers{
        options.bits.value_or(fixed      ? WordOf(*fixed).bits
                              : fromFile ? fromFile->bits
                                         : kDefaultWordBits),
        options.scale.value_or(fromFile ? fromFile->scaling : DefaultScaling(*options.format))};
  } else if (options.format == ExportFormat::Korvena &&
             (options.bits || options.scale || recorded)) {
    integers =
        MeetChoice::Integers{options.bits.value_or(recorded ? recorded->bits : kDefaultWordBits),
                             options.scale.value_or(recorded ? recorded->scaling : Scaling::Pow2)};
  }
  if (options.format == ExportFormat::Korvena) {
    chosen.integers =
        integers ? std::optional(DesignOptions::Integers{integers->bits, integers->scaling})
                 : std::nullopt;
  }

  std::optional<ResponseAnalysis> analysis;
  if (options.meet) {
    const MeetChoice choice{options.window, options.beta, integers};
    MeetResult met = ShortestPassingDesign(request, kMaxSearchedCount,
                                           begin("searching for the shortest design"), choice);
    if (met.outcome == MeetOutcome::TooLong && integers) {
      const auto needed = FewestBitsToMeet(request, kMaxSearchedCount,
                                           begin("looking for the word length"), choice);
      err << IntegersRefusal(integers->bits, needed) << '\n';
      return kExitRefused;
    }
    if (met.outcome != MeetOutcome::Met) {
      err << MeetRefusal(met) << '\n';
      return kExitRefused;
    }
    plan = met.plan;
    // With integers the search's analysis is of them: the doubles' is made anew.
    if (!integers) analysis = std::move(met.analysis);
  }
  std::optional<WordFormat> word;
  if (integers && given) {
    double largest = 0;
    for (const double tap : *given) largest = std::max(largest, std::fabs(tap));
    word = ChooseWord(integers->bits, integers->scaling, largest);
  } else if (integers) {
    word = ChooseWordFor(request, *plan, integers->bits, integers->scaling);
  }
  if ((options.response || options.summary) && !given && plan->count > kMaxAnalysedCount) {
    err << "korvena-report: the response is measured for at most " << kMaxAnalysedCount
        << " coefficients\n";
    return kExitRefused;
  }
  if (options.response && !analysis) {
    analysis = given ? AnalyseTaps(request, *given, begin("measuring the response"))
                     : AnalyseDesign(request, *plan, begin("measuring the response"));
  }
  // The figures of the taps given, or of the design.
  const auto summarise = [&](const SummaryMeasures& measures) {
    return given ? SummariseTaps(request, *given, measures, begin("measuring the response"))
                 : SummariseDesign(request, *plan, measures, begin("measuring the response"));
  };
  const auto unmeasured = [&] {
    err << "korvena-report: the response of this design cannot be measured\n";
    return kExitRefused;
  };
  if (options.response && !analysis) return unmeasured();

  // What the summary or an export says the design attains: with integers,
  // theirs too, and the summary the fewest bits that attain it; without,
  // what the report's printed coefficients attain.
  std::optional<DesignSummary> figures;
  if (options.summary) {
    SummaryMeasures measures;
    if (word) {
      measures.word = word;
      measures.smallestWord = integers->scaling;
    } else {
      // Taps given have no report to print them.
      measures.printed = !given;
    }
    figures = summarise(measures);
    if (!figures) return unmeasured();
  } else if (options.format && ExportFormatOf(*options.format).statesFigures) {
    SummaryMeasures measures = ExportMeasures(*options.format, word.value_or(WordFormat{}));
    // The design file states the figure of the integers it records.
    if (*options.format == ExportFormat::Korvena) measures.word = word;
    if (given) measures.printed = false;
    figures = summarise(measures);
  }

  std::optional<FileWriter> file;
  if (options.output) {
    file.emplace(*options.output);
    if (!file->Open()) return OutputFailed(*file, err, options.output);
  }
  ByteOutput& target = file ? static_cast<ByteOutput&>(*file) : out;
  // The lines to write, near enough for a percentage: the report's head and
  // an export's comment are a few dozen.
  const std::int64_t lines = options.response
                                 ? static_cast<std::int64_t>(analysis->magnitude.size()) + 1
                             : options.summary ? 8
                             : given           ? static_cast<std::int64_t>(given->size()) + 40
                                               : std::int64_t{plan->count} + 40;
  LineOutput sink(target, options.crlf ? "\r\n" : "\n", begin("writing"), lines);
  if (options.response) {
    WriteResponse(*analysis, sink);
  } else if (options.summary) {
    WriteSummary(*figures, sink);
  } else if (options.format && given) {
    WriteExport(*options.format, request, *given, figures ? &*figures : nullptr, sink, word);
  } else if (options.format) {
    WriteExport(*options.format, request, *plan, figures ? &*figures : nullptr, sink, word, chosen);
  } else {
    WriteReport(request, *plan, options.separator.value_or(std::string(systemSeparator)), sink);
  }
  if (!sink.Flush() || (file && !file->Commit())) return OutputFailed(target, err, options.output);
  return kExitOk;
}

ProgressLine::ProgressLine(const ToolProgress& progress, int terminal)
    : progress_(progress), terminal_(terminal) {
  if (::isatty(terminal_) == 1) watcher_ = std::thread([this] { Watch(); });
}

ProgressLine::~ProgressLine() {
  if (!watcher_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    done_ = true;
  }
  wake_.notify_one();
  watcher_.join();
}

void ProgressLine::Watch() {
  using namespace std::chrono_literals;
  // Work shorter than this shows nothing.
  constexpr auto kQuiet = 1s;
  constexpr auto kEvery = 200ms;
  std::unique_lock lock(mutex_);
  if (wake_.wait_for(lock, kQuiet, [this] { return done_; })) return;
  std::size_t shown = 0;  // characters of the line on the terminal
  do {
    const char* step = progress_.step.load();
    if (step == nullptr) continue;
    const auto percent = static_cast<int>(progress_.progress.Fraction() * 100);
    std::string line =
        "\rkorvena-report: " + std::string(step) + " " + std::to_string(percent) + "%";
    const std::size_t length = line.size() - 1;
    if (length < shown) line.append(shown - length, ' ');
    shown = length;
    DescriptorOutput(terminal_).Write(line);
  } while (!wake_.wait_for(lock, kEvery, [this] { return done_; }));
  if (shown > 0) {
    std::string blank(shown + 2, ' ');
    blank.front() = blank.back() = '\r';
    DescriptorOutput(terminal_).Write(blank);
  }
}

}  // namespace korvena::cli
