// The plain-text report of one design.
#include "korvena/report.h"

#include <algorithm>
#include <charconv>
#include <cstring>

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
  bool Line(std::string_view text) override {
    lines_.emplace_back(text);
    return true;
  }

 private:
  std::vector<std::string>& lines_;
};

std::string Labelled(std::string_view label, std::int32_t value, std::string_view unit) {
  std::string line(label);
  line += std::to_string(value);
  line += unit;
  return line;
}

}  // namespace

std::vector<std::string> ReportHead(const DesignRequest& request, const DesignPlan& plan) {
  std::vector<std::string> head;
  head.reserve(15);
  head.emplace_back("Specifikacije");
  head.emplace_back("=============");
  head.push_back(std::string("  Tip filtera: ") += FilterLabel(request.Kind));
  head.push_back(Labelled("  Granično f1: ", request.F1, " Hz"));
  if (IsBandKind(request.Kind)) head.push_back(Labelled("  Granično f2: ", request.F2, " Hz"));
  head.push_back(Labelled("  Tranzicija : ", request.Df, " Hz"));
  head.push_back(Labelled("  F uzoraka  : ", request.Fs, " Hz"));
  head.push_back(Labelled("  Slabljenje : ", request.Attenuation, " dB"));
  head.emplace_back();
  head.emplace_back("Rješenje");
  head.emplace_back("========");
  head.push_back(std::string("  Prozorska funckija: ") += WindowLabel(plan.window));
  head.push_back(Labelled("  Broj koeficijenata: ", plan.count, ""));
  head.emplace_back("  Koeficijenti:");
  head.emplace_back();
  return head;
}

bool WriteReport(const DesignRequest& request, const DesignPlan& plan,
                 std::string_view decimalSeparator, ReportSink& sink) {
  for (const std::string& line : ReportHead(request, plan)) {
    if (!sink.Line(line)) return false;
  }

  // A plan of no coefficients (or fewer) lists none.
  const std::int32_t n = std::max(plan.count, 0);
  const std::int32_t middle = (n - 1) / 2;
  const CoefficientGenerator coefficient(request.Kind, plan);
  // The second half mirrors the first: a value depends on the distance only,
  // so the second half reprints the text the first half printed for it.
  std::vector<ValueText> printed;
  const bool mirror = middle < kMaxMirroredDistances;
  if (mirror) printed.resize(static_cast<std::size_t>(middle) + 1);
  // "  h[" index "]" pad " = " value, built in place.
  std::string line(32 + kMaxFixedChars + decimalSeparator.size(), '\0');
  char* const start = line.data();
  std::memcpy(start, "  h[", 4);
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t d = CoefficientGenerator::Distance(k, n);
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
      p = WriteFixed(p, coefficient(d), 6, decimalSeparator, Sign::Always);
      const auto size = static_cast<std::size_t>(p - value);
      if (kept != nullptr && size <= sizeof kept->text) {
        kept->size = static_cast<std::uint8_t>(size);
        std::memcpy(kept->text, value, size);
      }
    }
    if (!sink.Line({start, static_cast<std::size_t>(p - start)})) return false;
  }
  return true;
}

bool DesignFilter(const DesignRequest& request, std::vector<std::string>& lines,
                  std::string_view decimalSeparator, EvenCount even) {
  lines.clear();
  const auto plan = PlanDesign(request, even);
  if (!plan) return false;
  VectorSink sink(lines);
  return WriteReport(request, *plan, decimalSeparator, sink);
}

}  // namespace korvena
