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
};

// The lines of the report before the first coefficient: 14, or 15 for the
// band kinds, which echo F2.
std::vector<std::string> ReportHead(const DesignRequest& request, const DesignPlan& plan);

// Streams the report of request, designed as plan says, into sink with the
// given decimal separator. Returns false when the sink stopped it.
bool WriteReport(const DesignRequest& request, const DesignPlan& plan,
                 std::string_view decimalSeparator, ReportSink& sink);

// Plans request and writes its report into lines, which are cleared first.
// Returns false, leaving lines empty, when N does not fit (see PlanDesign).
bool DesignFilter(const DesignRequest& request, std::vector<std::string>& lines,
                  std::string_view decimalSeparator, EvenCount even = EvenCount::RaiseToOdd);

}  // namespace korvena
