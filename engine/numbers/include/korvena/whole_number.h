// Reading a whole number typed into an input field or given on the command
// line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvena {

// An optional "+" or "-" and ASCII decimal digits, nothing else, within
// signed 32 bits. Empty for any other text.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

}  // namespace korvena
