// Signals as text: one frame a row, channels in columns.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "korvena/summary.h"
#include "signal_parts.h"

namespace korvena::detail {
namespace {

// Turns delimited text into frames of doubles and back, holding only part of the file in memory at
// a time. On reading, the first non-blank row fixes the separator, the channel count and whether
// there is a header, and later rows must match it. Rows are cut from a buffer, parsed into a
// single waiting frame and copied out from there, so the frame parsed while opening is the first
// one handed over. On writing, rows gather in a buffer that goes to the file in large pieces, and
// the last piece goes out only on commit.
constexpr std::size_t kChunkBytes = std::size_t{1} << 16;
// The most of a row a message quotes.
constexpr std::size_t kQuoted = 40;

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The separator a row's columns are split at: "," if it has one, else ";",
// else white space.
char SeparatorOf(std::string_view row) {
  if (row.find(',') != std::string_view::npos) return ',';
  if (row.find(';') != std::string_view::npos) return ';';
  return ' ';
}

// The columns of row, trimmed; white space separates runs of it.
std::vector<std::string_view> Columns(std::string_view row, char separator) {
  std::vector<std::string_view> columns;
  if (separator == ' ') {
    std::size_t at = 0;
    while ((at = row.find_first_not_of(" \t", at)) != std::string_view::npos) {
      // The last column has no blank after it, so the search gives npos and min turns that into
      // the row's end.
      const std::size_t end = std::min(row.find_first_of(" \t", at), row.size());
      columns.push_back(row.substr(at, end - at));
      at = end;
    }
    return columns;
  }
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = row.find(separator, at);
    // Empty columns are kept: "1,,2" gives three and "1,2," ends in an empty one. Number refuses
    // an empty text, so a gap is never read as zero.
    columns.push_back(Trim(row.substr(at, end == std::string_view::npos ? end : end - at)));
    if (end == std::string_view::npos) return columns;
    at = end + 1;
  }
}

// A finite number, the whole of text, written with a decimal point, or
// where the columns are not separated by "," with a decimal comma, as
// Korvena writes them for a decimal comma.
std::optional<double> Number(std::string_view text, char separator) {
  // from_chars takes a leading minus but not a plus.
  if (text.starts_with('+')) text.remove_prefix(1);
  // Declared outside the if because text may view it until the parse is done.
  std::string pointed;
  // With ";" as separator, "1,5" becomes "1.5". "1,234,5" has two commas and stays as it is, so
  // the parse stops at the first one and the text is refused.
  if (separator != ',' && text.find('.') == std::string_view::npos &&
      std::count(text.begin(), text.end(), ',') == 1) {
    pointed.assign(text);
    pointed[pointed.find(',')] = '.';
    text = pointed;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters, as in "1.5x". The finite check is needed because
  // from_chars also accepts "inf" and "nan".
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string Quote(std::string_view text) {
  std::string quoted = "„";
  quoted.append(text.substr(0, kQuoted)).append(text.size() > kQuoted ? "…“" : "“");
  return quoted;
}

class TextReader final : public SignalReader {
 public:
  explicit TextReader(std::unique_ptr<FileInput> file) : file_(std::move(file)) {
    info_.text = true;
  }

  // Reads the header, if there is one, and the first row of numbers.
  bool Start() {
    std::string_view row;
    while (NextRow(row)) {
      if (Trim(row).empty()) continue;
      info_.separator = SeparatorOf(row);
      const std::vector<std::string_view> columns = Columns(row, info_.separator);
      const char separator = info_.separator;
      // One column that is not a number makes the whole row a header. The row is not blank, so
      // there is at least one column to test.
      const bool numbers =
          std::all_of(columns.begin(), columns.end(),
                      [separator](std::string_view c) { return Number(c, separator).has_value(); });
      // Set before Take, which compares the row's column count with it.
      info_.channels = static_cast<std::int32_t>(columns.size());
      if (!numbers) {
        for (const std::string_view column : columns) info_.header.emplace_back(column);
        break;
      }
      return Take(row);
    }
    // NextRow returns false both at the end and on a failure; only error_ tells them apart.
    if (!error_.empty()) return false;
    // After a header, the first row of numbers.
    while (NextRow(row)) {
      // Just one header row is allowed: a second row that is not numbers makes Take fail.
      if (!Trim(row).empty()) return Take(row);
    }
    if (error_.empty()) {
      // content_ marks errors in what the file holds, as against failures to read it.
      content_ = true;
      error_ = "Fajl nema nijednog uzorka: nijedan red brojeva.";
    }
    return false;
  }

  // Fills samples, which needs room for frames times the channel count, with interleaved frames. A
  // count below frames means the end was reached. An error gives -1 even if some frames were
  // already copied, and every later call gives -1 too.
  std::int64_t Read(double* samples, std::int64_t frames) override {
    if (!error_.empty()) return -1;
    std::int64_t done = 0;
    const auto channels = static_cast<std::size_t>(info_.channels);
    while (done < frames) {
      if (!waiting_.empty()) {
        std::copy(waiting_.begin(), waiting_.end(),
                  samples + static_cast<std::size_t>(done) * channels);
        waiting_.clear();
        ++done;
        continue;
      }
      std::string_view row;
      if (!NextRow(row)) break;
      if (Trim(row).empty()) continue;
      // Take only fills waiting_; the next pass of the loop copies it out.
      if (!Take(row)) return -1;
    }
    if (!error_.empty()) return -1;
    return done;
  }

  double Fraction() const override {
    return file_->Size() > 0
               ? static_cast<double>(file_->Position()) / static_cast<double>(file_->Size())
               : 0;
  }
  bool Stopped() const override { return file_->Stopped(); }

 private:
  // The next row of the file, without its line end; false at the end or on a
  // failure (error_).
  bool NextRow(std::string_view& row) {
    for (;;) {
      const std::size_t end = pending_.find('\n', used_);
      if (end != std::string::npos || ended_) {
        // For "1\n2" the last row has no line end and used_ lands one past the buffer, hence >=. A
        // file that ends in a line end gives no extra empty row.
        if (used_ >= pending_.size() && ended_) return false;
        const std::size_t stop = end == std::string::npos ? pending_.size() : end;
        row = std::string_view(pending_).substr(used_, stop - used_);
        if (row.ends_with('\r')) row.remove_suffix(1);
        used_ = stop + 1;
        // Blank rows count too, so messages give the row's place in the file.
        ++line_;
        return true;
      }
      // Drops the rows already handed out and keeps the unfinished one at the front, so a row
      // split between two reads is joined again.
      pending_.erase(0, used_);
      used_ = 0;
      char buffer[kChunkBytes];
      const std::int64_t got = file_->Read(buffer, sizeof buffer);
      if (got < 0) {
        error_ = file_->Stopped() ? std::string("stopped") : file_->Failure();
        return false;
      }
      if (got == 0) ended_ = true;
      pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }

  // The row's numbers, waiting to be read; false with why not.
  bool Take(std::string_view row) {
    const std::vector<std::string_view> columns = Columns(row, info_.separator);
    if (static_cast<std::int32_t>(columns.size()) != info_.channels) {
      content_ = true;
      error_ = "Red " + std::to_string(line_) + " ima " + std::to_string(columns.size()) + " " +
               std::string(BosnianCountNoun(static_cast<double>(columns.size()), "kolonu", "kolone",
                                            "kolona")) +
               ", a prvi red " + std::to_string(info_.channels) + ": " + Quote(Trim(row)) + ".";
      return false;
    }
    // A failure below can leave this partly filled, but error_ is then set and Read returns before
    // using it.
    waiting_.clear();
    for (const std::string_view column : columns) {
      const auto value = Number(column, info_.separator);
      if (!value) {
        content_ = true;
        error_ = "Red " + std::to_string(line_) + ": " + Quote(column) +
                 (info_.separator == ',' ? " nije broj (s decimalnom tačkom): "
                                         : " nije broj (s decimalnom tačkom ili zarezom): ") +
                 Quote(Trim(row)) + ".";
        return false;
      }
      waiting_.push_back(*value);
    }
    return true;
  }

  std::unique_ptr<FileInput> file_;
  std::string pending_;  // read, from used_ on not yet split into rows
  std::size_t used_ = 0;
  bool ended_ = false;
  std::int64_t line_ = 0;        // the last row's number, from 1
  std::vector<double> waiting_;  // a row of numbers read but not yet handed over
};

class TextWriter final : public SignalWriter {
 public:
  TextWriter(std::unique_ptr<FileWriter> file, const SignalLayout& layout)
      : file_(std::move(file)), layout_(layout) {
    // One count a channel, at least one. Nothing in this class raises them, as values are written
    // without limiting their range.
    clipped_.assign(static_cast<std::size_t>(std::max(layout.channels, 1)), 0);
    // A decimal comma would read as a column: the columns take ";".
    if (layout_.separator == ',' && layout_.decimalSeparator == ",") layout_.separator = ';';
    if (!layout_.header.empty()) {
      for (std::size_t i = 0; i < layout_.header.size(); ++i) {
        if (i > 0) buffer_ += layout_.separator;
        buffer_ += layout_.header[i];
      }
      buffer_ += '\n';
    }
  }

  bool Write(const double* samples, std::int64_t frames) override {
    const auto channels = static_cast<std::size_t>(std::max(layout_.channels, 1));
    char number[32];
    for (std::int64_t f = 0; f < frames; ++f) {
      for (std::size_t c = 0; c < channels; ++c) {
        if (c > 0) buffer_ += layout_.separator;
        const double value = samples[static_cast<std::size_t>(f) * channels + c];
        // 17 significant digits bring back the same double when read. The longest text, with sign,
        // point and exponent, is 24 characters, so it fits in number.
        const auto [end, error] =
            std::to_chars(number, number + sizeof number, value, std::chars_format::general, 17);
        const std::string_view text(number, static_cast<std::size_t>(end - number));
        const std::size_t point = text.find('.');
        // Whole values such as "1" have no point to replace.
        if (point == std::string_view::npos || layout_.decimalSeparator == ".") {
          buffer_.append(text);
        } else {
          buffer_.append(text.substr(0, point))
              .append(layout_.decimalSeparator)
              .append(text.substr(point + 1));
        }
      }
      buffer_ += '\n';
      // Checked only after a whole row, so the buffer outgrows kChunkBytes by less than one row.
      if (buffer_.size() >= kChunkBytes && !Flush()) return false;
    }
    return true;
  }

  bool Commit() override {
    // Rows below the flush threshold are still in buffer_, so they must be written before the file
    // is committed.
    if (!Flush() || !file_->Commit()) return Failed();
    return true;
  }
  bool Stopped() const override { return file_->Stopped(); }

 private:
  bool Flush() {
    if (!file_->Write(buffer_)) return Failed();
    buffer_.clear();
    return true;
  }
  bool Failed() {
    // The first failure's message is kept; later ones do not replace it.
    if (error_.empty()) error_ = file_->Failure();
    return false;
  }

  std::unique_ptr<FileWriter> file_;
  SignalLayout layout_;
  std::string buffer_;
};

}  // namespace

SignalOpened OpenTextSignal(std::unique_ptr<FileInput> file) {
  auto reader = std::make_unique<TextReader>(std::move(file));
  // Start reads up to the first row of numbers, so a file without samples or with a bad first row
  // is refused here, not at the first Read.
  if (!reader->Start()) return {nullptr, reader->Error(), reader->ContentError()};
  return {std::move(reader), {}, false};
}

SignalOutput OpenTextOutput(std::unique_ptr<FileWriter> file, const SignalLayout& layout) {
  // The header is only buffered at this point, so a failure to write it shows up in Write or
  // Commit.
  return {std::make_unique<TextWriter>(std::move(file), layout), {}};
}

}  // namespace korvena::detail
