// Coefficients from other tools: a value a line, CSV, or a design file.
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "korvena/design_file.h"

namespace korvena {
namespace {

// The largest magnitude of a tap: the response's sums of a few million of
// them stay far from overflow.
constexpr double kLargestTap = 1e300;

// text without the spaces and tabs around it.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

enum class Parsed : std::uint8_t { Number, NotNumber, NotFinite, TooLarge, TooSmall };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True when the decimal number text, out of a double's range, is large rather
// than small: its leading digit's power of ten plus its exponent is not
// negative.
bool AboveOne(std::string_view text) {
  const std::size_t e = std::min(text.find_first_of("eE"), text.size());
  const std::string_view mantissa = text.substr(0, e);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t lead = mantissa.find_first_of("123456789");
  if (lead == std::string_view::npos) return false;
  std::int64_t power = lead < point ? static_cast<std::int64_t>(point - lead - 1)
                                    : -static_cast<std::int64_t>(lead - point);
  std::int64_t exponent = 0;
  std::string_view digits = e < text.size() ? text.substr(e + 1) : std::string_view{};
  const bool negative = digits.starts_with('-');
  if (negative || digits.starts_with('+')) digits.remove_prefix(1);
  for (const char c : digits) {
    exponent = std::min<std::int64_t>(exponent * 10 + (c - '0'), std::int64_t{1} << 40);
  }
  power += negative ? -exponent : exponent;
  return power >= 0;
}

// A decimal number with a point, the whole of text (a leading "+" allowed), and
// within the range a tap may have: at most kLargestTap in magnitude, and zero
// or at least the smallest normal double.
Parsed ParseNumber(std::string_view text, double& value) {
  text = Trimmed(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return Parsed::NotNumber;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return Parsed::NotNumber;
  if (error == std::errc::result_out_of_range) {
    return AboveOne(text) ? Parsed::TooLarge : Parsed::TooSmall;
  }
  if (error != std::errc{}) return Parsed::NotNumber;
  if (!std::isfinite(value)) return Parsed::NotFinite;
  if (std::fabs(value) > kLargestTap) return Parsed::TooLarge;
  if (std::fabs(value) < DBL_MIN) {
    // A zero written with a non-zero digit underflowed.
    const std::string_view mantissa = text.substr(0, text.find_first_of("eE"));
    if (value != 0 || mantissa.find_first_of("123456789") != std::string_view::npos) {
      return Parsed::TooSmall;
    }
  }
  return Parsed::Number;
}

// The forms of a list, as a set: one value a line with a decimal point, one
// value a line with a decimal comma, "index,value" lines.
enum Form : std::uint8_t { kPoint = 1, kComma = 2, kPair = 4 };

// One line read in each form it fits.
struct LineReading {
  std::uint8_t fits = 0;  // the forms whose shape the line has
  Parsed point = Parsed::NotNumber;
  double pointValue = 0;
  Parsed comma = Parsed::NotNumber;
  double commaValue = 0;
  Parsed pair = Parsed::NotNumber;
  double pairValue = 0;
  std::optional<std::uint64_t> index;  // a pair's first number, when a whole number
};

// The whole number of digits text is, when it is one.
std::optional<std::uint64_t> WholeNumber(std::string_view text) {
  text = Trimmed(text);
  if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), IsDigit)) {
    return std::nullopt;
  }
  std::uint64_t number = 0;
  for (const char c : text) number = number * 10 + static_cast<std::uint64_t>(c - '0');
  return number;
}

// line in every form; position is the number of values before it.
LineReading ReadLine(std::string_view line, std::size_t position) {
  LineReading reading;
  const std::size_t comma = line.find(',');
  if (comma == std::string_view::npos) {
    reading.point = ParseNumber(line, reading.pointValue);
    // Without a comma or a point a number reads the same in both one-value
    // forms.
    if (reading.point != Parsed::NotNumber) {
      reading.fits |= line.find('.') == std::string_view::npos ? kPoint | kComma : kPoint;
    }
    reading.comma = reading.point;
    reading.commaValue = reading.pointValue;
    return reading;
  }
  if (line.find(',', comma + 1) != std::string_view::npos) return reading;
  // A decimal comma: between digits, and no point besides.
  if (comma > 0 && comma + 1 < line.size() && IsDigit(line[comma - 1]) &&
      IsDigit(line[comma + 1]) && line.find('.') == std::string_view::npos) {
    std::string pointed(line);
    pointed[comma] = '.';
    reading.comma = ParseNumber(pointed, reading.commaValue);
    if (reading.comma != Parsed::NotNumber) reading.fits |= kComma;
  }
  reading.index = WholeNumber(line.substr(0, comma));
  if (reading.index) {
    reading.pair = ParseNumber(line.substr(comma + 1), reading.pairValue);
    if (reading.pair != Parsed::NotNumber && *reading.index == position) reading.fits |= kPair;
  }
  return reading;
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

// The forms of possible as a message names them.
std::string FormName(std::uint8_t possible) {
  std::string name;
  const auto add = [&](std::uint8_t form, std::string_view text) {
    if ((possible & form) == 0) return;
    if (!name.empty()) name += " ili ";
    name += text;
  };
  add(kPoint, "brojevi s decimalnom tačkom");
  add(kComma, "brojevi s decimalnim zarezom");
  add(kPair, "parovi indeks,vrijednost");
  return name;
}

// The message refusing a value parsed as parsed, or empty when it is a tap.
std::string ValueRefusal(Parsed parsed, std::string_view prefix, std::string_view line) {
  switch (parsed) {
    case Parsed::Number: return {};
    case Parsed::NotNumber: return std::string(prefix) + "nije broj: " + Quote(line) + ".";
    case Parsed::NotFinite: return std::string(prefix) + "nije konačan broj: " + Quote(line) + ".";
    case Parsed::TooLarge:
      return std::string(prefix) +
             "ima vrijednost veću od 1e300 po apsolutnoj vrijednosti: " + Quote(line) + ".";
    case Parsed::TooSmall:
      return std::string(prefix) +
             "ima vrijednost različitu od nule, a po apsolutnoj vrijednosti manju od "
             "najmanjeg normalnog broja 2.2250738585072014e-308: " +
             Quote(line) + ".";
  }
  return {};
}

// Why a line that reads in none of the forms still possible is refused:
// prefix names the line, position is the index its value would take.
std::string UnfitRefusal(const LineReading& reading, std::uint8_t possible, std::size_t position,
                         std::string_view line, const std::string& prefix) {
  if (reading.fits != 0 && position == 0) {
    return prefix + "nije par indeks,vrijednost, kako zaglavlje najavljuje: " + Quote(line) + ".";
  }
  if (reading.fits != 0) {
    return prefix + "nije zapisan kao prethodni redovi (" + FormName(possible) +
           "): " + Quote(line) + ".";
  }
  if (reading.index && reading.pair != Parsed::NotNumber && *reading.index != position) {
    return prefix + "ima indeks " + std::to_string(*reading.index) + ", a treba " +
           std::to_string(position) + ": " + Quote(line) + ".";
  }
  if (line.find(',') != std::string_view::npos) {
    return prefix + "nije broj ni par indeks,vrijednost: " + Quote(line) + ".";
  }
  return ValueRefusal(reading.point, prefix, line);
}

// The values of the one form a whole list is in, or why it is refused:
// empty, or every line read as a pair and as a decimal comma alike (the
// first of them firstText, on line firstLine).
TapListRead Finished(std::vector<double> values, std::vector<double> pairs, std::uint8_t possible,
                     std::size_t firstLine, std::string_view firstText) {
  if (values.empty() && pairs.empty()) {
    return {{}, "Datoteka koeficijenata je prazna: nema nijednu vrijednost."};
  }
  if ((possible & kComma) != 0 && (possible & kPair) != 0) {
    return {{},
            "Red " + std::to_string(firstLine) +
                " datoteke koeficijenata je dvosmislen: " + Quote(firstText) +
                " može biti par indeks,vrijednost ili broj s decimalnim zarezom, i tako i "
                "ostali redovi; napišite decimalnu tačku ili zaglavlje \"index,value\"."};
  }
  return {(possible & kPair) != 0 ? std::move(pairs) : std::move(values), {}};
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
  // The values in the one-value forms and in the pair form, while each is
  // still possible.
  std::vector<double> values;
  std::vector<double> pairs;
  std::uint8_t possible = kPoint | kComma | kPair;
  std::size_t firstLine = 0;  // the first value's line
  std::string_view firstText;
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
    const std::size_t position = std::max(values.size(), pairs.size());
    const LineReading reading = ReadLine(line, position);
    // A message's beginning, made only for a message.
    const auto prefix = [lineNumber] {
      return "Red " + std::to_string(lineNumber) + " datoteke koeficijenata ";
    };
    const std::uint8_t kept = possible & reading.fits;
    if (kept == 0) {
      if (wasFirst && IsHeader(line)) {
        // "index,value" says the pairs follow.
        if (line.find(',') != std::string_view::npos) possible = kPair;
        continue;
      }
      return {{}, UnfitRefusal(reading, possible, position, line, prefix())};
    }
    // A value out of range in a reading still possible refuses the line.
    for (const auto& [form, parsed] :
         {std::pair{kPair, reading.pair}, std::pair{kComma, reading.comma},
          std::pair{kPoint, reading.point}}) {
      if ((kept & form) != 0 && parsed != Parsed::Number) {
        return {{}, ValueRefusal(parsed, prefix(), line)};
      }
    }
    if (position == static_cast<std::size_t>(kMaxDesignFileCount)) {
      return {{},
              "Datoteka koeficijenata ima više od " + std::to_string(kMaxDesignFileCount) +
                  " vrijednosti."};
    }
    if (position == 0) {
      firstLine = lineNumber;
      firstText = line;
    }
    possible = kept;
    if ((possible & (kPoint | kComma)) != 0) {
      values.push_back((possible & kComma) != 0 ? reading.commaValue : reading.pointValue);
    } else {
      values.clear();
    }
    if ((possible & kPair) != 0) {
      pairs.push_back(reading.pairValue);
    } else {
      pairs.clear();
    }
  }
  return Finished(std::move(values), std::move(pairs), possible, firstLine, firstText);
}

}  // namespace korvena
