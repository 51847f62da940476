// How a design is asked for besides its request, and the plan that gives it
// without a search: what the command line's --keep-even, --window, --beta,
// --bits, --scale and --meet say, what the window's response dialog records,
// and what a design file (.korvena) stores under "options".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "korvena/design.h"
#include "korvena/fixed_point.h"

namespace korvena {

// The design file's format name and version, which it states first.
inline constexpr std::string_view kDesignFileFormat = "korvena-design";
inline constexpr std::int32_t kDesignFileVersion = 1;

struct DesignOptions {
  EvenCount parity = EvenCount::RaiseToOdd;  // "odd" or "keep-even"
  std::optional<WindowKind> window;          // empty: the table's choice ("auto")
  std::optional<double> beta;                // the adjustable Kaiser window's shape, when given
  // The integers the design is stored as, when chosen; the shortest design
  // must then attain the request in them.
  std::optional<IntegerWord> integers;
  bool shortest = false;  // the design is the shortest that attains the request
  friend bool operator==(const DesignOptions&, const DesignOptions&) = default;
};

// "odd" or "keep-even".
std::string_view ParityName(EvenCount parity);

// The plan options give a request without the shortest-design search: the
// table's window and N made odd (or kept even), a window named with the
// table's N made odd, or the adjustable Kaiser window by Kaiser's formulas.
// Empty when N does not fit a 32-bit count.
std::optional<DesignPlan> PlanFor(const DesignRequest& request, const DesignOptions& options);

}  // namespace korvena
