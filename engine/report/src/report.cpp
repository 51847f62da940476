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

// "  h[" k "]" pad " = " at out, the start of coefficient line k; returns
// the end. One- and two-digit indices line up their equals signs.
char* WriteLineStart(char* out, std::int32_t k) {
  std::memcpy(out, "  h[", 4);
  char* p = std::to_chars(out + 4, out + 16, k).ptr;
  if (k <= 9) {
    std::memcpy(p, "]  = ", 5);
    return p + 5;
  }
  std::memcpy(p, "] = ", 4);
  return p + 4;
}

// Room for a coefficient line: its start and the longest value.
std::size_t LineCapacity(std::string_view decimalSeparator) {
  return 32 + kMaxFixedChars + decimalSeparator.size();
}

std::string Labelled(std::string_view label, std::int32_t value, std::string_view unit) {
  std::string line(label);
  line += std::to_string(value);
  line += unit;
  return line;
}

}  // namespace

std::vector<std::string> RequestEcho(const DesignRequest& request) {
  std::vector<std::string> echo;
  echo.push_back(std::string("  Tip filtera: ") += FilterLabel(request.Kind));
  echo.push_back(Labelled("  Granično f1: ", request.F1, " Hz"));
  if (IsBandKind(request.Kind)) echo.push_back(Labelled("  Granično f2: ", request.F2, " Hz"));
  echo.push_back(Labelled("  Tranzicija : ", request.Df, " Hz"));
  echo.push_back(Labelled("  F uzoraka  : ", request.Fs, " Hz"));
  echo.push_back(Labelled("  Slabljenje : ", request.Attenuation, " dB"));
  return echo;
}

std::vector<std::string> PlanEcho(const DesignPlan& plan) {
  return {std::string("  Prozorska funckija: ") += WindowLabel(plan.window),
          Labelled("  Broj koeficijenata: ", plan.count, "")};
}

std::vector<std::string> ReportHead(const DesignRequest& request, const DesignPlan& plan) {
  std::vector<std::string> head{"Specifikacije", "============="};
  for (std::string& line : RequestEcho(request)) head.push_back(std::move(line));
  head.insert(head.end(), {"", "Rješenje", "========"});
  for (std::string& line : PlanEcho(plan)) head.push_back(std::move(line));
  head.insert(head.end(), {"  Koeficijenti:", ""});
  return head;
}

namespace {

// Coefficient lines first..last-1 (0 <= first <= last <= N) of an N-tap
// design into sink; false when the sink stopped them. Within one call the
// second half of the list reprints the text the first half printed for the
// same distance, for lists short enough to keep those texts.
bool WriteCoefficientLines(const CoefficientGenerator& coefficient, std::int32_t n,
                           std::int32_t first, std::int32_t last, std::string_view decimalSeparator,
                           ReportSink& sink) {
  const std::int32_t middle = (n - 1) / 2;
  std::vector<ValueText> printed;
  // Only a range that reaches past the middle meets a distance twice.
  const bool mirror = middle < kMaxMirroredDistances && first <= middle && last - 1 > middle;
  if (mirror) printed.resize(static_cast<std::size_t>(middle) + 1);
  std::string line(LineCapacity(decimalSeparator), '\0');
  char* const start = line.data();
  for (std::int32_t k = first; k < last; ++k) {
    const std::int32_t d = CoefficientGenerator::Distance(k, n);
    char* p = WriteLineStart(start, k);
    ValueText* const kept = mirror ? &printed[static_cast<std::size_t>(d)] : nullptr;
    if (kept != nullptr && kept->size != ValueText::kTooLong) {
      // The whole entry: a copy of fixed size is a few moves, where one of the
      // text's own size starts a string move that costs more than printing
      // the value afresh. The line has room for it.
      std::memcpy(p, kept->text, sizeof kept->text);
      p += kept->size;
    } else {
      char* const value = p;
      p = WriteFixed(p, coefficient(d), 6, decimalSeparator, Sign::Always);
      const auto size = static_cast<std::size_t>(p - value);
      if (kept != nullptr && size <= sizeof kept->text) {
        kept->size = static_cast<std::uint8_t>(size);
        std::memcpy(kept->text, value, sizeof kept->text);
      }
    }
    if (!sink.Line({start, static_cast<std::size_t>(p - start)})) return false;
  }
  return true;
}

}  // namespace

bool WriteReport(const DesignRequest& request, const DesignPlan& plan,
                 std::string_view decimalSeparator, ReportSink& sink) {
  for (const std::string& line : ReportHead(request, plan)) {
    if (!sink.Line(line)) return false;
  }
  // A plan of no coefficients (or fewer) lists none.
  const std::int32_t n = std::max(plan.count, 0);
  return WriteCoefficientLines(CoefficientGenerator(request.Kind, plan), n, 0, n, decimalSeparator,
                               sink);
}

ReportLines::ReportLines(const DesignRequest& request, const DesignPlan& plan,
                         std::string_view decimalSeparator)
    : head_(ReportHead(request, plan)),
      count_(std::max(plan.count, 0)),
      separator_(decimalSeparator),
      coefficient_(request.Kind, plan) {}

std::string ReportLines::Line(std::int64_t index) const {
  if (index < 0 || index >= Count()) return {};
  if (index < HeadCount()) return head_[static_cast<std::size_t>(index)];
  const auto k = static_cast<std::int32_t>(index - HeadCount());
  std::string line(LineCapacity(separator_), '\0');
  char* p = WriteLineStart(line.data(), k);
  p = WriteFixed(p, coefficient_.At(k), 6, separator_, Sign::Always);
  line.resize(static_cast<std::size_t>(p - line.data()));
  return line;
}

bool ReportLines::Write(std::int64_t first, std::int64_t last, ReportSink& sink) const {
  first = std::max<std::int64_t>(first, 0);
  last = std::min(last, Count());
  for (; first < last && first < HeadCount(); ++first) {
    if (!sink.Line(head_[static_cast<std::size_t>(first)])) return false;
  }
  if (first >= last) return true;
  return WriteCoefficientLines(coefficient_, count_, static_cast<std::int32_t>(first - HeadCount()),
                               static_cast<std::int32_t>(last - HeadCount()), separator_, sink);
}

bool DesignFilter(const DesignRequest& request, std::vector<std::string>& lines,
                  std::string_view decimalSeparator, EvenCount even) {
  lines.clear();
  const auto plan = PlanDesign(request, even);
  if (!plan) return false;
  LineCollector sink;
  const bool written = WriteReport(request, *plan, decimalSeparator, sink);
  lines = std::move(sink.lines);
  return written;
}

}  // namespace korvena
