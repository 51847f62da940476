// Feeds arbitrary requests to the engine: the checks, the count and cut-offs
// always, the whole report and its measured response when N is small enough
// to work out quickly.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "korvena/analysis.h"
#include "korvena/engine.h"

namespace {

constexpr std::int32_t kMaxReportedCount = 4096;

class CheckingSink final : public korvena::ReportSink {
 public:
  void Line(std::string_view text) override {
    // Every line is complete text: no line ends, no NUL bytes.
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
      __builtin_trap();
    ++lines;
  }
  std::int64_t lines = 0;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  korvena::DesignRequest request;
  request.Kind = static_cast<korvena::FilterKind>(Take<std::uint8_t>(data, size));
  request.Fs = Take<std::int32_t>(data, size);
  request.F1 = Take<std::int32_t>(data, size);
  request.F2 = Take<std::int32_t>(data, size);
  request.Df = Take<std::int32_t>(data, size);
  request.Attenuation = Take<std::int32_t>(data, size);
  // Up to four bytes of separator; line ends and NULs are the sink's to refuse.
  std::string separator(reinterpret_cast<const char*>(data), size < 4 ? size : 4);
  for (char& c : separator) {
    if (c == '\0' || c == '\r' || c == '\n') c = '.';
  }

  korvena::ValidateInputs(request.Kind, request.F1, request.F2, request.Df, request.Fs);
  const korvena::DesignPlan plan = korvena::PlanDesign(request);
  if (plan.count && *plan.count < 1) __builtin_trap();
  if (!plan.count || *plan.count > kMaxReportedCount) return 0;

  CheckingSink sink;
  if (!korvena::WriteReport(request, separator, sink)) __builtin_trap();
  if (sink.lines != *plan.count + (korvena::IsBandKind(request.Kind) ? 15 : 14)) __builtin_trap();

  // The measured response of the same design: finite figures, whatever the request.
  if (const auto analysis = korvena::AnalyseDesign(request)) {
    if (analysis->count != *plan.count) __builtin_trap();
    for (const double magnitude : analysis->magnitude) {
      if (!std::isfinite(magnitude)) __builtin_trap();
    }
    korvena::SummaryLines(*analysis, separator);
  }
  korvena::FormatCoefficient(
      korvena::Coefficient(request.F1, request.Kind,
                           static_cast<korvena::WindowKind>(request.F2 & 0xff), request.Df,
                           plan.fc1, plan.fc2),
      separator);
  return 0;
}
