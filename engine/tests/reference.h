// What the tests compare the engine with, built from its streaming report
// writer and its coefficient generator: a whole report in memory and the
// coefficient at a distance from the centre. Shared by the engine's tests
// and the command line's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "korvena/design.h"
#include "korvena/report.h"
#include "line_collector.h"

namespace korvena {

// Plans request and writes its report into lines, which are cleared first.
// Returns false, leaving lines empty, when N does not fit (see PlanDesign).
// Every line is kept, some 40 bytes a coefficient: for short designs.
inline bool DesignFilter(const DesignRequest& request, std::vector<std::string>& lines,
                         std::string_view decimalSeparator,
                         EvenCount even = EvenCount::RaiseToOdd) {
  lines.clear();
  const auto plan = PlanDesign(request, even);
  if (!plan) return false;
  LineCollector sink;
  const bool written = WriteReport(request, *plan, decimalSeparator, sink);
  lines = std::move(sink.lines);
  return written;
}

// The coefficient at distance d (0 <= d <= (N-1)/2) from the centre of an
// N-tap filter, with cut-offs fc1 and fc2 in cycles per sample (fc2 for the
// band kinds only).
inline double Coefficient(std::int32_t d, FilterKind kind, WindowKind window, std::int32_t n,
                          double fc1, double fc2) {
  return CoefficientGenerator(kind, window, n, fc1, fc2)(d);
}

// A request in a line, for the messages of failed expectations.
inline std::string Describe(const DesignRequest& r) {
  return "kind " + std::to_string(int(r.Kind)) + ", Fs " + std::to_string(r.Fs) + ", F1 " +
         std::to_string(r.F1) + ", F2 " + std::to_string(r.F2) + ", Df " + std::to_string(r.Df) +
         ", " + std::to_string(r.Attenuation) + " dB";
}

}  // namespace korvena
