// Coefficient lines: one printer, and runs of lines into a sink.
#include "coefficient_lines.h"

#include <charconv>
#include <cstring>
#include <string>

namespace korvena::detail {
namespace {

// "  h[" k "]" pad " = " at out, the start of coefficient line k; returns
// the end. One- and two-digit indices line up their equals signs.
char* WriteLineStart(char* out, std::int32_t k) {
  std::memcpy(out, "  h[", 4);
  char* p = std::to_chars(out + 4, out + 14, k).ptr;
  if (k <= 9) {
    std::memcpy(p, "]  = ", 5);
    return p + 5;
  }
  std::memcpy(p, "] = ", 4);
  return p + 4;
}

// What is printed: lines first..last-1 of an N-tap design.
struct Run {
  const CoefficientGenerator& generator;
  std::int32_t n;
  std::int32_t first;
  std::int32_t last;
  std::string_view separator;
};

bool WriteOnCallingThread(const Run& run, ReportSink& sink) {
  CoefficientPrinter printer(run.generator, run.n, run.separator);
  printer.KeepValuesFor(run.first, run.last);
  std::string text(printer.LineRoom(), '\0');
  char* const start = text.data();
  for (std::int32_t k = run.first; k < run.last; ++k) {
    const char* const end = printer.Print(start, k);
    if (!sink.Line({start, static_cast<std::size_t>(end - start)})) return false;
  }
  return true;
}

}  // namespace

void CoefficientPrinter::KeepValuesFor(std::int32_t first, std::int32_t last) {
  const std::int32_t middle = (n_ - 1) / 2;
  // Only a run that reaches past the middle meets a distance twice.
  if (middle >= kMaxKeptDistances || first > middle || last - 1 <= middle) return;
  kept_.reset(static_cast<KeptValue*>(
      std::calloc(static_cast<std::size_t>(middle) + 1, sizeof(KeptValue))));
}

char* CoefficientPrinter::Print(char* out, std::int32_t k) {
  const std::int32_t d = CoefficientGenerator::Distance(k, n_);
  char* const value = WriteLineStart(out, k);
  // Positions up to the middle meet their distance first and keep its text;
  // those past it copy the text kept. An entry is written before it is ever
  // read: a read of a page never written maps the system's page of zeros,
  // and the write after it costs a second fault.
  const bool firstHalf = k <= (n_ - 1) / 2;
  KeptValue* const kept = kept_ ? &kept_[static_cast<std::size_t>(d)] : nullptr;
  if (kept != nullptr && !firstHalf && kept->size != 0) {
    std::memcpy(value, kept->text, sizeof kept->text);
    return value + kept->size;
  }
  char* const end =
      WriteFixed(value, generator_(d), kCoefficientDecimals, separator_, Sign::Always);
  const auto size = static_cast<std::size_t>(end - value);
  if (kept != nullptr && firstHalf && size <= sizeof kept->text) {
    kept->size = static_cast<std::uint8_t>(size);
    std::memcpy(kept->text, value, sizeof kept->text);
  }
  return end;
}

bool WriteCoefficientLines(const CoefficientGenerator& generator, std::int32_t n,
                           std::int32_t first, std::int32_t last, std::string_view decimalSeparator,
                           ReportSink& sink) {
  if (first >= last) return true;
  return WriteOnCallingThread({generator, n, first, last, decimalSeparator}, sink);
}

}  // namespace korvena::detail
