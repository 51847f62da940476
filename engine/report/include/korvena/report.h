// The plain-text report of a design: an echo of the request, the window, the
// number of coefficients and one line per coefficient, streamed line by line
// so that any number of coefficients can be written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "korvena/design.h"
#include "korvena/number_format.h"

namespace korvena {

// Receives report lines in order, without line ends. Returning false stops
// the writer: the rest of the report is not even computed.
class ReportSink {
 public:
  virtual ~ReportSink() = default;
  virtual bool Line(std::string_view text) = 0;
  // Bytes passed on as they are, no line end added or rewritten: a binary
  // file such as the lab report's PDF. A sink of lines refuses them.
  virtual bool Bytes(std::string_view bytes) {
    static_cast<void>(bytes);
    return false;
  }
};

// The report's echo of a request, one line a value: kind, F1, F2 (band kinds
// only), Df, Fs and attenuation ("  Tip filtera: NF filter", ...).
std::vector<std::string> RequestEcho(const DesignRequest& request);

// The report's lines on a design: its window and N ("  Prozorska funckija:
// Hammingova", "  Broj koeficijenata: 53"); the adjustable Kaiser window
// states its shape with three decimals and the given separator ("  Prozorska
// funckija: Kaizer, beta = 5,653").
std::vector<std::string> PlanEcho(const DesignPlan& plan, std::string_view decimalSeparator);

// The lines of the report before the first coefficient: the titles around
// RequestEcho and PlanEcho, 14 lines, or 15 for the band kinds, which echo F2.
std::vector<std::string> ReportHead(const DesignRequest& request, const DesignPlan& plan,
                                    std::string_view decimalSeparator);

// Streams the report of request, designed as plan says, into sink with the
// given decimal separator. Returns false when the sink stopped it. The sink
// is called from the calling thread only; the lines of long reports (a
// quarter of a million coefficients and more) are printed by two worker
// threads on a machine of two cores or more, ended before this returns.
bool WriteReport(const DesignRequest& request, const DesignPlan& plan,
                 std::string_view decimalSeparator, ReportSink& sink);

// The report of one design as a sequence of lines, any of which is computed
// when asked for: the head is kept, coefficient k is worked out from its
// distance to the centre. Holds a few hundred bytes whatever N is.
class ReportLines {
 public:
  ReportLines() = default;  // a report of no lines
  ReportLines(const DesignRequest& request, const DesignPlan& plan,
              std::string_view decimalSeparator);

  // Lines in all: the head's and one per coefficient.
  std::int64_t Count() const { return static_cast<std::int64_t>(head_.size()) + n_; }
  std::int64_t HeadCount() const { return static_cast<std::int64_t>(head_.size()); }

  // Line `index` (0 <= index < Count()), as WriteReport writes it; empty for
  // any other index.
  std::string Line(std::int64_t index) const;

  // Lines first..last-1 (clamped to the report) into sink; false when the
  // sink stopped them. Long runs are printed as WriteReport prints long
  // reports.
  bool Write(std::int64_t first, std::int64_t last, ReportSink& sink) const;

 private:
  std::vector<std::string> head_;
  std::int32_t n_ = 0;  // N, the number of coefficients
  std::string separator_;
  CoefficientGenerator generator_{FilterKind::LowPass, WindowKind::Rectangular, 1, 0, 0};
};

}  // namespace korvena
