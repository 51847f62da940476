#include "korvena/whole_number.h"

#include <charconv>

namespace korvena {

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
  // from_chars takes a "-" of its own but no "+", and a sign only once.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  std::int32_t value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace korvena
