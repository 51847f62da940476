#pragma once

#include <string>
#include <string_view>

namespace korvena::detail {

// Appends value in the report's number format (see FormatCoefficient).
void AppendCoefficient(std::string& out, double value, std::string_view decimalSeparator);

}  // namespace korvena::detail
