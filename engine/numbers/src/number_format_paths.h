// The two ways WriteFixed rounds a magnitude, exposed so that tests and the
// fuzzer can hold the fast one to the exact one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvena::detail {

// The magnitude (>= 0, finite) in units of 10^-decimals, rounded by the
// report's rule, from a double product; empty when the value is too large or
// too close to a half for the product to decide.
std::optional<std::uint64_t> RoundToUnitsFast(double magnitude, int decimals);

// The same rounding from the exact 18-digit decimal form: the digit string
// without a point, at least decimals + 1 digits long, the last `decimals`
// being the decimals. Leading zeros are kept.
std::string RoundedDigitsExact(double magnitude, int decimals);

}  // namespace korvena::detail
