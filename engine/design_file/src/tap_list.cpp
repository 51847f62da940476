// Coefficients from other tools: a value a line, CSV, or a design file.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "korvena/design_file.h"

namespace korvena {
namespace {

// text without the spaces and tabs around it.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

enum class Parsed : std::uint8_t { Number, NotNumber, NotFinite };

// A decimal number, the whole of text (a leading "+" allowed).
Parsed ParseNumber(std::string_view text, double& value) {
  text = Trimmed(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return Parsed::NotNumber;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return Parsed::NotNumber;
  if (error == std::errc::result_out_of_range) return Parsed::NotFinite;
  if (error != std::errc{}) return Parsed::NotNumber;
  return std::isfinite(value) ? Parsed::Number : Parsed::NotFinite;
}

// The line as a message quotes it: at most 40 bytes.
std::string Quote(std::string_view line) {
  constexpr std::size_t kShown = 40;
  std::string quoted(1, '"');
  quoted.append(line.substr(0, kShown)).append(line.size() > kShown ? "…\"" : "\"");
  return quoted;
}

// True for a header line: some letter in it, as "index,value" or "h".
bool IsHeader(std::string_view line) {
  for (const char c : line) {
    if ((c >= 'a' && c <= 'z' && c != 'e') || (c >= 'A' && c <= 'Z' && c != 'E')) return true;
  }
  return false;
}

}  // namespace

TapListRead ReadTapList(std::string_view text) {
  // A byte-order mark some tools write before UTF-8 text.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start != std::string_view::npos && text[start] == '{') {
    DesignFileRead read = ReadDesignFile(text);
    if (!read.file) return {{}, std::move(read.error)};
    return {std::move(read.file->taps), {}};
  }
  TapListRead read;
  std::size_t lineNumber = 0;
  bool first = true;  // no value nor header yet
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    ++lineNumber;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = Trimmed(line);
    if (line.empty()) continue;
    const bool wasFirst = std::exchange(first, false);
    // The value of an "index,value" line is after its comma.
    std::string_view value = line;
    if (const auto comma = line.find(','); comma != std::string_view::npos) {
      double index = 0;
      value = line.substr(comma + 1);
      if (ParseNumber(line.substr(0, comma), index) != Parsed::Number ||
          value.find(',') != std::string_view::npos) {
        if (wasFirst && IsHeader(line)) continue;
        return {{},
                "Red " + std::to_string(lineNumber) +
                    " datoteke koeficijenata nije broj ni par indeks,vrijednost: " + Quote(line) +
                    "."};
      }
    }
    double number = 0;
    const Parsed parsed = ParseNumber(value, number);
    if (parsed == Parsed::NotNumber) {
      if (wasFirst && IsHeader(line)) continue;
      return {{},
              "Red " + std::to_string(lineNumber) +
                  " datoteke koeficijenata nije broj: " + Quote(line) + "."};
    }
    if (parsed == Parsed::NotFinite) {
      return {{},
              "Red " + std::to_string(lineNumber) +
                  " datoteke koeficijenata nije konačan broj: " + Quote(line) + "."};
    }
    if (read.taps.size() == static_cast<std::size_t>(kMaxDesignFileCount)) {
      return {{},
              "Datoteka koeficijenata ima više od " + std::to_string(kMaxDesignFileCount) +
                  " vrijednosti."};
    }
    read.taps.push_back(number);
  }
  if (read.taps.empty()) return {{}, "Datoteka koeficijenata je prazna: nema nijednu vrijednost."};
  return read;
}

}  // namespace korvena
