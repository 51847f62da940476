// Coefficient lines: one printer, on the calling thread or on two workers.
#include "coefficient_lines.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace korvena::detail {
namespace {

// Runs of fewer lines are printed on the calling thread: starting two
// threads and the first touch of their buffers take about a millisecond,
// which a run of this size, some 7 ms on one thread, repays.
constexpr std::int64_t kMinThreadedLines = 1 << 18;

// A run with a longer separator stays on the calling thread, which holds one
// line at a time, where a batch holds kBatchLines. Any one character, the
// separator a user chooses, takes at most 4 bytes.
constexpr std::size_t kMaxThreadedSeparator = 16;

// Room a batch starts with for each of its lines: enough for every line of a
// list of any N whose values lie below 10, with a one-byte separator
// ("  h[2147483646] = +0.000000", 27 bytes, and a spare one); longer lines
// make the batch grow.
constexpr std::size_t kBatchBytesPerLine = 28;

// "  h[" k "]" pad " = " at out, the start of coefficient line k; returns
// the end. One- and two-digit indices line up their equals signs.
char* WriteLineStart(char* out, std::int32_t k) {
  std::memcpy(out, "  h[", 4);
  char* p = std::to_chars(out + 4, out + 14, k).ptr;
  if (k <= 9) {
    std::memcpy(p, "]  = ", 5);
    return p + 5;
  }
  std::memcpy(p, "] = ", 4);
  return p + 4;
}

// The batches of an N-tap list, laid out symmetrically about its middle: a
// centre batch low..N-low-1 and batches of `size` lines on each side of it,
// the first and the last cut short. Batch centre - j holds the mirror images
// (k -> N-1-k) of the lines of batch centre + j: two batches that share
// distances are an even number of batches apart.
class BatchGrid {
 public:
  BatchGrid(std::int32_t n, std::int32_t size)
      : n_(n),
        size_(size),
        low_(std::max<std::int64_t>(0, n / 2 - size / 2)),
        centre_((low_ + size_ - 1) / size_) {}

  // The batch of line k (0 <= k < N).
  std::int64_t Of(std::int32_t k) const {
    if (k < low_) return centre_ - (low_ - k + size_ - 1) / size_;
    if (k < n_ - low_) return centre_;
    return centre_ + 1 + (k - (n_ - low_)) / size_;
  }

  // The first line of batch b, N past the last batch.
  std::int64_t Start(std::int64_t b) const {
    if (b <= centre_) return std::max<std::int64_t>(0, low_ - (centre_ - b) * size_);
    return std::min<std::int64_t>(n_, n_ - low_ + (b - centre_ - 1) * size_);
  }

 private:
  std::int64_t n_;
  std::int64_t size_;
  std::int64_t low_;     // the first line of the centre batch
  std::int64_t centre_;  // the centre batch's index: the batches before it
};

// What is printed: lines first..last-1 of an N-tap design.
struct Run {
  const CoefficientGenerator& generator;
  std::int32_t n;
  std::int32_t first;
  std::int32_t last;
  std::string_view separator;
};

bool WriteOnCallingThread(const Run& run, ReportSink& sink) {
  CoefficientPrinter printer(run.generator, run.n, run.separator);
  printer.KeepValuesFor(run.first, run.last);
  std::string text(printer.LineRoom(), '\0');
  char* const start = text.data();
  for (std::int32_t k = run.first; k < run.last; ++k) {
    const char* const end = printer.Print(start, k);
    if (!sink.Line({start, static_cast<std::size_t>(end - start)})) return false;
  }
  return true;
}

// Worker threads that print the batches of a run, worker w the batches w,
// w + workers, ... of the run, each into the next of its two slots, while
// the calling thread hands the filled slots to the sink in the batches'
// order and gives them back. With two workers a batch and its mirror image
// fall to the same worker, which copies the values it printed itself.
//
// The workers share nothing but the slots: a worker writes a slot only while
// it is not filled and the calling thread reads it only while it is, the
// flag changing hands under the mutex. Each worker has its own printer. The
// destructor stops the workers, which see the stop within a line, and joins
// them, whether the run ended, the sink stopped it or anything threw.
class Workers {
 public:
  Workers(const Run& run, int workers, std::int32_t batchLines)
      : run_(run),
        workers_(workers),
        grid_(run.n, batchLines),
        firstBatch_(grid_.Of(run.first)),
        lastBatch_(grid_.Of(run.last - 1)) {}

  ~Workers() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    emptied_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Starts the workers; false when a thread could not be started (the
  // destructor stops those that were).
  bool Start() {
    slots_ = std::vector<Slot>(static_cast<std::size_t>(2 * workers_));
    printers_.reserve(static_cast<std::size_t>(workers_));
    for (int w = 0; w < workers_; ++w) {
      printers_.emplace_back(run_.generator, run_.n, run_.separator);
      printers_.back().KeepValuesFor(run_.first, run_.last);
    }
    threads_.reserve(static_cast<std::size_t>(workers_));
    try {
      for (int w = 0; w < workers_; ++w) threads_.emplace_back([this, w] { Work(w); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  // Hands every batch to sink in order; false when the sink stopped. A
  // worker's failure (out of memory) is thrown here, at its batch.
  bool Write(ReportSink& sink) {
    for (std::int64_t i = 0; i <= lastBatch_ - firstBatch_; ++i) {
      Slot& slot = SlotOf(static_cast<int>(i % workers_), i / workers_);
      {
        std::unique_lock lock(mutex_);
        filled_.wait(lock, [&] { return slot.filled; });
      }
      if (slot.failure) std::rethrow_exception(slot.failure);
      std::size_t begin = 0;
      for (std::size_t line = 0; line < slot.lines; ++line) {
        const std::size_t end = slot.ends[line];
        if (!sink.Line({slot.text.data() + begin, end - begin})) return false;
        begin = end;
      }
      {
        const std::lock_guard lock(mutex_);
        slot.filled = false;
      }
      emptied_.notify_all();
    }
    return true;
  }

 private:
  // One batch as a worker printed it: the lines' text, one after another,
  // and where each ends in it. A cache line of its own, so that a worker
  // filling one slot does not slow down the thread using the next.
  struct alignas(64) Slot {
    std::vector<char> text;
    std::vector<std::size_t> ends;  // of its first `lines` lines
    std::size_t lines = 0;
    std::exception_ptr failure;
    bool filled = false;
  };

  // The slot of a worker's turn-th batch.
  Slot& SlotOf(int worker, std::int64_t turn) {
    return slots_[2 * static_cast<std::size_t>(worker) + static_cast<std::size_t>(turn % 2)];
  }

  void Work(int worker) {
    CoefficientPrinter& printer = printers_[static_cast<std::size_t>(worker)];
    std::int64_t turn = 0;
    for (std::int64_t b = firstBatch_ + worker; b <= lastBatch_; b += workers_, ++turn) {
      Slot& slot = SlotOf(worker, turn);
      {
        std::unique_lock lock(mutex_);
        emptied_.wait(lock, [&] { return !slot.filled || stopped_; });
        if (stopped_) return;
      }
      std::exception_ptr failure;
      try {
        Fill(printer, b, slot);
      } catch (...) {
        failure = std::current_exception();
      }
      {
        const std::lock_guard lock(mutex_);
        slot.failure = failure;
        slot.filled = true;
      }
      filled_.notify_one();
      if (failure) return;
    }
  }

  // Prints the run's lines of batch b into slot, until done or stopped.
  void Fill(CoefficientPrinter& printer, std::int64_t b, Slot& slot) const {
    const auto from = static_cast<std::int32_t>(std::max<std::int64_t>(run_.first, grid_.Start(b)));
    const auto to =
        static_cast<std::int32_t>(std::min<std::int64_t>(run_.last, grid_.Start(b + 1)));
    const std::size_t room = printer.LineRoom();
    // Batches differ in length (the first and the last are cut short, and
    // the centre one of an odd list has a line more): a slot grows to the
    // longest it is given.
    const auto count = static_cast<std::size_t>(to - from);
    if (slot.ends.size() < count) {
      slot.text.resize(std::max(slot.text.size(), count * kBatchBytesPerLine + room));
      slot.ends.resize(count);
    }
    std::size_t* const ends = slot.ends.data();
    std::size_t size = 0;
    std::size_t lines = 0;
    for (std::int32_t k = from; k < to && !stopped_.load(std::memory_order_relaxed); ++k) {
      if (slot.text.size() - size < room) slot.text.resize(2 * slot.text.size() + room);
      char* const text = slot.text.data();
      size = static_cast<std::size_t>(printer.Print(text + size, k) - text);
      ends[lines++] = size;
    }
    slot.lines = lines;
  }

  const Run& run_;
  const int workers_;
  const BatchGrid grid_;
  const std::int64_t firstBatch_;
  const std::int64_t lastBatch_;
  std::vector<CoefficientPrinter> printers_;  // one a worker
  std::vector<Slot> slots_;                   // two a worker
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable filled_;   // a slot was filled: the calling thread waits for it
  std::condition_variable emptied_;  // a slot was handed over, or the workers stop
  std::atomic<bool> stopped_ = false;
};

}  // namespace

void CoefficientPrinter::KeepValuesFor(std::int32_t first, std::int32_t last) {
  const std::int32_t middle = (n_ - 1) / 2;
  // Only a run that reaches past the middle meets a distance twice.
  if (middle >= kMaxKeptDistances || first > middle || last - 1 <= middle) return;
  kept_.reset(static_cast<KeptValue*>(
      std::calloc(static_cast<std::size_t>(middle) + 1, sizeof(KeptValue))));
}

char* CoefficientPrinter::Print(char* out, std::int32_t k) {
  const std::int32_t d = CoefficientGenerator::Distance(k, n_);
  char* const value = WriteLineStart(out, k);
  // Positions up to the middle meet their distance first and keep its text;
  // those past it copy the text kept. An entry is written before it is ever
  // read: a read of a page never written maps the system's page of zeros,
  // and the write after it costs a second fault, which with two threads
  // running also flushes the other core's address cache.
  const bool firstHalf = k <= (n_ - 1) / 2;
  KeptValue* const kept = kept_ ? &kept_[static_cast<std::size_t>(d)] : nullptr;
  if (kept != nullptr && !firstHalf && kept->size != 0) {
    std::memcpy(value, kept->text, sizeof kept->text);
    return value + kept->size;
  }
  char* const end =
      WriteFixed(value, generator_(d), kCoefficientDecimals, separator_, Sign::Always);
  const auto size = static_cast<std::size_t>(end - value);
  if (kept != nullptr && firstHalf && size <= sizeof kept->text) {
    kept->size = static_cast<std::uint8_t>(size);
    std::memcpy(kept->text, value, sizeof kept->text);
  }
  return end;
}

RunLayout LayoutFor(std::int64_t lines, std::string_view decimalSeparator) {
  // Two workers and no more: a batch and its mirror image fall to the same
  // one of two (see Workers), and with two cores the calling thread, which
  // hands the lines over, already shares them with the workers.
  static const unsigned cores = std::thread::hardware_concurrency();
  RunLayout layout;
  if (lines >= kMinThreadedLines && decimalSeparator.size() <= kMaxThreadedSeparator &&
      cores >= 2) {
    layout.workers = 2;
  }
  return layout;
}

bool WriteCoefficientLines(const CoefficientGenerator& generator, std::int32_t n,
                           std::int32_t first, std::int32_t last, std::string_view decimalSeparator,
                           ReportSink& sink, RunLayout layout) {
  if (first >= last) return true;
  const Run run{generator, n, first, last, decimalSeparator};
  if (layout.workers > 0) {
    Workers workers(run, std::min(layout.workers, 2),
                    std::clamp(layout.batchLines, 2, kBatchLines));
    if (workers.Start()) return workers.Write(sink);
  }
  return WriteOnCallingThread(run, sink);
}

}  // namespace korvena::detail
