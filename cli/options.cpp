#include "options.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <type_traits>
#include <variant>

#include "korvena/checks.h"
#include "korvena/fir_core.h"
#include "korvena/number_format.h"
#include "korvena/whole_number.h"

namespace korvena::cli {
namespace {

// What an option's argument is: how it is read, and what refuses it.
enum class Argument : std::uint8_t {
  None,       // a flag: given or not, "=value" refused
  Whole,      // a whole number, -2147483648 to 2147483647
  Kind,       // a name of kFilterKinds
  Window,     // "auto", or a name of kWindows
  Shape,      // a Kaiser shape, 0 to kMaxKaiserBeta with at most three decimals
  Format,     // "report", or a name of kExportFormats
  Scaling,    // a name of kScalings
  File,       // a file name, not empty
  Separator,  // one character that cannot be read as part of a number
  Name,       // a name CheckDesignName takes
};

// What an option is to the checks of the options given together.
enum class Role : std::uint8_t {
  Request,   // a field of the request: needed unless a design file states it
  BandEdge,  // needed for the band kinds unless a design file states it
  Design,    // how taps are designed: a design file states it, --taps refuses it
  Output,    // what the tool reads and prints, and how
};

template <typename T>
using Field = std::optional<T> Options::*;
// The member of Options an option fills.
using Target =
    std::variant<bool Options::*, Field<std::int32_t>, Field<FilterKind>, Field<WindowKind>,
                 Field<double>, Field<ExportFormat>, Field<Scaling>, Field<std::string>>;

struct OptionRow {
  std::string_view name;
  Argument argument;
  Target target;
  Role role = Role::Output;
};

// Every option, in the order the help lists them; the checks that walk the
// table (missing, stated by a design file) report the first in this order.
constexpr OptionRow kOptions[] = {
    {"--kind", Argument::Kind, &Options::kind, Role::Request},
    {"--fs", Argument::Whole, &Options::fs, Role::Request},
    {"--f1", Argument::Whole, &Options::f1, Role::Request},
    {"--f2", Argument::Whole, &Options::f2, Role::BandEdge},
    {"--df", Argument::Whole, &Options::df, Role::Request},
    {"--att", Argument::Whole, &Options::att, Role::Request},
    {"--window", Argument::Window, &Options::window, Role::Design},
    {"--beta", Argument::Shape, &Options::beta, Role::Design},
    {"--keep-even", Argument::None, &Options::keepEven, Role::Design},
    {"--meet", Argument::None, &Options::meet, Role::Design},
    {"--design", Argument::File, &Options::design},
    {"--taps", Argument::File, &Options::taps},
    {"--format", Argument::Format, &Options::format},
    {"--float", Argument::None, &Options::floats},
    {"--bits", Argument::Whole, &Options::bits},
    {"--scale", Argument::Scaling, &Options::scale},
    {"--input-bits", Argument::Whole, &Options::inputBits},
    {"--output-bits", Argument::Whole, &Options::outputBits},
    {"--name", Argument::Name, &Options::name},
    {"--filter", Argument::File, &Options::filter},
    {"--align", Argument::None, &Options::align},
    {"--decimal-separator", Argument::Separator, &Options::separator},
    {"--crlf", Argument::None, &Options::crlf},
    {"--response", Argument::None, &Options::response},
    {"--summary", Argument::None, &Options::summary},
    {"--working", Argument::None, &Options::working},
    {"--output", Argument::File, &Options::output},
    {"--help", Argument::None, &Options::help},
};
constexpr std::string_view kShortHelp = "-h";
// The defaults' names, which leave their option empty.
constexpr std::string_view kAutoWindow = "auto";
constexpr std::string_view kReportFormat = "report";

// The scalings by their names, in the order messages list them.
constexpr Scaling kScalings[] = {Scaling::None, Scaling::Pow2};
static_assert(std::size(kScalings) == static_cast<std::size_t>(Scaling::Pow2) + 1);

// Whether a row's member holds what its argument reads.
constexpr bool Fits(const OptionRow& row) {
  const Target& target = row.target;
  switch (row.argument) {
    case Argument::None: return std::holds_alternative<bool Options::*>(target);
    case Argument::Whole: return std::holds_alternative<Field<std::int32_t>>(target);
    case Argument::Kind: return std::holds_alternative<Field<FilterKind>>(target);
    case Argument::Window: return std::holds_alternative<Field<WindowKind>>(target);
    case Argument::Shape: return std::holds_alternative<Field<double>>(target);
    case Argument::Format: return std::holds_alternative<Field<ExportFormat>>(target);
    case Argument::Scaling: return std::holds_alternative<Field<Scaling>>(target);
    case Argument::File:
    case Argument::Separator:
    case Argument::Name: return std::holds_alternative<Field<std::string>>(target);
  }
  return false;
}
static_assert(std::ranges::all_of(kOptions, Fits));

constexpr const OptionRow* RowNamed(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// Whether the option of target was given: a flag set, a value present. The
// defaults "auto" and "report" leave theirs as if not given.
bool Given(const Options& options, const Target& target) {
  return std::visit(
      [&](auto member) {
        const auto& value = options.*member;
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, bool>) {
          return value;
        } else {
          return value.has_value();
        }
      },
      target);
}

// Stores a value read into the member of target; nothing goes wrong there.
template <typename T>
std::optional<UsageError> Fill(Options& options, const Target& target, T value) {
  options.*std::get<Field<T>>(target) = std::move(value);
  return std::nullopt;
}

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

std::string IntegerFormatNames() {
  return NameList("", kExportFormats, [](const ExportFormatInfo& format) {
    return StoresIntegers(format.format) ? format.name : std::string_view();
  });
}

std::optional<Scaling> ScalingNamed(std::string_view name) {
  for (const Scaling scaling : kScalings) {
    if (name == ScalingName(scaling)) return scaling;
  }
  return std::nullopt;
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

// Why a design's name cannot be used, or nothing when it can.
std::optional<UsageError> CheckName(std::string_view value) {
  const std::string quoted = "option --name: '" + std::string(value) + "' ";
  switch (CheckDesignName(value)) {
    case NameProblem::None: return std::nullopt;
    case NameProblem::NotAnIdentifier:
      return UsageError{quoted +
                        "is not an identifier: a letter first, then letters, digits and single "
                        "underscores, not ending in one"};
    case NameProblem::VhdlKeyword: return UsageError{quoted + "is a reserved word of VHDL"};
    case NameProblem::VerilogKeyword:
      return UsageError{quoted + "is a keyword of Verilog or SystemVerilog"};
    case NameProblem::CKeyword: return UsageError{quoted + "is a keyword of C or C++"};
    case NameProblem::UsedInFiles:
      return UsageError{quoted + "is a name the generated files use themselves"};
  }
  return std::nullopt;
}

// A Kaiser shape: digits with at most three decimals after "." or the
// regional separator, from 0 to kMaxKaiserBeta; empty for anything else.
std::optional<double> ParseShape(std::string_view text, std::string_view systemSeparator) {
  constexpr std::int64_t kPerUnit = 1000;  // thousandths: three decimals
  constexpr std::size_t kMostDigits = 4;   // of the whole part: past 50, and far from overflow
  std::int64_t thousandths = 0;
  std::size_t i = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < kMostDigits;
       ++i, ++digits) {
    thousandths = thousandths * 10 + (text[i] - '0');
  }
  if (digits == 0) return std::nullopt;
  thousandths *= kPerUnit;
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
    std::int64_t scale = kPerUnit / 10;
    for (const char c : rest) {
      if (c < '0' || c > '9') return std::nullopt;
      thousandths += (c - '0') * scale;
      scale /= 10;
    }
  }
  if (thousandths > static_cast<std::int64_t>(kMaxKaiserBeta * kPerUnit)) return std::nullopt;
  return static_cast<double>(thousandths) / kPerUnit;
}

// Reads the value of an option that takes one into its member; the problem
// when the value is not one the option takes.
std::optional<UsageError> Read(const OptionRow& row, std::string_view value, Options& options,
                               std::string_view systemSeparator) {
  const std::string quoted = "option " + std::string(row.name) + ": '" + std::string(value) + "'";
  const auto notOneOf = [&](std::string names) {
    return UsageError{quoted + " is not one of " + std::move(names)};
  };
  switch (row.argument) {
    case Argument::None: break;
    case Argument::Whole:
      if (const auto number = ParseWholeNumber(value)) return Fill(options, row.target, *number);
      return UsageError{quoted + " is not a whole number between " +
                        std::to_string(std::numeric_limits<std::int32_t>::min()) + " and " +
                        std::to_string(std::numeric_limits<std::int32_t>::max())};
    case Argument::Kind:
      if (const auto kind = FilterKindNamed(value)) return Fill(options, row.target, *kind);
      return notOneOf(NameList("", kFilterKinds, [](const auto& kind) { return kind.name; }));
    case Argument::Window:
      if (value == kAutoWindow) return std::nullopt;
      if (const auto window = WindowNamed(value)) return Fill(options, row.target, *window);
      return notOneOf(NameList(std::string(kAutoWindow), kWindows,
                               [](const auto& window) { return window.name; }));
    case Argument::Shape:
      if (const auto beta = ParseShape(value, systemSeparator)) {
        return Fill(options, row.target, *beta);
      }
      return UsageError{quoted + " is not a number from 0 to " +
                        FormatFixed(kMaxKaiserBeta, 0, ".") + " with at most three decimals"};
    case Argument::Format:
      if (value == kReportFormat) return std::nullopt;
      if (const auto format = ExportFormatNamed(value)) return Fill(options, row.target, *format);
      return notOneOf(NameList(std::string(kReportFormat), kExportFormats,
                               [](const auto& format) { return format.name; }));
    case Argument::Scaling:
      if (const auto scaling = ScalingNamed(value)) return Fill(options, row.target, *scaling);
      return notOneOf(NameList("", kScalings, ScalingName));
    case Argument::File:
      if (value.empty()) {
        return UsageError{"option " + std::string(row.name) + " needs a file name"};
      }
      return Fill(options, row.target, std::string(value));
    case Argument::Separator:
      if (auto problem = CheckSeparator(value)) return problem;
      return Fill(options, row.target, std::string(value));
    case Argument::Name:
      if (auto problem = CheckName(value)) return problem;
      return Fill(options, row.target, std::string(value));
  }
  return std::nullopt;
}

// Reads every argument into options; the first that is unknown, given
// twice or malformed is the problem. A value follows its option as the next
// argument or after "=".
std::optional<UsageError> ReadArguments(std::span<const std::string_view> args, Options& options,
                                        std::string_view systemSeparator) {
  std::array<bool, std::size(kOptions)> seen{};
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view name = args[i];
    std::optional<std::string_view> inlineValue;
    if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string_view::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (name == kShortHelp) name = "--help";
    const OptionRow* row = RowNamed(name);
    if (row == nullptr) return UsageError{"unknown argument '" + std::string(args[i]) + "'"};
    const std::string option(row->name);
    bool& given = seen[static_cast<std::size_t>(row - std::begin(kOptions))];
    if (given) return UsageError{"option " + option + " given twice"};
    given = true;

    if (row->argument == Argument::None) {
      if (inlineValue) return UsageError{"option " + option + " takes no value"};
      options.*std::get<bool Options::*>(row->target) = true;
      continue;
    }
    std::string_view value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return UsageError{"option " + option + " needs a value"};
    }
    if (auto problem = Read(*row, value, options, systemSeparator)) return problem;
  }
  return std::nullopt;
}

// The checks of options given together that do not walk a table.

std::optional<UsageError> ShapeNeedsKaiser(const Options& options) {
  if (options.beta && options.window != WindowKind::AdjustableKaiser) {
    return UsageError{"option --beta needs --window " +
                      std::string(WindowName(WindowKind::AdjustableKaiser))};
  }
  return std::nullopt;
}

std::optional<UsageError> AttenuationInRange(const Options& options) {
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
  return std::nullopt;
}

std::optional<UsageError> FloatNeedsC(const Options& options) {
  if (options.floats && options.format != ExportFormat::C) {
    return UsageError{"option --float needs --format " +
                      std::string(ExportFormatOf(ExportFormat::C).name)};
  }
  return std::nullopt;
}

// The report, the working and the lab report take a decimal separator; the
// exports use ".".
std::optional<UsageError> SeparatorForReports(const Options& options) {
  if (options.separator && options.format && !IsLabReport(*options.format) && !options.filter) {
    return UsageError{
        "option --decimal-separator is for the report, --filter and the lab report (" +
        NameList("", kExportFormats,
                 [](const ExportFormatInfo& format) {
                   return IsLabReport(format.format) ? format.name : std::string_view();
                 }) +
        "); the other formats use \".\""};
  }
  return std::nullopt;
}

std::optional<UsageError> PdfIsBinary(const Options& options) {
  if (options.crlf && options.format == ExportFormat::Pdf) {
    return UsageError{"option --crlf: --format pdf writes a binary file, not lines"};
  }
  return std::nullopt;
}

std::optional<UsageError> SummaryNeedsIntegers(const Options& options) {
  if (options.summary && options.format && !StoresIntegers(*options.format)) {
    return UsageError{"option --summary takes an integer format only (" + IntegerFormatNames() +
                      ")"};
  }
  return std::nullopt;
}

std::optional<UsageError> BitsNeedAWord(const Options& options) {
  if (!options.bits) return std::nullopt;
  // The filter in integers.
  if (options.filter && !options.format) {
    if (*options.bits < kMinWordBits || *options.bits > kMaxWordBits) {
      return UsageError{"option --bits: '" + std::to_string(*options.bits) + "' is not from " +
                        std::to_string(kMinWordBits) + " to " + std::to_string(kMaxWordBits)};
    }
    return std::nullopt;
  }
  constexpr ExportFormat kRecorded = ExportFormat::Korvena;  // records the word of any format
  if (!options.format ||
      (!ExportFormatOf(*options.format).anyWord && *options.format != kRecorded)) {
    return UsageError{"option --bits needs --format " +
                      NameList("", kExportFormats,
                               [](const ExportFormatInfo& format) {
                                 return format.anyWord ? format.name : std::string_view();
                               }) +
                      " or " + std::string(ExportFormatOf(kRecorded).name)};
  }
  if (*options.bits < kMinWordBits || *options.bits > kMaxWordBits) {
    return UsageError{"option --bits: '" + std::to_string(*options.bits) + "' is not from " +
                      std::to_string(kMinWordBits) + " to " + std::to_string(kMaxWordBits)};
  }
  return std::nullopt;
}

// The names of the formats a predicate picks, "a, b or c".
template <typename Pick>
std::string FormatNames(Pick pick) {
  std::string names;
  std::string_view last;
  for (const ExportFormatInfo& format : kExportFormats) {
    if (format.name.empty() || !pick(format)) continue;
    if (!last.empty()) names += (names.empty() ? "" : ", ") + std::string(last);
    last = format.name;
  }
  return names.empty() ? std::string(last) : names + " or " + std::string(last);
}

std::optional<UsageError> SampleBitsNeedACore(const Options& options) {
  const std::string cores =
      FormatNames([](const ExportFormatInfo& format) { return IsFirCore(format.format); });
  const bool integers = options.filter && options.bits;
  const struct {
    const std::optional<std::int32_t>& bits;
    std::string_view option;
    std::int32_t most;
  } words[] = {{options.inputBits, "--input-bits", kMaxSampleBits},
               {options.outputBits, "--output-bits", kMaxOutputBits}};
  for (const auto& word : words) {
    if (!word.bits) continue;
    if (!integers && (!options.format || !IsFirCore(*options.format))) {
      return UsageError{"option " + std::string(word.option) + " needs --format " + cores +
                        ", or --filter with --bits"};
    }
    if (*word.bits < kMinSampleBits || *word.bits > word.most) {
      return UsageError{"option " + std::string(word.option) + ": '" + std::to_string(*word.bits) +
                        "' is not from " + std::to_string(kMinSampleBits) + " to " +
                        std::to_string(word.most)};
    }
  }
  return std::nullopt;
}

std::optional<UsageError> NameNeedsANamedFormat(const Options& options) {
  if (options.name && (!options.format || !ExportFormatOf(*options.format).named)) {
    return UsageError{"option --name needs --format " +
                      FormatNames([](const ExportFormatInfo& format) { return format.named; }) +
                      ", which name the design"};
  }
  return std::nullopt;
}

std::optional<UsageError> ScaleNeedsIntegers(const Options& options) {
  constexpr ExportFormat kRecorded = ExportFormat::Korvena;
  if (options.filter && options.scale && !options.bits) {
    return UsageError{"option --scale with --filter needs --bits, the filter in integers"};
  }
  if (options.filter) return std::nullopt;
  if (options.scale &&
      (!options.format || (!StoresIntegers(*options.format) && *options.format != kRecorded))) {
    return UsageError{"option --scale needs an integer format (" + IntegerFormatNames() + ") or " +
                      std::string(ExportFormatOf(kRecorded).name)};
  }
  return std::nullopt;
}

std::optional<UsageError> TapsAreNotDesigned(const Options& options) {
  if (!options.taps) return std::nullopt;
  for (const OptionRow& row : kOptions) {
    if (row.role == Role::Design && Given(options, row.target)) {
      return UsageError{"option " + std::string(row.name) +
                        " designs taps: --taps measures the ones given"};
    }
  }
  return std::nullopt;
}

// Filtering a signal writes it to a file, and does nothing else.
std::optional<UsageError> FilterWritesAFile(const Options& options) {
  if (options.align && !options.filter) return UsageError{"option --align needs --filter"};
  if (!options.filter) return std::nullopt;
  for (const auto& [given, option] :
       {std::pair{options.format.has_value(), "--format"}, std::pair{options.summary, "--summary"},
        std::pair{options.response, "--response"}, std::pair{options.working, "--working"}}) {
    if (given)
      return UsageError{"options --filter and " + std::string(option) + " exclude each other"};
  }
  if (options.crlf) return UsageError{"option --crlf: --filter writes samples, not a report"};
  if (!options.output) return UsageError{"option --filter needs --output, the file to write"};
  return std::nullopt;
}

std::optional<UsageError> TapsNeedAnOutput(const Options& options) {
  if (!options.taps) return std::nullopt;
  if (options.filter) return std::nullopt;
  if (options.format == ExportFormat::Korvena) {
    return UsageError{"option --taps: --format korvena records a design, not taps given"};
  }
  if (options.format && IsLabReport(*options.format)) {
    return UsageError{"option --taps: the lab report works out a design, not taps given"};
  }
  if (!options.format && !options.summary && !options.response) {
    return UsageError{"option --taps needs --summary, --response, --format or --filter"};
  }
  return std::nullopt;
}

std::optional<UsageError> DesignStatesTheRequest(const Options& options) {
  if (!options.design) return std::nullopt;
  for (const OptionRow& row : kOptions) {
    if (row.role != Role::Output && Given(options, row.target)) {
      return UsageError{"option " + std::string(row.name) +
                        " cannot be given with --design, whose file states it"};
    }
  }
  return std::nullopt;
}

std::optional<UsageError> RequestComplete(const Options& options) {
  if (options.design) return std::nullopt;
  // Taps given filter a signal without a request; its fields given, --fs
  // among them, are used.
  if (options.taps && options.filter) return std::nullopt;
  for (const OptionRow& row : kOptions) {
    if (row.role == Role::Request && !Given(options, row.target)) {
      return UsageError{"option " + std::string(row.name) + " is missing"};
    }
  }
  if (!options.kind || !IsBandKind(*options.kind)) return std::nullopt;
  for (const OptionRow& row : kOptions) {
    if (row.role == Role::BandEdge && !Given(options, row.target)) {
      return UsageError{"option " + std::string(row.name) + " is missing (band kinds need it)"};
    }
  }
  return std::nullopt;
}

// Two options that cannot be given together, and why, after "option NAME";
// without a reason the two "exclude each other".
struct Clash {
  std::string_view option;
  std::string_view other;
  std::string_view reason = {};
};
using Rule = std::optional<UsageError> (*)(const Options&);
using Check = std::variant<Clash, Rule>;

// The checks of the options given together, in the order they are made:
// the first that fails is the one reported.
constexpr Check kChecks[] = {
    Clash{"--response", "--summary"},
    Clash{"--working", "--response"},
    Clash{"--working", "--summary"},
    Clash{"--working", "--format"},
    Clash{"--working", "--taps", "works out a design, not taps given"},
    Clash{"--keep-even", "--meet"},
    Clash{"--keep-even", "--window", "is for the table's window (--window auto)"},
    Rule{ShapeNeedsKaiser},
    Rule{AttenuationInRange},
    Rule{FloatNeedsC},
    Rule{SeparatorForReports},
    Rule{PdfIsBinary},
    Clash{"--response", "--format"},
    Rule{SummaryNeedsIntegers},
    Rule{BitsNeedAWord},
    Rule{ScaleNeedsIntegers},
    Rule{SampleBitsNeedACore},
    Rule{NameNeedsANamedFormat},
    Rule{FilterWritesAFile},
    Rule{TapsAreNotDesigned},
    Rule{TapsNeedAnOutput},
    Rule{DesignStatesTheRequest},
    Rule{RequestComplete},
};
static_assert(std::ranges::all_of(kChecks, [](const Check& check) {
  const Clash* clash = std::get_if<Clash>(&check);
  return clash == nullptr ||
         (RowNamed(clash->option) != nullptr && RowNamed(clash->other) != nullptr);
}));

std::optional<UsageError> CheckTogether(const Options& options) {
  for (const Check& check : kChecks) {
    const Clash* clash = std::get_if<Clash>(&check);
    if (clash == nullptr) {
      if (auto problem = std::get<Rule>(check)(options)) return problem;
      continue;
    }
    if (!Given(options, RowNamed(clash->option)->target) ||
        !Given(options, RowNamed(clash->other)->target)) {
      continue;
    }
    if (clash->reason.empty()) {
      return UsageError{"options " + std::string(clash->option) + " and " +
                        std::string(clash->other) + " exclude each other"};
    }
    return UsageError{"option " + std::string(clash->option) + " " + std::string(clash->reason)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<UsageError> ParseOptions(std::span<const std::string_view> args, Options& options,
                                       std::string_view systemSeparator) {
  if (auto problem = ReadArguments(args, options, systemSeparator)) return problem;
  // The help is printed whatever goes with it.
  if (options.help) return std::nullopt;
  if (auto problem = CheckTogether(options)) return problem;
  // The float header is --format c with --float; the checks take the two as one.
  if (options.floats) options.format = ExportFormat::CFloat;
  return std::nullopt;
}

}  // namespace korvena::cli
