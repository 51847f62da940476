// The plain-text report of one design.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "coefficient_generator.h"
#include "korvena/engine.h"
#include "number_format.h"

namespace korvena {
namespace {

// The printed value of one distance, kept for the mirrored half of the list.
struct ValueText {
  static constexpr std::uint8_t kTooLong = 0xff;  // printed again instead
  std::uint8_t size = kTooLong;
  char text[23];
};

// Distances whose printed values are kept: 24 MiB. Longer lists print every
// value afresh.
constexpr std::int32_t kMaxMirroredDistances = 1 << 20;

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
  sink.Line("Specifikacije");
  sink.Line("=============");
  sink.Line(std::string("  Tip filtera: ") += FilterLabel(request.Kind));
  sink.Line(Labelled("  Granično f1: ", request.F1, " Hz"));
  if (IsBandKind(request.Kind)) sink.Line(Labelled("  Granično f2: ", request.F2, " Hz"));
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
  // The second half mirrors the first: a value depends on the distance only,
  // so the second half reprints the text the first half printed for it.
  std::vector<ValueText> printed;
  const bool mirror = middle < kMaxMirroredDistances;
  if (mirror) printed.resize(static_cast<std::size_t>(middle) + 1);
  // "  h[" index "]" pad " = " value, built in place.
  std::string line(32 + detail::kMaxCoefficientChars + decimalSeparator.size(), '\0');
  char* const start = line.data();
  std::memcpy(start, "  h[", 4);
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t d = middle - std::min(k, n - 1 - k);
    char* p = std::to_chars(start + 4, start + 16, k).ptr;
    // One- and two-digit indices line up their equals signs.
    if (k <= 9) {
      std::memcpy(p, "]  = ", 5);
      p += 5;
    } else {
      std::memcpy(p, "] = ", 4);
      p += 4;
    }
    ValueText* const kept = mirror ? &printed[static_cast<std::size_t>(d)] : nullptr;
    if (kept != nullptr && k > middle && kept->size != ValueText::kTooLong) {
      std::memcpy(p, kept->text, kept->size);
      p += kept->size;
    } else {
      char* const value = p;
      p = detail::WriteCoefficient(p, coefficient(d), decimalSeparator);
      const auto size = static_cast<std::size_t>(p - value);
      if (kept != nullptr && size <= sizeof kept->text) {
        kept->size = static_cast<std::uint8_t>(size);
        std::memcpy(kept->text, value, size);
      }
    }
    sink.Line({start, static_cast<std::size_t>(p - start)});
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
