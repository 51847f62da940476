// What the window shows of a signal filtered (korvena/signal_filter.h), made
// block by block as the filter runs, on the worker that runs it: each
// channel's spectrum before and after (averaged periodograms), and its
// waveforms at every zoom, as the lows and highs of runs of samples at
// levels of halving detail, so that drawing any stretch at any zoom looks at
// no more buckets than it has columns, twice over.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "korvena/signal_filter.h"

namespace korvena {

// A Welch spectrum: segments of kSpectrumSegment samples, Hann window, half
// overlapping, their power averaged and scaled as a power spectrum (a sine of
// amplitude a shows a^2 / 2 at its frequency), in dB; the frequencies
// i * binHz from 0 to fs/2.
inline constexpr std::int32_t kSpectrumSegment = 4096;

struct Spectrum {
  double binHz = 0;           // Hz between bins; 0 when the sampling frequency is unknown
  std::vector<double> db;     // 10 log10 of the power, at least -300 dB; empty for a
                              // signal shorter than one segment: see segments
  std::int64_t segments = 0;  // how many were averaged
};

// The waveform of one channel: level 0 holds the low and high of each run of
// `bucket` samples (1 for signals of up to kMostBuckets samples, which hold
// every sample), level j those of 2^j runs.
inline constexpr std::int64_t kMostBuckets = std::int64_t{1} << 20;

struct Waveform {
  std::int64_t frames = 0;  // samples in all
  std::int64_t bucket = 1;  // samples a level-0 bucket holds
  struct Level {
    std::vector<float> low, high;
  };
  std::vector<Level> levels;
};

// The lows and highs of the frames from..to (to excluded) of waveform, in
// at most columns columns of equal width: from the coarsest level whose
// buckets are no wider than a column. Empty columns (past the end) are
// left out.
struct Column {
  float low = 0;
  float high = 0;
};
std::vector<Column> WaveformColumns(const Waveform& waveform, std::int64_t from, std::int64_t to,
                                    std::int32_t columns);

struct SignalView {
  std::int32_t channels = 0;
  std::int32_t sampleRate = 0;  // Hz; 0 where unknown
  std::int64_t frames = 0;
  std::vector<Spectrum> inputSpectra, outputSpectra;  // a channel each
  std::vector<Waveform> inputWaves, outputWaves;      // a channel each
};

// Builds the view as the filter runs: a sink of RunSignalFilter's. The
// frames of the input, when known beforehand (audio), keep the buckets of
// level 0 as fine as they may be from the start; otherwise they grow as the
// signal does.
class SignalViewBuilder final : public FilteredSink {
 public:
  SignalViewBuilder(std::int32_t channels, std::int32_t sampleRate, std::int64_t frames = -1);
  ~SignalViewBuilder() override;
  SignalViewBuilder(const SignalViewBuilder&) = delete;
  SignalViewBuilder& operator=(const SignalViewBuilder&) = delete;

  bool Take(std::span<const double> input, std::span<const double> output) override;
  // The view of everything taken.
  SignalView Finish();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace korvena
