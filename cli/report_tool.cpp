#include "report_tool.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "korvena/analysis.h"
#include "korvena/engine.h"

namespace korvena::cli {
namespace {

constexpr std::string_view kUsage =
    "usage: korvena-report --kind lp|hp|bp|bs --fs HZ --f1 HZ [--f2 HZ] --df HZ --att DB\n"
    "                      [--decimal-separator C] [--crlf] [--response | --summary]\n"
    "\n"
    "Prints the design report of a linear-phase FIR filter by the window method,\n"
    "after the same checks the Korvena window runs.\n"
    "\n"
    "  --kind KIND              lp low-pass, hp high-pass, bp band-pass, bs band-stop\n"
    "  --fs HZ                  sampling frequency\n"
    "  --f1 HZ                  first edge frequency\n"
    "  --f2 HZ                  second edge frequency (band kinds only)\n"
    "  --df HZ                  transition width\n"
    "  --att DB                 required stop-band attenuation\n"
    "  --decimal-separator C    decimal separator of the coefficients\n"
    "                           (default: the one of the regional settings)\n"
    "  --crlf                   end lines with CR LF instead of LF\n"
    "  --response               instead of the report, the magnitude response from 0\n"
    "                           to fs/2 as CSV: frequency_hz,magnitude_db\n"
    "  --summary                instead of the report, the requested and attained\n"
    "                           stop-band attenuation, the pass-band ripple and the\n"
    "                           delay, with a warning when the filter falls short\n"
    "  --help                   print this text\n"
    "\n"
    "Frequencies are whole hertz, the attenuation whole decibels. The response and\n"
    "the summary always use \".\" as decimal separator; they are measured for up to\n"
    "2097152 coefficients.\n"
    "Exit status: 0 report printed, 1 request refused by the checks (the messages\n"
    "go to standard error), 2 malformed arguments, 3 the report could not be written.\n";

struct Options {
  std::optional<FilterKind> kind;
  std::optional<std::int32_t> fs, f1, f2, df, att;
  std::optional<std::string> separator;
  bool crlf = false;
  bool response = false;  // the magnitude response as CSV instead of the report
  bool summary = false;   // the attained figures instead of the report
  bool help = false;
};

struct UsageError {
  std::string message;
};

std::optional<FilterKind> ParseKind(std::string_view text) {
  if (text == "lp") return FilterKind::LowPass;
  if (text == "hp") return FilterKind::HighPass;
  if (text == "bp") return FilterKind::BandPass;
  if (text == "bs") return FilterKind::BandStop;
  return std::nullopt;
}

// Parses the arguments; returns the problem on the first malformed one.
std::optional<UsageError> Parse(std::span<const std::string_view> args, Options& options) {
  const auto twice = [](std::string_view name) {
    return UsageError{"option " + std::string(name) + " given twice"};
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view name = args[i];
    std::optional<std::string_view> inlineValue;
    if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    if (name == "--crlf" || name == "--response" || name == "--summary") {
      if (inlineValue) return UsageError{"option " + std::string(name) + " takes no value"};
      bool& flag = name == "--crlf"       ? options.crlf
                   : name == "--response" ? options.response
                                          : options.summary;
      flag = true;
      continue;
    }

    std::optional<std::int32_t>* number = nullptr;
    if (name == "--fs")
      number = &options.fs;
    else if (name == "--f1")
      number = &options.f1;
    else if (name == "--f2")
      number = &options.f2;
    else if (name == "--df")
      number = &options.df;
    else if (name == "--att")
      number = &options.att;
    else if (name != "--kind" && name != "--decimal-separator") {
      return UsageError{"unknown argument '" + std::string(args[i]) + "'"};
    }

    std::string_view value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return UsageError{"option " + std::string(name) + " needs a value"};
    }

    if (number != nullptr) {
      if (number->has_value()) return twice(name);
      *number = ParseWholeNumber(value);
      if (!number->has_value()) {
        return UsageError{"option " + std::string(name) + ": '" + std::string(value) +
                          "' is not a whole number between -2147483648 and 2147483647"};
      }
    } else if (name == "--kind") {
      if (options.kind) return twice(name);
      options.kind = ParseKind(value);
      if (!options.kind) {
        return UsageError{"option --kind: '" + std::string(value) +
                          "' is not one of lp, hp, bp, bs"};
      }
    } else {
      if (options.separator) return twice(name);
      if (value.empty() || value.find_first_of("\r\n") != std::string_view::npos) {
        return UsageError{"option --decimal-separator needs a character"};
      }
      options.separator = std::string(value);
    }
  }
  if (options.help) return std::nullopt;
  if (options.response && options.summary) {
    return UsageError{"options --response and --summary exclude each other"};
  }

  const std::pair<std::string_view, bool> required[] = {
      {"--kind", options.kind.has_value()}, {"--fs", options.fs.has_value()},
      {"--f1", options.f1.has_value()},     {"--df", options.df.has_value()},
      {"--att", options.att.has_value()},
  };
  for (const auto& [name, given] : required) {
    if (!given) return UsageError{"option " + std::string(name) + " is missing"};
  }
  if (IsBandKind(*options.kind) && !options.f2)
    return UsageError{"option --f2 is missing (band kinds need it)"};
  return std::nullopt;
}

// Writes report lines to a stream through a large buffer.
class StreamSink final : public ReportSink {
 public:
  StreamSink(std::ostream& out, std::string_view lineEnd) : out_(out), lineEnd_(lineEnd) {
    buffer_.reserve(kFlushSize + 4096);
  }
  ~StreamSink() override { Flush(); }

  void Line(std::string_view text) override {
    buffer_ += text;
    buffer_ += lineEnd_;
    if (buffer_.size() >= kFlushSize) Flush();
  }

  void Flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kFlushSize = 1 << 16;
  std::ostream& out_;
  std::string_view lineEnd_;
  std::string buffer_;
};

// Magnitude response as CSV, "." as decimal separator. The grid frequencies are
// i * Fs / 2^k, exact in a double, and print exactly; dB to a millionth.
void WriteResponse(const ResponseAnalysis& analysis, ReportSink& sink) {
  sink.Line("frequency_hz,magnitude_db");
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
    sink.Line(line);
  }
}

void WriteSummary(const ResponseAnalysis& analysis, ReportSink& sink) {
  for (const std::string& line : SummaryLines(analysis, ".")) sink.Line(line);
  if (analysis.FallsShort()) sink.Line(kMsgAttenuationNotMet);
}

}  // namespace

int RunReportTool(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
                  std::string_view systemSeparator) {
  Options options;
  if (const auto problem = Parse(args, options)) {
    err << "korvena-report: " << problem->message << " (see --help)\n";
    return kExitUsage;
  }
  if (options.help) {
    out << kUsage;
    return out.flush() ? kExitOk : kExitOutput;
  }

  DesignRequest request;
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
  // The checks leave Fs and Df positive and at most 1e8, so N always fits;
  // this guards the tool should the checks ever change.
  if (!PlanDesign(request).count) {
    err << "korvena-report: the number of coefficients does not fit in a 32-bit count\n";
    return kExitRefused;
  }

  std::optional<ResponseAnalysis> analysis;
  if (options.response || options.summary) {
    analysis = AnalyseDesign(request);
    if (!analysis) {
      err << "korvena-report: the response is measured for at most " << kMaxAnalysedCount
          << " coefficients\n";
      return kExitRefused;
    }
  }

  {
    StreamSink sink(out, options.crlf ? "\r\n" : "\n");
    if (options.response) {
      WriteResponse(*analysis, sink);
    } else if (options.summary) {
      WriteSummary(*analysis, sink);
    } else {
      WriteReport(request, options.separator.value_or(std::string(systemSeparator)), sink);
    }
  }
  if (!out.flush()) {
    err << "korvena-report: the report could not be written\n";
    return kExitOutput;
  }
  return kExitOk;
}

}  // namespace korvena::cli
