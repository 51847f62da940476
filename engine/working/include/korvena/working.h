// The working of a design: how the window method got from the request to
// the coefficients, with the request's own numbers, as a student hands it
// in. WorkOut gathers it as values from the request, the options and the
// plan; WorkingLines words it in Bosnian, with the report's decimal
// separator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvena/design.h"
#include "korvena/design_options.h"
#include "korvena/shortest_design.h"
#include "korvena/summary.h"

namespace korvena {

// How the window was chosen.
enum class WindowChoice : std::uint8_t {
  Table,     // the table's row for the attenuation
  Named,     // named by the options (--window)
  Formula,   // the adjustable Kaiser window, its shape from Kaiser's formula
  Given,     // the adjustable Kaiser window with the shape given (--beta)
  Searched,  // the shortest design that attains the request
};

struct WorkedWindow {
  WindowChoice choice = WindowChoice::Table;
  WindowKind window = WindowKind::Rectangular;
  // The table's row of the window: chosen above lowerDb up to upperDb (for
  // the rectangular window at or below upperDb, and every attenuation above
  // the table's last bound).
  std::int32_t lowerDb = 0;
  std::int32_t upperDb = 0;
  bool beyondTable = false;  // the attenuation lies above the table's last bound
  double factor = 0;         // D, for the table's windows
  double beta = 0;           // the shape used: the table Kaiser's, or the adjustable one's
  // Kaiser's formula for the attenuation, beside a shape given or tuned.
  double formulaBeta = 0;
};

// How N came out.
struct WorkedCount {
  // The formula's value before rounding: D·Fs/Df + 1 for the table's
  // windows, and (A − 7.95)·Fs/(2.285·2π·Df) for the adjustable Kaiser
  // window, which N − 1 must reach.
  double unrounded = 0;
  std::int32_t formula = 0;  // N the formula gives
  std::int32_t count = 0;    // N of the design
  bool raised = false;       // an even N raised to the next odd one
  bool keptEven = false;     // an even N kept (--keep-even)
};

// One coefficient worked out: its two factors and their product.
struct WorkedTap {
  std::int32_t index = 0;     // k
  std::int32_t distance = 0;  // d, from the centre
  double ideal = 0;           // hd(d)
  double window = 0;          // w(d)
  double value = 0;           // hd(d)·w(d), as the report lists it
};

// How the shortest design was found: the windows the search tried, and
// what the chosen window attains with two coefficients fewer.
struct WorkedSearch {
  std::vector<MeetTrial> trail;
  // The chosen window and shape at N − 2, measured as the search measured
  // (in the integers, when the design must attain the request in them);
  // empty for N = 1.
  std::optional<DesignSummary> shorter;
};

struct Working {
  DesignRequest request;
  DesignPlan plan;
  WorkedWindow window;
  WorkedCount count;
  WorkedTap first;   // h[0]
  WorkedTap centre;  // h[(N − 1)/2], at distance 0
  // What the design attains, when it was measured (the figures of the
  // printed coefficients, and of the integers where they were asked for).
  std::optional<DesignSummary> check;
  std::optional<WorkedSearch> search;  // of the shortest design, when known
};

// The working of request designed by plan, made as options ask. The plan is
// the one PlanFor or the shortest-design search gave for them.
Working WorkOut(const DesignRequest& request, const DesignOptions& options, const DesignPlan& plan,
                std::optional<DesignSummary> check = std::nullopt,
                std::optional<WorkedSearch> search = std::nullopt);

// The working in Bosnian, a line each, numbers with decimalSeparator: the
// title and its underline (kWorkingTitleLines), then seven steps, each a
// numbered heading and its lines indented: the request and its normalised
// edges, the window, N, the cut-offs, the ideal impulse response and the
// window's formula, h[0] and the centre worked out, and the check.
std::vector<std::string> WorkingLines(const Working& working, std::string_view decimalSeparator);
inline constexpr std::size_t kWorkingTitleLines = 2;

// The same lines with their subscripts (f_c1, h_d, I_0) and exponents marked
// for typesetting: each between kMarkSubscript or kMarkExponent and
// kMarkEnd, characters of Unicode's private use area that no other text of
// the working holds. WorkingLines is PlainWorkingLine of each.
std::vector<std::string> WorkingMarkedLines(const Working& working,
                                            std::string_view decimalSeparator);
inline constexpr std::string_view kMarkSubscript = "\uE000";
inline constexpr std::string_view kMarkExponent = "\uE001";
inline constexpr std::string_view kMarkEnd = "\uE002";

// A marked line as plain text: a subscript as it is (fc1), an exponent
// after a caret (^0.4).
std::string PlainWorkingLine(std::string_view marked);

// A marked line as HTML: escaped, subscripts in <sub>, exponents in <sup>.
std::string WorkingLineHtml(std::string_view marked);

// value with `digits` significant digits (at least one decimal, at most
// kMaxDecimals), the decimalSeparator between its integer and fraction.
std::string FormatSignificant(double value, int digits, std::string_view decimalSeparator);

}  // namespace korvena
