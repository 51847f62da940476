// The coefficient lines of a report, "  h[k] = +0.437500", printed in one
// place: CoefficientPrinter prints the text of one line, and
// WriteCoefficientLines hands a run of them to a sink, printed on the calling
// thread or, for long runs, by worker threads in batches that the calling
// thread hands over in order. Private to the report library and its tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "korvena/design.h"
#include "korvena/number_format.h"
#include "korvena/report.h"

namespace korvena::detail {

// Decimals of a printed coefficient.
inline constexpr int kCoefficientDecimals = 6;

// The longest start of a coefficient line: "  h[", the 10 digits of the
// largest 32-bit k and "]  = " (one- and two-digit k take a pad before " = ").
inline constexpr std::size_t kMaxLineStartChars = 4 + 10 + 5;

// Lists of up to 2 * kMaxKeptDistances taps keep the printed values of their
// distances; longer ones print every value afresh.
inline constexpr std::int32_t kMaxKeptDistances = 1 << 20;

// Prints the coefficient lines of one N-tap design.
//
// Asked to keep values for a run of lines that reaches past the middle of the
// list, it prints the value of each distance once and copies that text at the
// mirror position: a whole report then works out and formats half of its
// values, which makes it about 1.4 times as fast (1,000,001 Hamming taps on
// one thread). That costs 16 bytes a distance, at most 16 MiB for the longest
// list that keeps values. The entries come zeroed from calloc, whose pages the
// system hands over untouched, so a printer pays only for the pages of the
// distances it keeps.
//
// A printer holds a copy of the generator and its own kept values: each
// thread that prints has its own printer.
class CoefficientPrinter {
 public:
  CoefficientPrinter(const CoefficientGenerator& generator, std::int32_t n,
                     std::string_view decimalSeparator)
      : generator_(generator), n_(n), separator_(decimalSeparator) {}

  // The most bytes the text of one line takes: its start, the longest value
  // WriteFixed writes and the separator.
  std::size_t LineRoom() const { return kMaxLineStartChars + kMaxFixedChars + separator_.size(); }

  // Keeps the printed values for the lines first..last-1 (0 <= first <=
  // last <= N), when that run meets a distance twice and the list is short
  // enough. Without memory for them it prints every value.
  void KeepValuesFor(std::int32_t first, std::int32_t last);

  // The text of coefficient line k (0 <= k < N) at out, which has room for
  // LineRoom() bytes; returns its end. Bytes past the end may be written.
  char* Print(char* out, std::int32_t k);

 private:
  // The printed value of one distance, kept to be copied at the mirror
  // position. The text has room for a sign, 4 integer digits, a separator
  // of up to 4 bytes (the longest UTF-8 character) and the decimals: 15
  // bytes, which with the size make a 16-byte entry, copied whole as one
  // move (a copy of the text's own size starts a string move that costs more
  // than printing the value). A request the checks accept has cut-offs below
  // half a cycle per sample, so no coefficient above 1 + 4 * 0.5 = 3 in
  // magnitude; a longer text, of some other plan, is printed afresh each time.
  struct KeptValue {
    static constexpr std::size_t kTextSize = 1 + 4 + 4 + kCoefficientDecimals;
    std::uint8_t size;  // of the text; 0 until the value is kept
    char text[kTextSize];
  };
  static_assert(sizeof(KeptValue) == 16);

  struct Free {
    void operator()(KeptValue* values) const { std::free(values); }
  };

  CoefficientGenerator generator_;
  std::int32_t n_;
  std::string_view separator_;
  std::unique_ptr<KeptValue[], Free> kept_;  // by distance; null: nothing kept
};

// Lines of a batch, about 400 KiB of text (the centre batch of an odd list
// has one more, the first and the last may have fewer).
inline constexpr std::int32_t kBatchLines = 1 << 14;

// How a run of coefficient lines is printed.
struct RunLayout {
  int workers = 0;                        // 0: the calling thread alone; else 1 or 2
  std::int32_t batchLines = kBatchLines;  // lines a worker prints at a time, 2..kBatchLines
};

// The layout of a run of `lines` coefficient lines with the given separator:
// two workers for runs of at least a quarter of a million lines (2^18) with
// a separator of up to 16 bytes (one character takes 4 at most) on a
// machine of two cores or more; the calling thread alone otherwise.
RunLayout LayoutFor(std::int64_t lines, std::string_view decimalSeparator);

// Coefficient lines first..last-1 (0 <= first <= last <= N) of an N-tap
// design into sink, laid out as given. The sink is called from the calling
// thread alone, line by line in order, and the bytes are the same whatever
// the layout. Returns false when the sink stopped the run; the workers have
// stopped and ended by then, as they have when the sink throws.
bool WriteCoefficientLines(const CoefficientGenerator& generator, std::int32_t n,
                           std::int32_t first, std::int32_t last, std::string_view decimalSeparator,
                           ReportSink& sink, RunLayout layout);

}  // namespace korvena::detail
