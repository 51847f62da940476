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

struct Options {
  std::optional<FilterKind> kind;
  std::optional<std::int32_t> fs, f1, f2, df, att;
  std::optional<std::string> separator;
  std::optional<ExportFormat> format;  // empty: the report
  std::optional<std::string> output;   // a file instead of standard output
  std::optional<std::string> design;   // a design file instead of the request's options
  std::optional<std::string> taps;     // coefficients from elsewhere to measure and export
  bool floats = false;                 // --format c with a float array
  bool crlf = false;
  std::optional<WindowKind> window;  // empty: the table's for the attenuation (auto)
  std::optional<double> beta;        // the adjustable Kaiser window's shape
  std::optional<std::int32_t> bits;  // the word length of an integer format
  std::optional<Scaling> scale;      // the scaling of an integer format
  bool keepEven = false;             // an even N from the formula is kept
  bool meet = false;                 // the shortest design that attains the attenuation
  bool response = false;             // the magnitude response as CSV instead of the report
  bool summary = false;              // the attained figures instead of the report
  bool help = false;
};

// Options without a value, and options whose value is a whole number.
constexpr std::pair<std::string_view, bool Options::*> kFlags[] = {
    {"--help", &Options::help},       {"--crlf", &Options::crlf},
    {"--float", &Options::floats},    {"--keep-even", &Options::keepEven},
    {"--meet", &Options::meet},       {"--response", &Options::response},
    {"--summary", &Options::summary},
};
constexpr std::pair<std::string_view, std::optional<std::int32_t> Options::*> kNumbers[] = {
    {"--fs", &Options::fs}, {"--f1", &Options::f1},   {"--f2", &Options::f2},
    {"--df", &Options::df}, {"--att", &Options::att}, {"--bits", &Options::bits},
};

struct UsageError {
  std::string message;
};

// "a, b, c": the names of a table's rows that have one, after `first`.
template <typename Table, typename Name>
std::string NameList(std::string first, const Table& table, Name name) {
  for (const auto& row : table) {
    if (name(row).empty()) continue;
    if (!first.empty()) first += ", ";
    first += name(row);
  }
  return first;
}

// The one Unicode character UTF-8 text holds; empty for invalid UTF-8 (an
// overlong form, a surrogate, past U+10FFFF, a cut sequence) and for text of
// any other length. `several` tells the two apart.
std::optional<char32_t> SingleCharacter(std::string_view text, bool& several) {
  several = false;
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    length = 1;
    code = lead;
  } else if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0fu;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xc0u) != 0x80u) return std::nullopt;
    code = (code << 6) | (next & 0x3fu);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
    return std::nullopt;
  }
  if (text.size() > length) {
    several = true;
    return std::nullopt;
  }
  return code;
}

// Why a decimal separator cannot be used, or nothing when it can. It must be
// one character that cannot be read as part of a number or end a line.
std::optional<UsageError> CheckSeparator(std::string_view value) {
  bool several = false;
  const auto character = SingleCharacter(value, several);
  if (!character) {
    if (value.empty() || several) {
      return UsageError{"option --decimal-separator needs exactly one character, not '" +
                        std::string(value) + "'"};
    }
    return UsageError{"option --decimal-separator: the value is not valid UTF-8"};
  }
  const char32_t c = *character;
  if ((c >= U'0' && c <= U'9') || c == U'+' || c == U'-') {
    return UsageError{"option --decimal-separator: '" + std::string(value) +
                      "' would read as part of the number"};
  }
  // C0 and C1 controls (CR, LF, VT, FF and NEL among them), and the Unicode
  // line and paragraph separators.
  if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029) {
    return UsageError{"option --decimal-separator: a line end or control character cannot be used"};
  }
  return std::nullopt;
}

// A Kaiser shape: digits with at most three decimals after "." or the
// regional separator, from 0 to kMaxKaiserBeta; empty for anything else.
std::optional<double> ParseShape(std::string_view text, std::string_view systemSeparator) {
  std::int64_t thousandths = 0;
  std::size_t i = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 4; ++i, ++digits) {
    thousandths = thousandths * 10 + (text[i] - '0');
  }
  if (digits == 0) return std::nullopt;
  thousandths *= 1000;
  std::string_view rest = text.substr(i);
  if (!rest.empty()) {
    if (rest.starts_with(".")) {
      rest.remove_prefix(1);
    } else if (!systemSeparator.empty() && rest.starts_with(systemSeparator)) {
      rest.remove_prefix(systemSeparator.size());
    } else {
      return std::nullopt;
    }
    if (rest.empty() || rest.size() > 3) return std::nullopt;
    std::int64_t scale = 100;
    for (const char c : rest) {
      if (c < '0' || c > '9') return std::nullopt;
      thousandths += (c - '0') * scale;
      scale /= 10;
    }
  }
  if (thousandths > static_cast<std::int64_t>(kMaxKaiserBeta * 1000)) return std::nullopt;
  return static_cast<double>(thousandths) / 1000;
}

// Parses the arguments; returns the problem on the first malformed one.
std::optional<UsageError> Parse(std::span<const std::string_view> args, Options& options,
                                std::string_view systemSeparator) {
  std::vector<std::string_view> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view name = args[i];
    std::optional<std::string_view> inlineValue;
    if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (name == "-h") name = "--help";

    bool* flag = nullptr;
    std::optional<std::int32_t>* number = nullptr;
    for (const auto& [flagName, member] : kFlags) {
      if (name == flagName) flag = &(options.*member);
    }
    for (const auto& [numberName, member] : kNumbers) {
      if (name == numberName) number = &(options.*member);
    }
    constexpr std::string_view kValued[] = {"--kind",   "--decimal-separator",
                                            "--format", "--output",
                                            "--window", "--beta",
                                            "--scale",  "--design",
                                            "--taps"};
    if (flag == nullptr && number == nullptr &&
        std::find(std::begin(kValued), std::end(kValued), name) == std::end(kValued)) {
      return UsageError{"unknown argument '" + std::string(args[i]) + "'"};
    }
    for (const std::string_view earlier : seen) {
      if (earlier == name) return UsageError{"option " + std::string(name) + " given twice"};
    }
    seen.push_back(name);

    if (flag != nullptr) {
      if (inlineValue) return UsageError{"option " + std::string(name) + " takes no value"};
      *flag = true;
      continue;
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
      *number = ParseWholeNumber(value);
      if (!number->has_value()) {
        return UsageError{"option " + std::string(name) + ": '" + std::string(value) +
                          "' is not a whole number between -2147483648 and 2147483647"};
      }
    } else if (name == "--kind") {
      options.kind = FilterKindNamed(value);
      if (!options.kind) {
        return UsageError{
            "option --kind: '" + std::string(value) + "' is not one of " +
            NameList("", kFilterKinds, [](const FilterKindInfo& kind) { return kind.name; })};
      }
    } else if (name == "--format") {
      if (value != "report") {
        options.format = ExportFormatNamed(value);
        if (!options.format) {
          return UsageError{"option --format: '" + std::string(value) + "' is not one of " +
                            NameList("report", kExportFormats,
                                     [](const ExportFormatInfo& format) { return format.name; })};
        }
      }
    } else if (name == "--output") {
      if (value.empty()) return UsageError{"option --output needs a file name"};
      options.output = std::string(value);
    } else if (name == "--design" || name == "--taps") {
      if (value.empty()) return UsageError{"option " + std::string(name) + " needs a file name"};
      (name == "--design" ? options.design : options.taps) = std::string(value);
    } else if (name == "--window") {
      if (value != "auto") {
        options.window = WindowNamed(value);
        if (!options.window) {
          return UsageError{"option --window: '" + std::string(value) +
                            "' is not one of auto, rectangular, hanning, hamming, blackman, "
                            "kaiser"};
        }
      }
    } else if (name == "--scale") {
      if (value == ScalingName(Scaling::None)) {
        options.scale = Scaling::None;
      } else if (value == ScalingName(Scaling::Pow2)) {
        options.scale = Scaling::Pow2;
      } else {
        return UsageError{"option --scale: '" + std::string(value) + "' is not one of none, pow2"};
      }
    } else if (name == "--beta") {
      options.beta = ParseShape(value, systemSeparator);
      if (!options.beta) {
        return UsageError{"option --beta: '" + std::string(value) + "' is not a number from 0 to " +
                          FormatFixed(kMaxKaiserBeta, 0, ".") + " with at most three decimals"};
      }
    } else {
      if (auto problem = CheckSeparator(value)) return problem;
      options.separator = std::string(value);
    }
  }
  if (options.help) return std::nullopt;
  if (options.response && options.summary) {
    return UsageError{"options --response and --summary exclude each other"};
  }
  if (options.keepEven && options.meet) {
    return UsageError{"options --keep-even and --meet exclude each other"};
  }
  if (options.keepEven && options.window) {
    return UsageError{"option --keep-even is for the table's window (--window auto)"};
  }
  if (options.beta && options.window != WindowKind::AdjustableKaiser) {
    return UsageError{"option --beta needs --window kaiser"};
  }
  if (options.att && *options.att > kMaxKaiserAttenuationDb) {
    return UsageError{"option --att: '" + std::to_string(*options.att) + "' is above " +
                      std::to_string(kMaxKaiserAttenuationDb) + " dB"};
  }
  // As a design file's reader refuses it.
  if (options.att && *options.att < kMinAttenuationDb) {
    return UsageError{"option --att: '" + std::to_string(*options.att) + "' is not from " +
                      std::to_string(kMinAttenuationDb) + " to " +
                      std::to_string(kMaxKaiserAttenuationDb) + " dB"};
  }
  if (options.floats) {
    if (options.format != ExportFormat::C) return UsageError{"option --float needs --format c"};
    options.format = ExportFormat::CFloat;
  }
  if (options.format && options.separator) {
    return UsageError{"option --decimal-separator is for the report; the other formats use \".\""};
  }
  if (options.format && options.response) {
    return UsageError{"options --response and --format exclude each other"};
  }
  if (options.summary && options.format && !StoresIntegers(*options.format)) {
    return UsageError{
        "option --summary takes an integer format only (q15, q31, coe, mif, vhdl, "
        "memh)"};
  }
  if (options.bits) {
    if (!options.format ||
        (!ExportFormatOf(*options.format).anyWord && *options.format != ExportFormat::Korvena)) {
      return UsageError{"option --bits needs --format coe, mif, vhdl, memh or korvena"};
    }
    if (*options.bits < kMinWordBits || *options.bits > kMaxWordBits) {
      return UsageError{"option --bits: '" + std::to_string(*options.bits) + "' is not from " +
                        std::to_string(kMinWordBits) + " to " + std::to_string(kMaxWordBits)};
    }
  }
  if (options.scale && (!options.format || (!StoresIntegers(*options.format) &&
                                            *options.format != ExportFormat::Korvena))) {
    return UsageError{
        "option --scale needs an integer format (q15, q31, coe, mif, vhdl, memh) or korvena"};
  }
  if (options.taps) {
    const std::pair<std::string_view, bool> designing[] = {
        {"--window", options.window.has_value()},
        {"--beta", options.beta.has_value()},
        {"--keep-even", options.keepEven},
        {"--meet", options.meet},
    };
    for (const auto& [name, given] : designing) {
      if (given) {
        return UsageError{"option " + std::string(name) +
                          " designs taps: --taps measures the ones given"};
      }
    }
    if (options.format == ExportFormat::Korvena) {
      return UsageError{"option --taps: --format korvena records a design, not taps given"};
    }
    if (!options.format && !options.summary && !options.response) {
      return UsageError{"option --taps needs --summary, --response or --format"};
    }
  }
  if (options.design) {
    const std::pair<std::string_view, bool> request[] = {
        {"--kind", options.kind.has_value()},     {"--fs", options.fs.has_value()},
        {"--f1", options.f1.has_value()},         {"--f2", options.f2.has_value()},
        {"--df", options.df.has_value()},         {"--att", options.att.has_value()},
        {"--window", options.window.has_value()}, {"--beta", options.beta.has_value()},
        {"--keep-even", options.keepEven},        {"--meet", options.meet},
    };
    for (const auto& [name, given] : request) {
      if (given) {
        return UsageError{"option " + std::string(name) +
                          " cannot be given with --design, whose file states it"};
      }
    }
    return std::nullopt;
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
  if (const auto problem = Parse(args, options, systemSeparator)) {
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
