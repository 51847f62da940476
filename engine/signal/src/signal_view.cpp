// The view of a filtered signal: Welch spectra and waveform levels.
//
// References:
//   [Welch] P. Welch, "The use of the fast Fourier transform for the
//           estimation of power spectra", IEEE Trans. Audio Electroacoustics
//           15 (1967): segments windowed, overlapping, their periodograms
//           averaged. Scaled and detrended as scipy.signal.welch(x, fs,
//           "hann", 4096, 2048, scaling="spectrum") does.
#include "korvena/signal_view.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "korvena/analysis.h"

namespace korvena {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFloorPower = 1e-30;  // -300 dB

// One stream's spectrum, a segment at a time.
class Welch {
 public:
  // Gathers samples until a segment is full, adds its periodogram to power_ and keeps the second
  // half for the next. With S = kSpectrumSegment, the first FFT comes after S samples and another
  // after each S / 2 more: 3 S samples give 5 segments. real and spectrum are scratch, overwritten
  // by each full segment.
  void Add(double sample, const fftw_plan& plan, const std::vector<double>& window, double* real,
           fftw_complex* spectrum) {
    pending_.push_back(sample);
    // One sample comes in a call, so past this line pending_ holds exactly one segment, the length
    // of window and real.
    if (pending_.size() < static_cast<std::size_t>(kSpectrumSegment)) return;
    // The segment without its mean, windowed.
    double mean = 0;
    // Left in, a constant offset would leak through the window into the bins next to 0.
    for (const double x : pending_) mean += x;
    mean /= static_cast<double>(pending_.size());
    for (std::size_t i = 0; i < pending_.size(); ++i) real[i] = (pending_[i] - mean) * window[i];
    fftw_execute_dft_r2c(plan, real, spectrum);
    power_.resize(static_cast<std::size_t>(kSpectrumSegment) / 2 + 1, 0.0);
    for (std::size_t k = 0; k < power_.size(); ++k) {
      power_[k] += spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1];
    }
    ++segments_;
    // Half of it overlaps the next.
    pending_.erase(pending_.begin(), pending_.begin() + kSpectrumSegment / 2);
  }

  // Samples short of a full segment don't count, and without one whole segment db stays empty.
  Spectrum Finish(double binHz, double windowSum) const {
    Spectrum result;
    result.binHz = binHz;
    result.segments = segments_;
    if (segments_ == 0) return result;
    // Makes a sine read its mean square: at a bin's centre, amplitude 1 gives a magnitude of
    // windowSum / 2, so a power of 1/4, doubled to 1/2 below, about -3 dB.
    const double scale = 1.0 / (windowSum * windowSum * static_cast<double>(segments_));
    result.db.resize(power_.size());
    for (std::size_t k = 0; k < power_.size(); ++k) {
      // One-sided: every bin but 0 and fs/2 holds its negative twin too.
      const double twice = k == 0 || k + 1 == power_.size() ? 1.0 : 2.0;
      result.db[k] = 10 * std::log10(std::max(power_[k] * scale * twice, kFloorPower));
    }
    return result;
  }

 private:
  std::vector<double> pending_;
  std::vector<double> power_;
  std::int64_t segments_ = 0;
};

// One stream's level 0, its buckets doubling when there get too many.
class Levels {
 public:
  explicit Levels(std::int64_t bucket) : bucket_(bucket) {}

  void Add(double sample) {
    const auto value = static_cast<float>(sample);
    if (filled_ == 0) {
      low_ = high_ = value;
    } else {
      low_ = std::min(low_, value);
      high_ = std::max(high_, value);
    }
    ++frames_;
    if (++filled_ < bucket_) return;
    Close();
    // Runs right after Close, so no part-filled bucket of the old width is open. The list grows by
    // one, so it is caught at exactly 2 * kMostBuckets, an even count that Halve pairs without a
    // rest.
    if (static_cast<std::int64_t>(wave_.levels[0].low.size()) >= 2 * kMostBuckets) Halve();
  }

  // Closes the last bucket, which may hold fewer frames than the others, then builds coarser
  // levels up to a single bucket. The waveform is moved out, so call this once and add nothing
  // after it.
  Waveform Finish() {
    if (filled_ > 0) Close();
    wave_.frames = frames_;
    wave_.bucket = bucket_;
    // Each level pairs up the one below.
    while (wave_.levels.back().low.size() > 1) {
      // This refers into levels, which push_back may reallocate: it is read only before the push
      // and taken anew each round.
      const Waveform::Level& below = wave_.levels.back();
      Waveform::Level above;
      for (std::size_t i = 0; i < below.low.size(); i += 2) {
        // An odd last bucket pairs with itself: 5 buckets give 3, then 2, then 1.
        const std::size_t j = std::min(i + 1, below.low.size() - 1);
        above.low.push_back(std::min(below.low[i], below.low[j]));
        above.high.push_back(std::max(below.high[i], below.high[j]));
      }
      wave_.levels.push_back(std::move(above));
    }
    return std::move(wave_);
  }

 private:
  void Close() {
    wave_.levels[0].low.push_back(low_);
    wave_.levels[0].high.push_back(high_);
    filled_ = 0;
  }
  // Twice as wide buckets, half as many.
  void Halve() {
    Waveform::Level& level = wave_.levels[0];
    const std::size_t pairs = level.low.size() / 2;
    for (std::size_t i = 0; i < pairs; ++i) {
      // Works in place: the pair read lies at i or beyond, so no bucket is overwritten before it
      // is read.
      level.low[i] = std::min(level.low[2 * i], level.low[2 * i + 1]);
      level.high[i] = std::max(level.high[2 * i], level.high[2 * i + 1]);
    }
    level.low.resize(pairs);
    level.high.resize(pairs);
    bucket_ *= 2;
  }

  Waveform wave_{0, 1, {Waveform::Level{}}};
  std::int64_t bucket_;
  std::int64_t frames_ = 0;
  std::int64_t filled_ = 0;
  float low_ = 0;
  float high_ = 0;
};

}  // namespace

// Cuts the range to the waveform and gives each column the low and high of the buckets it touches.
// A bucket counts whole, so a column may show a peak from just beside it: frames 0 to 10 in 4
// columns, with bucket 1, use level 1, and column 1, frames 2 to 4, takes in frames 2 to 5.
std::vector<Column> WaveformColumns(const Waveform& waveform, std::int64_t from, std::int64_t to,
                                    std::int32_t columns) {
  from = std::max<std::int64_t>(from, 0);
  to = std::min(to, waveform.frames);
  std::vector<Column> result;
  if (columns <= 0 || to <= from || waveform.levels.empty()) return result;
  const double width = static_cast<double>(to - from) / columns;  // frames a column
  // The coarsest level whose buckets are no wider than a column.
  std::size_t level = 0;
  while (level + 1 < waveform.levels.size() &&
         static_cast<double>(waveform.bucket << (level + 1)) <= width) {
    ++level;
  }
  const Waveform::Level& buckets = waveform.levels[level];
  const std::int64_t size = waveform.bucket << level;
  result.reserve(static_cast<std::size_t>(columns));
  for (std::int32_t c = 0; c < columns; ++c) {
    // Worked out from c, not summed up, so rounding doesn't pile up and a column ends where the
    // next starts. With more columns than frames, end still leaves one frame in each, and
    // neighbours repeat it.
    const auto start = from + static_cast<std::int64_t>(std::floor(c * width));
    const auto end =
        std::max(start + 1, from + static_cast<std::int64_t>(std::floor((c + 1) * width)));
    // The index first has no upper limit of its own: this keeps it within the buckets should
    // rounding carry start to the end.
    if (start >= to) break;
    const std::size_t first = static_cast<std::size_t>(start / size);
    const std::size_t last =
        std::min(static_cast<std::size_t>((std::min(end, to) - 1) / size), buckets.low.size() - 1);
    Column column{buckets.low[first], buckets.high[first]};
    for (std::size_t b = first + 1; b <= last; ++b) {
      column.low = std::min(column.low, buckets.low[b]);
      column.high = std::max(column.high, buckets.high[b]);
    }
    result.push_back(column);
  }
  return result;
}

// The plan and its two buffers serve each Welch in turn, so one builder can't run two Takes at
// once.
struct SignalViewBuilder::Parts {
  std::int32_t channels = 1;
  std::int32_t sampleRate = 0;
  std::vector<double> window;
  double windowSum = 0;
  double* real = nullptr;
  fftw_complex* spectrum = nullptr;
  fftw_plan plan = nullptr;
  std::vector<Welch> inputWelch, outputWelch;
  std::vector<Levels> inputLevels, outputLevels;
  std::int64_t frames = 0;
};

SignalViewBuilder::SignalViewBuilder(std::int32_t channels, std::int32_t sampleRate,
                                     std::int64_t frames)
    : parts_(std::make_unique<Parts>()) {
  Parts& parts = *parts_;
  parts.channels = std::max(channels, 1);
  parts.sampleRate = std::max(sampleRate, 0);
  const auto n = static_cast<std::size_t>(kSpectrumSegment);
  // The periodic Hann window, as scipy's "hann" for spectra.
  parts.window.resize(n);
  // Dividing by n, not n - 1, makes the window periodic: 0 at i = 0, 1 at n / 2, with a sum of n /
  // 2.
  for (std::size_t i = 0; i < n; ++i) {
    parts.window[i] =
        0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n));
    parts.windowSum += parts.window[i];
  }
  parts.real = fftw_alloc_real(n);
  parts.spectrum = fftw_alloc_complex(n / 2 + 1);
  {
    const std::lock_guard lock(FftwPlannerMutex());
    parts.plan = fftw_plan_dft_r2c_1d(kSpectrumSegment, parts.real, parts.spectrum, FFTW_ESTIMATE);
  }
  // Level 0's buckets as fine as kMostBuckets lets them be, a power of two.
  std::int64_t bucket = 1;
  while (frames > 0 && frames > bucket * kMostBuckets) bucket *= 2;
  const auto count = static_cast<std::size_t>(parts.channels);
  parts.inputWelch.resize(count);
  parts.outputWelch.resize(count);
  // The expected frames set only the starting width: if they were unknown or too few, Levels
  // widens its buckets as samples come.
  parts.inputLevels.assign(count, Levels(bucket));
  parts.outputLevels.assign(count, Levels(bucket));
}

SignalViewBuilder::~SignalViewBuilder() {
  // Destroying a plan touches the planner's shared state, as making one does, so it takes the same
  // lock.
  const std::lock_guard lock(FftwPlannerMutex());
  fftw_destroy_plan(parts_->plan);
  fftw_free(parts_->real);
  fftw_free(parts_->spectrum);
}

// Channels are counted from the start of each span, so both must hold whole interleaved frames.
// Their lengths may differ, as a filter can hold outputs back; the frames counted are the input's.
bool SignalViewBuilder::Take(std::span<const double> input, std::span<const double> output) {
  Parts& parts = *parts_;
  const auto channels = static_cast<std::size_t>(parts.channels);
  for (std::size_t i = 0; i < input.size(); ++i) {
    const std::size_t c = i % channels;
    parts.inputWelch[c].Add(input[i], parts.plan, parts.window, parts.real, parts.spectrum);
    parts.inputLevels[c].Add(input[i]);
  }
  for (std::size_t i = 0; i < output.size(); ++i) {
    const std::size_t c = i % channels;
    parts.outputWelch[c].Add(output[i], parts.plan, parts.window, parts.real, parts.spectrum);
    parts.outputLevels[c].Add(output[i]);
  }
  parts.frames += static_cast<std::int64_t>(input.size() / channels);
  return true;
}

SignalView SignalViewBuilder::Finish() {
  Parts& parts = *parts_;
  SignalView view;
  view.channels = parts.channels;
  view.sampleRate = parts.sampleRate;
  view.frames = parts.frames;
  const double binHz =
      parts.sampleRate > 0 ? static_cast<double>(parts.sampleRate) / kSpectrumSegment : 0;
  for (std::size_t c = 0; c < static_cast<std::size_t>(parts.channels); ++c) {
    view.inputSpectra.push_back(parts.inputWelch[c].Finish(binHz, parts.windowSum));
    view.outputSpectra.push_back(parts.outputWelch[c].Finish(binHz, parts.windowSum));
    // Levels::Finish moves its waveform out, so a builder gives its view once.
    view.inputWaves.push_back(parts.inputLevels[c].Finish());
    view.outputWaves.push_back(parts.outputLevels[c].Finish());
  }
  return view;
}

}  // namespace korvena
