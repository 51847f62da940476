// The plain-text report of one design.
#include <charconv>

#include "coefficient_generator.h"
#include "korvena/engine.h"
#include "number_format.h"

namespace korvena {
namespace {

class VectorSink final : public ReportSink {
 public:
  explicit VectorSink(std::vector<std::string>& lines) : lines_(lines) {}
  void Line(std::string_view text) override { lines_.emplace_back(text); }

 private:
  std::vector<std::string>& lines_;
};

std::string Labelled(std::string_view label, std::int32_t value, std::string_view unit) {
  std::string line(label);
  line += std::to_string(value);
  line += unit;
  return line;
}

void WriteHead(const DesignRequest& request, const DesignPlan& plan, ReportSink& sink) {
  const bool band = request.Kind == FilterKind::BandPass || request.Kind == FilterKind::BandStop;
  sink.Line("Specifikacije");
  sink.Line("=============");
  sink.Line(std::string("  Tip filtera: ") += FilterLabel(request.Kind));
  sink.Line(Labelled("  Granično f1: ", request.F1, " Hz"));
  if (band) sink.Line(Labelled("  Granično f2: ", request.F2, " Hz"));
  sink.Line(Labelled("  Tranzicija : ", request.Df, " Hz"));
  sink.Line(Labelled("  F uzoraka  : ", request.Fs, " Hz"));
  sink.Line(Labelled("  Slabljenje : ", request.Attenuation, " dB"));
  sink.Line("");
  sink.Line("Rješenje");
  sink.Line("========");
  sink.Line(std::string("  Prozorska funckija: ") +=
            kWindows[static_cast<std::size_t>(plan.window)].label);
  sink.Line(Labelled("  Broj koeficijenata: ", *plan.count, ""));
  sink.Line("  Koeficijenti:");
  sink.Line("");
}

}  // namespace

bool WriteReport(const DesignRequest& request, std::string_view decimalSeparator,
                 ReportSink& sink) {
  const DesignPlan plan = PlanDesign(request);
  if (!plan.count) return false;
  WriteHead(request, plan, sink);

  const std::int32_t n = *plan.count;
  const std::int32_t middle = (n - 1) / 2;
  const detail::CoefficientGenerator coefficient(request.Kind, plan.window, n, plan.fc1, plan.fc2);
  std::string line;
  line.reserve(64 + decimalSeparator.size());
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t d = middle - std::min(k, n - 1 - k);
    char index[16];
    const char* indexEnd = std::to_chars(index, index + sizeof index, k).ptr;
    line.assign("  h[");
    line.append(index, static_cast<std::size_t>(indexEnd - index));
    // One- and two-digit indices line up their equals signs.
    line.append(k <= 9 ? "]  = " : "] = ");
    detail::AppendCoefficient(line, coefficient(d), decimalSeparator);
    sink.Line(line);
  }
  return true;
}

bool DesignFilter(const DesignRequest& request, std::vector<std::string>& lines,
                  std::string_view decimalSeparator) {
  lines.clear();
  VectorSink sink(lines);
  return WriteReport(request, decimalSeparator, sink);
}

}  // namespace korvena
