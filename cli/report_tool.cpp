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
#include "korvena/road.h"
#include "korvena/signal_road.h"
#include "options.h"
#include "usage.h"

namespace korvena::cli {
namespace {

constexpr std::int64_t kMebibyte = std::int64_t{1} << 20;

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

  // The road's steps, each named on the progress line as it begins.
  StepProgress Steps() const {
    return [this](RoadStep step) {
      switch (step) {
        case RoadStep::Search: return Begin("searching for the shortest design");
        case RoadStep::WordLength: return Begin("looking for the word length");
        case RoadStep::Measure: break;
      }
      return Begin("measuring the response");
    };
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

// The steps below return false once they have refused the request with a
// message on err.

// Whether the request is left out: taps given filter a signal without one.
bool WithoutRequest(const Options& options) {
  return options.taps && options.filter &&
         !(options.kind && options.fs && options.f1 && options.df && options.att);
}

// The request and its options from a design file or from the options.
bool TakeRequest(const Tool& tool, DesignOrder& order) {
  const Options& options = tool.options;
  if (options.design) {
    const auto text = tool.Read(*options.design);
    if (!text) return false;
    DesignFileRead read = ReadDesignFile(*text);
    if (!read.file) {
      tool.err << "korvena-report: " << *options.design << ":\n" << read.error << '\n';
      return false;
    }
    order.request = read.file->request;
    order.options = read.file->options;
    order.plan = read.file->plan;
    return true;
  }
  DesignRequest& request = order.request;
  if (WithoutRequest(options)) {
    // The sampling frequency of a text signal written as audio, if given.
    request.Fs = options.fs.value_or(0);
    return true;
  }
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
  DesignOptions& chosen = order.options;
  chosen.parity = options.keepEven ? EvenCount::Keep : EvenCount::RaiseToOdd;
  chosen.window = options.window;
  chosen.beta = options.beta;
  chosen.shortest = options.meet;
  return true;
}

// Coefficients from elsewhere, measured against the request.
bool ReadTaps(const Tool& tool, DesignOrder& order) {
  const auto& name = tool.options.taps;
  if (!name) return true;
  const auto text = tool.Read(*name);
  if (!text) return false;
  TapListRead read = ReadTapList(*text);
  if (!read.error.empty()) {
    tool.err << "korvena-report: " << *name << ":\n" << read.error << '\n';
    return false;
  }
  // Any taps filter a signal; only linear phase is measured.
  if (const std::string why = LinearPhaseRefusal(read.taps); !why.empty() && !tool.options.filter) {
    tool.err << "korvena-report: " << *name << ":\n" << why << '\n';
    return false;
  }
  order.taps = std::move(read.taps);
  return true;
}

void WarnBeyondTheTable(const Tool& tool, const DesignOrder& order) {
  const Options& options = tool.options;
  if (!options.design && !options.taps && !options.window && !options.meet &&
      order.request.Attenuation > kWindows.back().maxAttenuationDb) {
    tool.err << "korvena-report: warning: the window table has no window for more than "
             << kWindows.back().maxAttenuationDb
             << " dB and gives the rectangular one, which does not attain it; "
                "--window kaiser or --meet gives a design that does\n";
  }
}

// The word the order's integers are in, for a format that stores them: its
// word length and scaling, for the word lengths of any size those a design
// file records unless --bits or --scale say otherwise; none for the other
// outputs. The design file records the ones given.
void ChooseIntegers(const Options& options, DesignOrder& order) {
  std::optional<IntegerWord>& integers = order.options.integers;
  const std::optional<IntegerWord> recorded = options.design ? integers : std::nullopt;
  integers = IntegersFor(options.format, options.filter.has_value(), options.bits, options.scale,
                         recorded);
}

// What the options ask to be written.
DesignOutput OutputOf(const Options& options, std::string_view systemSeparator) {
  DesignOutput output;
  output.details.inputBits = options.inputBits.value_or(kDefaultSampleBits);
  output.details.outputBits = options.outputBits;
  if (options.filter) {
    output.kind = OutputKind::Signal;
    output.align = options.align;
  } else if (options.response) {
    output.kind = OutputKind::Response;
  } else if (options.summary) {
    output.kind = OutputKind::Summary;
  } else if (options.working) {
    output.kind = OutputKind::Working;
    output.decimalSeparator = options.separator.value_or(std::string(systemSeparator));
  } else if (options.format) {
    output.kind = OutputKind::Export;
    output.format = *options.format;
    output.details.name = options.name.value_or(std::string(kDefaultDesignName));
    if (IsLabReport(output.format)) {
      output.decimalSeparator = options.separator.value_or(std::string(systemSeparator));
    }
  } else {
    output.decimalSeparator = options.separator.value_or(std::string(systemSeparator));
  }
  return output;
}

// Why the engine made no design, on err.
void SayRefusal(const RoadResult& result, std::ostream& err) {
  switch (result.refusal) {
    case RoadRefusal::None: return;
    // The checks leave Fs and Df positive and at most 1e8, so N always fits;
    // this guards the tool should the checks ever change.
    case RoadRefusal::CountTooLarge:
      err << "korvena-report: the number of coefficients does not fit in a 32-bit count\n";
      return;
    case RoadRefusal::NotMet:
    case RoadRefusal::Stopped:
      if (!result.message.empty()) err << result.message << '\n';
      return;
    case RoadRefusal::TooLongToMeasure:
      err << "korvena-report: the response is measured for at most " << kMaxAnalysedCount
          << " coefficients\n";
      return;
    case RoadRefusal::Unmeasurable:
      err << "korvena-report: the response of this design cannot be measured\n";
      return;
    case RoadRefusal::Unwritable: err << "korvena-report: " << result.message << '\n'; return;
  }
}

// Writes the output of the design made to out or the --output file.
int Write(const Tool& tool, const DesignOrder& order, const MadeDesign& made, ByteOutput& out) {
  const Options& options = tool.options;
  std::optional<FileWriter> file;
  if (options.output) {
    file.emplace(*options.output);
    if (!file->Open()) return OutputFailed(*file, tool.err, options.output);
  }
  ByteOutput& target = file ? static_cast<ByteOutput&>(*file) : out;
  LineOutput sink(target, options.crlf ? "\r\n" : "\n", tool.Begin("writing"),
                  LinesToWrite(order, made));
  WriteDesign(order, made, sink);
  if (!sink.Flush() || (file && !file->Commit())) {
    return OutputFailed(target, tool.err, options.output);
  }
  return kExitOk;
}

// Says of a file of --filter why it cannot be read: its content, or the system's reason.
void SayUnreadable(const Tool& tool, const std::string& name, const std::string& why,
                   bool content) {
  if (content) {
    tool.err << "korvena-report: " << name << ":\n" << why << '\n';
  } else {
    tool.err << "korvena-report: cannot read " << name << ": " << why << '\n';
  }
}

// Filters the signal of --filter through the design into --output.
int FilterSignal(const Tool& tool, DesignOrder& order) {
  const Options& options = tool.options;
  const std::string& in = *options.filter;
  const std::string& out = *options.output;
  const RoadResult made = MakeDesign(order, tool.Steps());
  if (!made.Ok()) {
    SayRefusal(made, tool.err);
    return kExitRefused;
  }
  const SignalFiling filing = WriteFilteredSignal(
      order, made.design, in, out, options.separator.value_or("."), tool.Begin("filtering"));
  switch (filing.outcome) {
    case SignalFiling::Outcome::Done: break;
    case SignalFiling::Outcome::Refused:
      tool.err << "korvena-report: " << filing.error << '\n';
      return kExitRefused;
    case SignalFiling::Outcome::Unreadable:
      SayUnreadable(tool, in, filing.error, filing.content);
      return kExitRefused;
    case SignalFiling::Outcome::NoFormat:
      tool.err << "korvena-report: " << out
               << ": the extension names no signal file: .wav, .flac, .aiff, .ogg, .csv or "
                  ".txt\n";
      return kExitRefused;
    case SignalFiling::Outcome::NoRate:
      tool.err << "korvena-report: " << in
               << " states no sampling frequency: give --fs for the audio written\n";
      return kExitRefused;
    case SignalFiling::Outcome::Unwritable:
    case SignalFiling::Outcome::Stopped:
      tool.err << "korvena-report: cannot write " << out << ": " << filing.error << '\n';
      return kExitOutput;
  }
  const std::int32_t rate = filing.info.sampleRate;
  if (rate > 0 && order.request.Fs > 0 && rate != order.request.Fs) {
    tool.err << "korvena-report: warning: " << in << " is sampled at " << rate
             << " Hz; the filter was designed for " << order.request.Fs << " Hz\n";
  }
  const std::vector<std::int64_t>& clipped = filing.clipped;
  if (std::any_of(clipped.begin(), clipped.end(), [](std::int64_t n) { return n > 0; })) {
    tool.err << "korvena-report: warning: samples clipped to " << EncodingName(filing.encoding)
             << ":";
    for (std::size_t c = 0; c < clipped.size(); ++c) {
      tool.err << (c > 0 ? "," : "") << " channel " << c + 1 << " " << clipped[c];
    }
    tool.err << '\n';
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
                  std::string_view systemSeparator, ToolProgress* progress, bool outIsTerminal) {
  Options options;
  if (const auto problem = ParseOptions(args, options, systemSeparator)) {
    err << "korvena-report: " << problem->message << " (see --help)\n";
    return kExitUsage;
  }
  if (options.help) return WriteHelp(options, out, err);
  if (options.format == ExportFormat::Pdf && !options.output && outIsTerminal) {
    err << "korvena-report: --format pdf writes a binary file: give --output FILE or send it "
           "to a pipe or file, not to the terminal\n";
    return kExitUsage;
  }
  const Tool tool{options, err, progress};
  DesignOrder order;
  if (!TakeRequest(tool, order) || !ReadTaps(tool, order)) return kExitRefused;
  WarnBeyondTheTable(tool, order);
  ChooseIntegers(options, order);
  order.output = OutputOf(options, systemSeparator);
  if (options.filter) return FilterSignal(tool, order);
  const RoadResult made = MakeDesign(order, tool.Steps());
  if (!made.Ok()) {
    SayRefusal(made, err);
    return kExitRefused;
  }
  return Write(tool, order, made.design, out);
}

}  // namespace korvena::cli
