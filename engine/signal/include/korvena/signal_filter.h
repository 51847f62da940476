// A signal through a design's filter, a block of frames at a time, each
// channel on its own: in doubles, y[n] = sum over k of h_k x[n-k] from rest
// (scipy's lfilter(h, 1, x)), or in the integers of a word exactly as the
// FPGA core computes them (korvena/fixed_filter.h, bit for bit); with the
// linear-phase delay (N-1)/2 removed where asked.
//
// Short filters are summed directly; long ones in doubles by FFT
// overlap-save on FFTW, the segments at fixed places from the signal's
// start, so that the output does not depend on how the work is shared. The
// channels and the segments of a block are shared among the processor's
// cores. The integers are summed directly, in doubles where every sum is an
// integer below 2^53 (exact there), otherwise in 64 or 128 bits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "korvena/fixed_filter.h"
#include "korvena/progress.h"

namespace korvena {

// The integers' filter: the taps c_k of a word (Quantise) and the words of
// the samples in and out.
struct FixedTaps {
  std::vector<std::int32_t> integers;
  FixedWords words;
};

// The most taps a signal is filtered with: the FFTs of the doubles go up
// to 2^20 samples, twice as many.
inline constexpr std::int64_t kMaxFilterTaps = std::int64_t{1} << 19;

struct SignalFilterSpec {
  std::vector<double> taps;        // h_0 .. h_(N-1)
  std::optional<FixedTaps> fixed;  // filter in these integers instead of the doubles
  // y[n] = sum over k of h_k x[n + (N-1)/2 - k], x = 0 outside the signal,
  // as many samples as the signal: numpy's convolve(x, h, "same"). Odd N
  // only (AlignRefusal).
  bool align = false;
};

// Why align cannot be taken: the delay of an even N is half a sample. Empty
// when it can, in the user's words otherwise; the same of count taps.
std::string AlignRefusal(const SignalFilterSpec& spec);
std::string AlignRefusal(std::int64_t count, bool align);

// The input sample, normalised to -1 .. 1, as an integer of bits bits:
// round(x * 2^(bits-1)), halves away from zero, saturated; NaN is 0.
std::int32_t SampleInteger(double x, std::int32_t bits);

// A run of a filter over the frames of a signal, interleaved, channels
// channels. Feed it blocks as they are read; it gives back as many output
// frames in all as were fed, in order, each Feed giving those it can (with
// align, the first (N-1)/2 come only after the samples they need), and
// Finish the rest. The output of the integers is y * 2^-(X-1), at the
// input's scale. Feed and Finish may run on the calling thread's cores as a
// whole; one thread calls them.
class SignalFilter {
 public:
  SignalFilter(SignalFilterSpec spec, std::int32_t channels);
  ~SignalFilter();
  SignalFilter(const SignalFilter&) = delete;
  SignalFilter& operator=(const SignalFilter&) = delete;

  // Filters frames (samples.size() / channels of them) and appends the
  // frames of output now due to out.
  void Feed(std::span<const double> samples, std::vector<double>& out);
  // The frames still due once the signal has ended.
  void Finish(std::vector<double>& out);

  // For the integers' filter, the same of samples given as X-bit integers
  // (saturated to X bits), the outputs the W-bit integers y themselves;
  // nothing for the doubles' filter.
  void FeedIntegers(std::span<const std::int64_t> samples, std::vector<std::int64_t>& out);
  void FinishIntegers(std::vector<std::int64_t>& out);

  // How the doubles are filtered: directly, or by FFTs of this size.
  std::int32_t FftSize() const;
  // The frames worth feeding at a time: blocks of about the same work,
  // whatever the taps, so that a stop between them is soon seen.
  std::int64_t BlockFrames() const;

 private:
  template <typename Sample>
  void Finishing(std::vector<Sample>& out);

  struct State;
  std::unique_ptr<State> state_;
};

class SignalReader;  // korvena/signal_file.h

// What takes a filtered signal, block by block: input frames and output
// frames, interleaved; with align the output lags the input at first and
// catches up at the end.
class FilteredSink {
 public:
  virtual ~FilteredSink() = default;
  // False to stop the run: a failed write.
  virtual bool Take(std::span<const double> input, std::span<const double> output) = 0;
};

struct FilterRun {
  enum class Outcome : std::uint8_t {
    Done,        // every frame filtered and taken
    ReadFailed,  // the reader could not go on: error
    Refused,     // the sink refused a block
    Stopped,     // progress asked to stop
  };
  Outcome outcome = Outcome::Done;
  std::string error;
  std::int64_t frames = 0;  // frames of input read
};

// Reads the whole of reader through the filter of spec into sink, a block
// at a time; progress hears how far through the file the reading is.
FilterRun RunSignalFilter(SignalReader& reader, const SignalFilterSpec& spec, FilteredSink& sink,
                          ProgressPart progress = {});

}  // namespace korvena
