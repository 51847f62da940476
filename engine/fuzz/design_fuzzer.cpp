// Feeds arbitrary requests to the engine: the checks, the plan and the number
// format always, the whole report, its coefficient lines printed by worker
// threads, every export on the road the fronts take (a design file read back
// too), the measured response and the shortest passing design when N is
// small enough to work out quickly.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "coefficient_lines.h"
#include "korvena/analysis.h"
#include "korvena/design_file.h"
#include "korvena/engine.h"
#include "korvena/export.h"
#include "korvena/progress.h"
#include "korvena/road.h"
#include "korvena/shortest_design.h"
#include "number_format_paths.h"
#include "text_sink.h"

namespace {

using korvena::fuzz::TextSink;

constexpr std::int32_t kMaxReportedCount = 4096;
constexpr std::int32_t kMaxExportedCount = 512;
constexpr std::int32_t kMaxCoreCount = 64;
// The longest design the search looks at, for requests of up to
// kMaxExportedCount coefficients: about twice their N.
constexpr std::int32_t kSearchBound = 1023;

class CheckingSink final : public korvena::ReportSink {
 public:
  bool Line(std::string_view text) override {
    // Every line is complete text: no line ends, no NUL bytes.
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
      __builtin_trap();
    if (ascii) {
      for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) __builtin_trap();
      }
    }
    ++lines;
    return true;
  }
  std::int64_t lines = 0;
  bool ascii = false;  // every byte below 0x80
};

template <typename T>
T Take(const std::uint8_t*& data, std::size_t& size) {
  T value{};
  const std::size_t n = size < sizeof value ? size : sizeof value;
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

// The fast rounding, wherever it decides, gives the exact path's digits.
void CheckRounding(double value, int decimals) {
  if (!std::isfinite(value)) return;
  const double magnitude = std::fabs(value);
  decimals = decimals < 0 ? -(decimals + 1) % 10 : decimals % 10;
  const auto fast = korvena::detail::RoundToUnitsFast(magnitude, decimals);
  if (!fast) return;
  const std::string exact = korvena::detail::RoundedDigitsExact(magnitude, decimals);
  const std::size_t first = exact.find_first_not_of('0');
  const std::string digits = first == std::string::npos ? "0" : exact.substr(first);
  if (digits != std::to_string(*fast)) __builtin_trap();
}

// Any value in any word: a word within its limits stores the integer
// nearest to the value, or saturates; the value it stands for is within half
// a step of the value.
void CheckWord(double value, std::int32_t bits, std::int32_t shift) {
  // The shift chosen for any largest tap leaves that tap in the word.
  const korvena::WordFormat chosen = korvena::ChooseWord(bits, korvena::Scaling::Pow2, value);
  if (chosen.shift > 0 && std::fabs(std::ldexp(value, chosen.bits - 1 + chosen.shift)) >
                              std::ldexp(1.0, chosen.bits - 1) - 0.5) {
    __builtin_trap();
  }
  const korvena::WordFormat word{bits, shift};
  const std::int32_t integer = korvena::Quantise(value, word);
  korvena::WordValue(integer, word);
  korvena::PrintedCoefficient(value);
  if (bits < korvena::kMinWordBits || bits > korvena::kMaxWordBits || shift < 0 ||
      shift > korvena::kMaxWordShift || !std::isfinite(value)) {
    return;
  }
  const std::int64_t top = std::int64_t{1} << (bits - 1);
  if (integer < -top || integer > top - 1) __builtin_trap();
  const double scaled = std::ldexp(value, bits - 1 + shift);
  if (scaled > -static_cast<double>(top) && scaled < static_cast<double>(top - 1) &&
      std::fabs(scaled - integer) > 0.5) {
    __builtin_trap();
  }
}

// The report of the plan ends, a line for each coefficient and its head;
// its coefficient lines printed by two workers in batches of a few lines are
// the calling thread's, byte for byte.
void CheckReport(const korvena::DesignRequest& request, const korvena::DesignPlan& plan,
                 const std::string& separator, std::int8_t decimals) {
  CheckingSink sink;
  if (!korvena::WriteReport(request, plan, separator, sink)) __builtin_trap();
  if (sink.lines != plan.count + (korvena::IsBandKind(request.Kind) ? 15 : 14)) __builtin_trap();
  if (plan.count > kMaxExportedCount) return;
  const korvena::CoefficientGenerator generator(request.Kind, plan);
  const korvena::detail::RunLayout workers{2, 2 + static_cast<std::uint8_t>(decimals) % 30};
  TextSink calling, printed;
  korvena::detail::WriteCoefficientLines(generator, plan.count, 0, plan.count, separator, calling,
                                         {});
  korvena::detail::WriteCoefficientLines(generator, plan.count, 0, plan.count, separator, printed,
                                         workers);
  if (calling.all != printed.all) __builtin_trap();
}

// One export of the plan, on the road every front takes, in integers of the
// word given and with the FPGA core's sample words and a name: it ends, plain
// ASCII where it is for FPGA tools; the core alone may refuse, saying why;
// and a design file reads back as the design whenever its request passes.
void CheckExport(const korvena::DesignRequest& request, const korvena::DesignPlan& plan,
                 korvena::ExportFormat format, korvena::IntegerWord integers,
                 const korvena::ExportDetails& details) {
  korvena::DesignOrder order;
  order.request = request;
  order.plan = plan;
  order.options.integers = integers;
  order.output.kind = korvena::OutputKind::Export;
  order.output.format = format;
  order.output.details = details;
  const korvena::RoadResult made = korvena::MakeDesign(order);
  if (!made.Ok()) {
    if (!korvena::IsFirCore(format) || made.refusal != korvena::RoadRefusal::Unwritable ||
        made.message.empty())
      __builtin_trap();
    return;
  }
  CheckingSink exported;
  exported.ascii = korvena::ExportFormatOf(format).ascii;
  if (!korvena::WriteDesign(order, made.design, exported)) __builtin_trap();
  if (format != korvena::ExportFormat::Korvena) return;
  TextSink file;
  korvena::WriteDesign(order, made.design, file);
  const korvena::DesignFileRead read = korvena::ReadDesignFile(file.all);
  // An unknown kind has no name to write, and is refused.
  const bool passes =
      !korvena::FilterName(request.Kind).empty() &&
      korvena::ValidateInputs(request.Kind, request.F1, request.F2, request.Df, request.Fs)
          .empty() &&
      request.Attenuation >= korvena::kMinAttenuationDb &&
      request.Attenuation <= korvena::kMaxKaiserAttenuationDb;
  if (read.file.has_value() != passes) __builtin_trap();
  if (!read.file) return;
  const korvena::CoefficientGenerator coefficient(request.Kind, plan);
  for (std::int32_t k = 0; k < plan.count; ++k) {
    if (read.file->taps[static_cast<std::size_t>(k)] != coefficient.At(k)) __builtin_trap();
  }
}

// The measured response of the plan: finite figures, whatever the request.
void CheckResponse(const korvena::DesignRequest& request, const korvena::DesignPlan& plan,
                   const std::string& separator) {
  const auto analysis = korvena::AnalyseDesign(request, plan);
  if (!analysis) return;
  if (analysis->count != plan.count) __builtin_trap();
  for (const double magnitude : analysis->magnitude) {
    if (!std::isfinite(magnitude)) __builtin_trap();
  }
  korvena::SummaryLines(korvena::Summarise(*analysis), separator);
}

// The shortest passing design of a short request: what it finds is odd,
// within the bound and passes, and what it does not find says why; a search
// stopped before it starts finds nothing.
void CheckSearch(const korvena::DesignRequest& request) {
  const korvena::MeetResult met = korvena::ShortestPassingDesign(request, kSearchBound);
  if (met.outcome == korvena::MeetOutcome::Met) {
    if (!met.analysis || met.plan.count > kSearchBound || met.plan.count % 2 == 0 ||
        met.analysis->count != met.plan.count || met.analysis->FallsShort())
      __builtin_trap();
  } else if (met.analysis || korvena::MeetRefusal(met).empty()) {
    __builtin_trap();
  }
  korvena::Progress stopped;
  stopped.RequestStop();
  const korvena::MeetResult none =
      korvena::ShortestPassingDesign(request, kSearchBound, korvena::ProgressPart(&stopped));
  if (none.outcome != korvena::MeetOutcome::Stopped || none.analysis) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvena::DesignRequest request;
  request.Kind = static_cast<korvena::FilterKind>(Take<std::uint8_t>(data, size));
  request.Fs = Take<std::int32_t>(data, size);
  request.F1 = Take<std::int32_t>(data, size);
  request.F2 = Take<std::int32_t>(data, size);
  request.Df = Take<std::int32_t>(data, size);
  request.Attenuation = Take<std::int32_t>(data, size);
  const auto figure = Take<double>(data, size);
  const auto decimals = Take<std::int8_t>(data, size);
  // Up to four bytes of separator; line ends and NULs are the sink's to refuse.
  std::string separator(reinterpret_cast<const char*>(data), size < 4 ? size : 4);
  for (char& c : separator) {
    if (c == '\0' || c == '\r' || c == '\n') c = '.';
  }

  CheckRounding(figure, decimals);
  korvena::FormatFixed(figure, decimals, separator);
  CheckWord(figure, request.F2, request.Df);

  korvena::ValidateInputs(request.Kind, request.F1, request.F2, request.Df, request.Fs);
  const auto plan = korvena::PlanDesign(request);
  if (plan && plan->count < 1) __builtin_trap();
  if (!plan || plan->count > kMaxReportedCount) return 0;

  CheckReport(request, *plan, separator, decimals);
  if (plan->count <= kMaxExportedCount) {
    // One export a run, chosen by the input: the C headers and Octave measure
    // the design for their comment, and one keeps the fuzzer quick. Its
    // integers in a word of any length the input gives, scaled or not.
    auto format = static_cast<korvena::ExportFormat>(
        static_cast<unsigned>(decimals) %
        (static_cast<unsigned>(korvena::ExportFormat::Korvena) + 1));
    // The FPGA core's bench takes a sum of N for each of about 6N cycles: the
    // longer designs go to COE, which stores the same integers, to keep the
    // fuzzer quick.
    if (korvena::IsFirCore(format) && plan->count > kMaxCoreCount)
      format = korvena::ExportFormat::Coe;
    const korvena::IntegerWord integers{
        korvena::kMinWordBits + static_cast<std::int32_t>(static_cast<std::uint32_t>(request.F2) %
                                                          (korvena::kMaxWordBits - 1)),
        request.F1 % 2 == 0 ? korvena::Scaling::None : korvena::Scaling::Pow2};
    // Sample words of any size, even beyond their limits, and names valid or not.
    korvena::ExportDetails details;
    details.inputBits = request.Df % 40;
    details.outputBits = request.Attenuation % 70;
    details.name = separator;
    CheckExport(request, *plan, format, integers, details);
  }
  CheckResponse(request, *plan, separator);
  if (plan->count <= kMaxExportedCount) CheckSearch(request);
  // Any distance, window and N give a value.
  const korvena::CoefficientGenerator anyWindow(request.Kind,
                                                static_cast<korvena::WindowKind>(request.F2 & 0xff),
                                                request.Df, plan->fc1, plan->fc2);
  korvena::FormatCoefficient(anyWindow(request.F1), separator);
  return 0;
}
