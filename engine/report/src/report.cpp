// The plain-text report of one design.
#include "korvena/report.h"

#include <algorithm>

#include "coefficient_lines.h"

namespace korvena {
namespace {

std::string Labelled(std::string_view label, std::int32_t value, std::string_view unit) {
  std::string line(label);
  line += std::to_string(value);
  line += unit;
  return line;
}

}  // namespace

// Gives five lines, or six for a band kind, the only kind that echoes F2.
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

// Beta is printed, to three decimals, only for the adjustable Kaiser window; the other windows
// show their label alone.
std::vector<std::string> PlanEcho(const DesignPlan& plan, std::string_view decimalSeparator) {
  std::string window = std::string("  Prozorska funckija: ") += WindowLabel(plan.window);
  if (plan.window == WindowKind::AdjustableKaiser) {
    window += ", beta = " + FormatFixed(plan.beta, 3, decimalSeparator);
  }
  return {std::move(window), Labelled("  Broj koeficijenata: ", plan.count, "")};
}

// Joins the fixed headings with both echoes. The length follows the request: 2 + 5 + 3 + 2 + 2 =
// 14 lines, or 15 for a band kind, so coefficient 0 has no fixed line index.
std::vector<std::string> ReportHead(const DesignRequest& request, const DesignPlan& plan,
                                    std::string_view decimalSeparator) {
  std::vector<std::string> head{"Specifikacije", "============="};
  for (std::string& line : RequestEcho(request)) head.push_back(std::move(line));
  head.insert(head.end(), {"", "Rješenje", "========"});
  for (std::string& line : PlanEcho(plan, decimalSeparator)) head.push_back(std::move(line));
  head.insert(head.end(), {"  Koeficijenti:", ""});
  return head;
}

bool WriteReport(const DesignRequest& request, const DesignPlan& plan,
                 std::string_view decimalSeparator, ReportSink& sink) {
  for (const std::string& line : ReportHead(request, plan, decimalSeparator)) {
    if (!sink.Line(line)) return false;
  }
  // A plan of no coefficients (or fewer) lists none.
  const std::int32_t n = std::max(plan.count, 0);
  // The run is the whole list, 0 to n, so n serves as the tap count, the end of the run and the
  // length the layout is chosen by.
  return detail::WriteCoefficientLines(CoefficientGenerator(request.Kind, plan), n, 0, n,
                                       decimalSeparator, sink,
                                       detail::LayoutFor(n, decimalSeparator));
}

ReportLines::ReportLines(const DesignRequest& request, const DesignPlan& plan,
                         std::string_view decimalSeparator)
    : head_(ReportHead(request, plan, decimalSeparator)),
      n_(std::max(plan.count, 0)),
      separator_(decimalSeparator),
      generator_(request.Kind, plan) {}

std::string ReportLines::Line(std::int64_t index) const {
  // An index outside the report gives an empty string, the same text as the blank lines of the
  // head.
  if (index < 0 || index >= Count()) return {};
  if (index < HeadCount()) return head_[static_cast<std::size_t>(index)];
  // The printer is local to the call and is never told to keep values, so each call works out its
  // one coefficient afresh.
  detail::CoefficientPrinter printer(generator_, n_, separator_);
  // Print may write past the end it returns, so the string starts at the full LineRoom() and is
  // cut to the text afterwards.
  std::string text(printer.LineRoom(), '\0');
  const char* const end =
      printer.Print(text.data(), static_cast<std::int32_t>(index - HeadCount()));
  text.resize(static_cast<std::size_t>(end - text.data()));
  return text;
}

bool ReportLines::Write(std::int64_t first, std::int64_t last, ReportSink& sink) const {
  first = std::max<std::int64_t>(first, 0);
  last = std::min(last, Count());
  for (; first < last && first < HeadCount(); ++first) {
    if (!sink.Line(head_[static_cast<std::size_t>(first)])) return false;
  }
  // Without this return, a run that ends inside the head would give a negative coefficient index
  // below.
  if (first >= last) return true;
  const auto from = static_cast<std::int32_t>(first - HeadCount());
  const auto to = static_cast<std::int32_t>(last - HeadCount());
  // The layout follows the length of this run, not n, so a short stretch of a long design stays on
  // the calling thread.
  return detail::WriteCoefficientLines(generator_, n_, from, to, separator_, sink,
                                       detail::LayoutFor(to - from, separator_));
}

}  // namespace korvena
