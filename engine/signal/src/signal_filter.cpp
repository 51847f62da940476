// The filter of a signal, a channel and a segment at a time.
//
// References:
//   [OS]   Oppenheim & Schafer, Discrete-Time Signal Processing, 8.7.3:
//          overlap-save. A circular convolution of M input samples with N
//          taps holds M - N + 1 samples of the linear one, from N - 1 on.
//   [FFTW] FFTW 3 manual, 4.6: plans executed with new arrays of the same
//          alignment (fftw_malloc's) from any thread; the planner under a lock.
#include "korvena/signal_filter.h"

#include <fftw3.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "korvena/analysis.h"
#include "korvena/signal_file.h"

namespace korvena {
namespace {

// Taps up to this many are summed directly: the FFT's cost per output,
// about 5 M log2(M) / (M - N + 1) flops, only wins beyond it.
constexpr std::size_t kMostDirectTaps = 64;
// The largest FFT the doubles take, 2^20.
constexpr std::int32_t kMostFftSize = 1 << 20;
// The products a directly summed task and a block read at a time take at
// most, about 10 ms and 50 ms of a core: the work shared out and a stop
// seen soon, whatever the taps.
constexpr std::size_t kTaskProducts = std::size_t{1} << 22;
constexpr std::size_t kBlockProducts = std::size_t{1} << 25;
// The frames read at a time, at most.
constexpr std::int64_t kReadFrames = std::int64_t{1} << 17;

// The FFT size of the least work per output for n taps: the power of two M
// with the smallest M log2(M) / (M - n + 1).
std::int32_t FftSizeFor(std::size_t n) {
  std::int32_t best = 0;
  double least = std::numeric_limits<double>::infinity();
  for (std::int32_t m = 64; m <= kMostFftSize; m *= 2) {
    if (static_cast<std::size_t>(m) < 2 * n) continue;
    const double cost = m * std::log2(m) / static_cast<double>(static_cast<std::size_t>(m) - n + 1);
    if (cost < least) {
      least = cost;
      best = m;
    }
  }
  return best;  // 0 for taps too many for any of them: summed directly
}

// Runs task(i) for i in 0 .. count - 1 on up to the processor's cores, the
// calling thread among them.
// The cores this process may run on.
std::size_t Cores() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    return static_cast<std::size_t>(std::max(CPU_COUNT(&allowed), 1));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

template <typename Task>
void InParallel(std::size_t count, const Task& task) {
  static const std::size_t cores = Cores();
  const std::size_t workers = std::min(cores, count);
  if (workers <= 1) {
    for (std::size_t i = 0; i < count; ++i) task(i);
    return;
  }
  std::vector<std::thread> threads;
  threads.reserve(workers - 1);
  for (std::size_t w = 1; w < workers; ++w) {
    threads.emplace_back([&, w] {
      for (std::size_t i = w; i < count; i += workers) task(i);
    });
  }
  for (std::size_t i = 0; i < count; i += workers) task(i);
  for (std::thread& thread : threads) thread.join();
}

// One r2c and one c2r plan of size m, made under FFTW's lock.
class FftPlans {
 public:
  explicit FftPlans(std::int32_t m) : m_(m) {
    double* real = fftw_alloc_real(static_cast<std::size_t>(m));
    fftw_complex* spectrum = fftw_alloc_complex(static_cast<std::size_t>(m) / 2 + 1);
    {
      const std::lock_guard lock(FftwPlannerMutex());
      forward_ = fftw_plan_dft_r2c_1d(m, real, spectrum, FFTW_ESTIMATE);
      backward_ = fftw_plan_dft_c2r_1d(m, spectrum, real, FFTW_ESTIMATE);
    }
    fftw_free(real);
    fftw_free(spectrum);
  }
  ~FftPlans() {
    const std::lock_guard lock(FftwPlannerMutex());
    fftw_destroy_plan(forward_);
    fftw_destroy_plan(backward_);
  }
  FftPlans(const FftPlans&) = delete;
  FftPlans& operator=(const FftPlans&) = delete;
  std::int32_t Size() const { return m_; }
  void Forward(double* in, fftw_complex* out) const { fftw_execute_dft_r2c(forward_, in, out); }
  // Destroys in, as a c2r transform does.
  void Backward(fftw_complex* in, double* out) const { fftw_execute_dft_c2r(backward_, in, out); }

 private:
  std::int32_t m_;
  fftw_plan forward_ = nullptr;
  fftw_plan backward_ = nullptr;
};

// A task's FFT buffers, fftw_malloc'd as the plans were.
struct FftBuffers {
  explicit FftBuffers(std::int32_t m)
      : real(fftw_alloc_real(static_cast<std::size_t>(m))),
        spectrum(fftw_alloc_complex(static_cast<std::size_t>(m) / 2 + 1)) {}
  ~FftBuffers() {
    fftw_free(real);
    fftw_free(spectrum);
  }
  FftBuffers(const FftBuffers&) = delete;
  FftBuffers& operator=(const FftBuffers&) = delete;
  double* real;
  fftw_complex* spectrum;
};

}  // namespace

std::string AlignRefusal(const SignalFilterSpec& spec) {
  const std::size_t n = spec.fixed ? spec.fixed->integers.size() : spec.taps.size();
  return AlignRefusal(static_cast<std::int64_t>(n), spec.align);
}

std::string AlignRefusal(std::int64_t count, bool align) {
  if (!align || count % 2 == 1) return {};
  return "Filtar od " + std::to_string(count) +
         " koeficijenata (paran broj) kasni pola uzorka: kašnjenje se ne može ukloniti "
         "poravnanjem (--align), koje traži neparan broj.";
}

std::int32_t SampleInteger(double x, std::int32_t bits) {
  bits = std::clamp(bits, kMinSampleBits, kMaxSampleBits);
  if (std::isnan(x)) return 0;
  const double top = std::ldexp(1.0, bits - 1);
  const double scaled = std::round(x * top);  // halves away from zero
  return static_cast<std::int32_t>(std::clamp(scaled, -top, top - 1));
}

struct SignalFilter::State {
  SignalFilterSpec spec;
  std::int32_t channels = 1;
  std::size_t n = 0;  // N
  // The doubles: the taps reversed, so that an output is a dot product
  // with its inputs in time order; or, by FFT, the plans and the taps'
  // spectrum, scaled by 1/M.
  std::vector<double> reversed;
  std::unique_ptr<FftPlans> plans;
  std::vector<std::complex<double>> response;
  // The integers: the arithmetic of the FPGA core, and its output scale
  // 2^-(X-1).
  std::optional<FixedArithmetic> arithmetic;
  double outputScale = 1;
  std::size_t segment = 0;  // outputs a task computes
  // Each channel's input from x[first - (N - 1)] on, x = 0 before the start,
  // `first` the first output not computed yet: as doubles, or as the
  // integers' X-bit integers.
  std::vector<std::vector<double>> input;
  std::vector<std::vector<std::int32_t>> integers;
  std::int64_t fed = 0;       // frames fed
  std::int64_t computed = 0;  // outputs computed: `first`
  std::size_t delay = 0;      // (N - 1) / 2 with align, which removes it; else 0
  std::int64_t drop = 0;      // outputs still to leave out, for align

  // The output whose N inputs start at x.
  double Direct(const double* x) const {
    double sum = 0;
    for (std::size_t j = 0; j < n; ++j) sum += reversed[j] * x[j];
    return sum;
  }

  // count outputs of channel c from its input at offset from, into out.
  // The integers' raw outputs y.
  void Segment(std::size_t c, std::size_t from, std::size_t count, std::int64_t* out,
               FftBuffers*) const {
    const std::int32_t* x = integers[c].data() + from;
    for (std::size_t i = 0; i < count; ++i) out[i] = arithmetic->Output(x + i);
  }
  void Segment(std::size_t c, std::size_t from, std::size_t count, double* out,
               FftBuffers* buffers) const {
    if (arithmetic) {
      const std::int32_t* x = integers[c].data() + from;
      for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<double>(arithmetic->Output(x + i)) * outputScale;
      }
      return;
    }
    const double* x = input[c].data() + from;
    if (!plans) {
      for (std::size_t i = 0; i < count; ++i) out[i] = Direct(x + i);
      return;
    }
    // Overlap-save [OS]: M samples in, the last M - N + 1 of the circular
    // convolution out.
    const auto m = static_cast<std::size_t>(plans->Size());
    std::copy(x, x + m, buffers->real);
    plans->Forward(buffers->real, buffers->spectrum);
    for (std::size_t k = 0; k <= m / 2; ++k) {
      const std::complex<double> product =
          std::complex<double>(buffers->spectrum[k][0], buffers->spectrum[k][1]) * response[k];
      buffers->spectrum[k][0] = product.real();
      buffers->spectrum[k][1] = product.imag();
    }
    plans->Backward(buffers->spectrum, buffers->real);
    std::copy(buffers->real + (n - 1), buffers->real + (n - 1) + count, out);
  }

  // Applies change to each channel's input, of whichever kind it is.
  template <typename Change>
  void EachInput(const Change& change) {
    for (std::vector<double>& x : input) change(x);
    for (std::vector<std::int32_t>& x : integers) change(x);
  }

  // Computes the outputs whose segments the input holds whole (or, at the
  // end, all of them, the input padded with zeros past its end) and
  // appends them to out, interleaved, but for those align leaves out.
  template <typename Sample>
  void Compute(std::vector<Sample>& out, bool end) {
    std::size_t count = static_cast<std::size_t>(fed - computed);  // all inputs in
    if (plans && !end) count -= count % segment;                   // whole segments only
    if (count == 0) return;
    const std::size_t segments = (count + segment - 1) / segment;
    const std::size_t logical = n - 1 + static_cast<std::size_t>(fed - computed);
    // The last segment's FFT reads M samples from its start.
    const std::size_t window = plans ? static_cast<std::size_t>(plans->Size()) : n - 1 + segment;
    const std::size_t padded = std::max(logical, (segments - 1) * segment + window);
    EachInput([&](auto& x) { x.resize(padded, 0); });
    std::vector<std::vector<Sample>> results(static_cast<std::size_t>(channels),
                                             std::vector<Sample>(count));
    InParallel(static_cast<std::size_t>(channels) * segments, [&](std::size_t task) {
      const std::size_t c = task / segments;
      const std::size_t from = (task % segments) * segment;
      std::optional<FftBuffers> buffers;
      if (plans) buffers.emplace(plans->Size());
      Segment(c, from, std::min(segment, count - from), results[c].data() + from,
              buffers ? &*buffers : nullptr);
    });
    const auto skip = static_cast<std::size_t>(std::min<std::int64_t>(drop, std::int64_t(count)));
    drop -= static_cast<std::int64_t>(skip);
    const auto width = static_cast<std::size_t>(channels);
    const std::size_t at = out.size();
    out.resize(at + (count - skip) * width);
    for (std::size_t c = 0; c < width; ++c) {
      const Sample* result = results[c].data();
      for (std::size_t i = skip; i < count; ++i) out[at + (i - skip) * width + c] = result[i];
    }
    // The input from x[first - (N - 1)] on again, `first` moved on by count.
    EachInput([&](auto& x) {
      x.resize(logical);
      x.erase(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(count));
    });
    computed += static_cast<std::int64_t>(count);
  }
};

SignalFilter::SignalFilter(SignalFilterSpec spec, std::int32_t channels)
    : state_(std::make_unique<State>()) {
  State& state = *state_;
  state.spec = std::move(spec);
  state.channels = std::max(channels, 1);
  // No taps filter to zeros, as one tap of 0.
  if (state.spec.fixed && state.spec.fixed->integers.empty()) state.spec.fixed->integers = {0};
  if (!state.spec.fixed && state.spec.taps.empty()) state.spec.taps = {0.0};
  const auto count = static_cast<std::size_t>(state.channels);
  if (const auto& fixed = state.spec.fixed) {
    state.segment = std::clamp<std::size_t>(kTaskProducts / fixed->integers.size(), 64, 8192);
    state.arithmetic.emplace(fixed->integers, fixed->words);
    state.n = state.arithmetic->Count();
    state.outputScale = std::ldexp(1.0, 1 - state.arithmetic->Words().inputBits);
    state.integers.assign(count, std::vector<std::int32_t>(state.n - 1, 0));
  } else {
    const std::vector<double>& taps = state.spec.taps;
    state.n = taps.size();
    state.segment = std::clamp<std::size_t>(kTaskProducts / taps.size(), 64, 8192);
    state.reversed.assign(taps.rbegin(), taps.rend());
    state.input.assign(count, std::vector<double>(state.n - 1, 0.0));
    const std::int32_t m = state.n > kMostDirectTaps ? FftSizeFor(state.n) : 0;
    if (m > 0) {
      state.plans = std::make_unique<FftPlans>(m);
      state.segment = static_cast<std::size_t>(m) - state.n + 1;
      // The taps' spectrum, with the 1/M that FFTW's inverse leaves out.
      const FftBuffers buffers(m);
      std::fill(buffers.real, buffers.real + m, 0.0);
      std::copy(taps.begin(), taps.end(), buffers.real);
      state.plans->Forward(buffers.real, buffers.spectrum);
      state.response.resize(static_cast<std::size_t>(m) / 2 + 1);
      for (std::size_t k = 0; k < state.response.size(); ++k) {
        state.response[k] =
            std::complex<double>(buffers.spectrum[k][0], buffers.spectrum[k][1]) / double(m);
      }
    }
  }
  if (state.spec.align && AlignRefusal(state.spec).empty()) state.delay = (state.n - 1) / 2;
  state.drop = static_cast<std::int64_t>(state.delay);
}

SignalFilter::~SignalFilter() = default;

std::int32_t SignalFilter::FftSize() const { return state_->plans ? state_->plans->Size() : 0; }

void SignalFilter::Feed(std::span<const double> samples, std::vector<double>& out) {
  State& state = *state_;
  const auto channels = static_cast<std::size_t>(state.channels);
  const std::size_t frames = samples.size() / channels;
  const std::size_t at = static_cast<std::size_t>(state.fed - state.computed) + state.n - 1;
  for (std::size_t c = 0; c < channels; ++c) {
    if (state.arithmetic) {
      // The integers take the input as X-bit integers.
      std::vector<std::int32_t>& x = state.integers[c];
      x.resize(at + frames);
      const std::int32_t bits = state.arithmetic->Words().inputBits;
      for (std::size_t i = 0; i < frames; ++i) {
        x[at + i] = SampleInteger(samples[i * channels + c], bits);
      }
    } else {
      std::vector<double>& x = state.input[c];
      x.resize(at + frames);
      for (std::size_t i = 0; i < frames; ++i) x[at + i] = samples[i * channels + c];
    }
  }
  state.fed += static_cast<std::int64_t>(frames);
  state.Compute(out, false);
}

void SignalFilter::FeedIntegers(std::span<const std::int64_t> samples,
                                std::vector<std::int64_t>& out) {
  State& state = *state_;
  if (!state.arithmetic) return;
  const auto channels = static_cast<std::size_t>(state.channels);
  const std::size_t frames = samples.size() / channels;
  const std::size_t at = static_cast<std::size_t>(state.fed - state.computed) + state.n - 1;
  const std::int32_t bits = state.arithmetic->Words().inputBits;
  const std::int64_t top = (std::int64_t{1} << (bits - 1)) - 1;
  for (std::size_t c = 0; c < channels; ++c) {
    std::vector<std::int32_t>& x = state.integers[c];
    x.resize(at + frames);
    for (std::size_t i = 0; i < frames; ++i) {
      // Saturated, as the core's input port holds X bits.
      x[at + i] = static_cast<std::int32_t>(std::clamp(samples[i * channels + c], -top - 1, top));
    }
  }
  state.fed += static_cast<std::int64_t>(frames);
  state.Compute(out, false);
}

void SignalFilter::FinishIntegers(std::vector<std::int64_t>& out) {
  if (!state_->arithmetic) return;
  Finishing(out);
}

void SignalFilter::Finish(std::vector<double>& out) { Finishing(out); }

template <typename Sample>
void SignalFilter::Finishing(std::vector<Sample>& out) {
  State& state = *state_;
  // With the delay removed, (N - 1) / 2 more outputs are due, of the zeros
  // after the signal's end.
  state.EachInput([&](auto& x) { x.resize(x.size() + state.delay, 0); });
  state.fed += static_cast<std::int64_t>(state.delay);
  state.Compute(out, true);
}

std::int64_t SignalFilter::BlockFrames() const {
  // The FFT's blocks cost little a frame; the direct sums N products each.
  if (state_->plans) return kReadFrames;
  const std::size_t products = state_->n * static_cast<std::size_t>(state_->channels);
  return std::clamp<std::int64_t>(static_cast<std::int64_t>(kBlockProducts / products), 4096,
                                  kReadFrames);
}

FilterRun RunSignalFilter(SignalReader& reader, const SignalFilterSpec& spec, FilteredSink& sink,
                          ProgressPart progress) {
  const std::int32_t channels = std::max(reader.Info().channels, 1);
  SignalFilter filter(spec, channels);
  const std::int64_t frames = filter.BlockFrames();
  const auto block = static_cast<std::size_t>(frames * channels);
  // Three blocks in flight: the next one read, this one filtered, the last
  // one taken by the sink, each on a thread of its own.
  struct Block {
    std::vector<double> input;
    std::int64_t frames = 0;
    std::vector<double> output;
  };
  Block blocks[3];
  for (Block& each : blocks) each.input.resize(block);
  const auto read = [&](Block& into) { into.frames = reader.Read(into.input.data(), frames); };
  FilterRun run;
  std::future<bool> taken;
  const auto settle = [&] { return !taken.valid() || taken.get(); };
  read(blocks[0]);
  for (std::size_t i = 0;; ++i) {
    Block& current = blocks[i % 3];
    if (current.frames < 0) {
      settle();
      if (reader.Stopped() || progress.StopRequested()) {
        return {FilterRun::Outcome::Stopped, {}, run.frames};
      }
      return {FilterRun::Outcome::ReadFailed, reader.Error(), run.frames};
    }
    std::future<void> next;
    if (current.frames > 0)
      next = std::async(std::launch::async, read, std::ref(blocks[(i + 1) % 3]));
    current.output.clear();
    const std::span<const double> samples(current.input.data(),
                                          static_cast<std::size_t>(current.frames * channels));
    if (current.frames == 0) {
      filter.Finish(current.output);
    } else {
      filter.Feed(samples, current.output);
    }
    const bool ok = settle();
    if (next.valid()) next.get();
    if (!ok) return {FilterRun::Outcome::Refused, {}, run.frames};
    if (progress.StopRequested()) return {FilterRun::Outcome::Stopped, {}, run.frames};
    taken = std::async(std::launch::async,
                       [&sink, samples, &current] { return sink.Take(samples, current.output); });
    run.frames += current.frames;
    progress.Set(reader.Fraction());
    if (current.frames == 0) {
      if (!settle()) return {FilterRun::Outcome::Refused, {}, run.frames};
      return run;
    }
  }
}

}  // namespace korvena
