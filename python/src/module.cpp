// korvena._korvena: the engine for Python, on the road every front takes
// (korvena/road.h). The package's __init__.py checks the keywords and words
// the refusals; this module takes plain values, runs the road with the GIL
// released on a thread of its own, and stops it at Ctrl+C.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "korvena/analysis.h"
#include "korvena/design_file.h"
#include "korvena/engine.h"
#include "korvena/export.h"
#include "korvena/file_input.h"
#include "korvena/file_output.h"
#include "korvena/fir_core.h"
#include "korvena/road.h"
#include "korvena/signal_filter.h"

namespace py = pybind11;

namespace {

using korvena::DesignOrder;
using korvena::RoadRefusal;
using korvena::RoadResult;

// How often the waiting thread looks for Ctrl+C, ms.
constexpr auto kSignalPoll = std::chrono::milliseconds(50);

// A refusal of the engine's, in its words: ValueError in Python.
struct Refused {
  // May be thrown on the worker thread as well: Interruptible carries it back to the calling
  // thread, where the module's translator turns it into ValueError.
  std::string message;
};

// Runs work on a thread of its own with the GIL released; this thread looks
// for a signal (Ctrl+C) meanwhile, and on one asks the work to stop, waits
// for it and raises what the signal's handler raised (KeyboardInterrupt).
template <typename Result>
Result Interruptible(const std::function<Result(korvena::ProgressPart)>& work) {
  // The work runs without the GIL, so it must not touch Python objects. It may use the caller's
  // locals by reference, because the thread is joined before this function returns.
  korvena::Progress progress;
  // The worker alone writes result and failure, and they are read only after the join, so they
  // need no lock of their own.
  std::optional<Result> result;
  std::exception_ptr failure;
  bool interrupted = false;
  {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    // Declared inside the block so that its destructor takes the GIL back after the join. The code
    // below the block raises Python errors and needs it.
    py::gil_scoped_release release;
    // An exception that left the thread's function would end the whole process, so every one is
    // caught and kept for the calling thread.
    std::thread worker([&] {
      try {
        result.emplace(work(korvena::ProgressPart(&progress)));
      } catch (...) {
        failure = std::current_exception();
      }
      // Setting done under the mutex closes the gap in which the waiting thread has tested the
      // flag but is not yet asleep, where it would miss the notice.
      const std::lock_guard lock(mutex);
      done = true;
      ended.notify_one();
    });
    std::unique_lock lock(mutex);
    // wait_for returns the predicate's value: true ends the loop at once when the work is done,
    // and false after a timeout leads to a look for signals.
    while (!ended.wait_for(lock, kSignalPoll, [&] { return done; })) {
      // The mutex is released before asking for the GIL, which another Python thread may hold for
      // long; otherwise a worker that has finished could not set done in the meantime.
      lock.unlock();
      {
        const py::gil_scoped_acquire acquire;
        // PyErr_CheckSignals runs the Python handler and leaves its exception pending. After the
        // first one it is not called again, so that this exception stays in place until it is
        // raised below, while the loop goes on waiting for the worker to notice the stop.
        if (!interrupted && PyErr_CheckSignals() != 0) {
          interrupted = true;
          progress.RequestStop();
        }
      }
      lock.lock();
    }
    lock.unlock();
    worker.join();
  }
  // The interrupt comes before any failure or result, since work that was stopped may have
  // returned something partial or thrown because of the stop.
  if (interrupted) throw py::error_already_set();
  if (failure) std::rethrow_exception(failure);
  // Reached only when the work returned normally, so result holds a value.
  return std::move(*result);
}

// Lines each ended by "\n": what korvena-report prints.
class TextSink final : public korvena::ReportSink {
 public:
  // Each piece of text checks the stop first; returning false tells the writer to give up. What
  // was gathered until then stays in all, for the caller to drop.
  explicit TextSink(korvena::ProgressPart stop) : stop_(stop) {}
  bool Line(std::string_view text) override {
    if (stop_.StopRequested()) return false;
    all.append(text).append(1, '\n');
    return true;
  }
  bool Bytes(std::string_view bytes) override {
    if (stop_.StopRequested()) return false;
    all.append(bytes);
    return true;
  }
  std::string all;

 private:
  korvena::ProgressPart stop_;
};

// The road's refusals, in the user's words.
std::string RefusalText(const RoadResult& result) {
  // Three of the refusals are worded here. For the last three the engine's own message is used, as
  // it is for a value outside the enumeration.
  switch (result.refusal) {
    case RoadRefusal::None: return {};
    case RoadRefusal::CountTooLarge:
      return "the number of coefficients does not fit in a 32-bit count";
    case RoadRefusal::TooLongToMeasure:
      return "the response is measured for at most " + std::to_string(korvena::kMaxAnalysedCount) +
             " coefficients";
    case RoadRefusal::Unmeasurable: return "the response of this design cannot be measured";
    case RoadRefusal::NotMet:
    case RoadRefusal::Stopped:
    case RoadRefusal::Unwritable: return result.message;
  }
  return result.message;
}

// A design the road made, with what it asked for.
struct Made {
  DesignOrder order;                             // request, options, the plan made, or taps given
  korvena::MadeDesign design;                    // the plan, the word and the figures
  bool measured = false;                         // design.figures were measured (short enough)
  std::optional<korvena::IntegerWord> recorded;  // the word a design file records
};

// Makes order's design with its summary's figures where it is short enough
// to measure, else its plan alone; a refusal is raised.
Made MakeMeasured(DesignOrder order) {
  // Asks for the summary first, which brings the measured figures with the design. Should the
  // response be too long to measure, the same order is made again as a report, which gives the
  // plan without figures. Both lambdas hold order by reference, and each has ended before order is
  // changed or moved.
  order.output.kind = korvena::OutputKind::Summary;
  RoadResult result = Interruptible<RoadResult>([&](korvena::ProgressPart part) {
    return korvena::MakeDesign(order, korvena::SharedProgress(part, 0.9));
  });
  if (result.refusal == RoadRefusal::TooLongToMeasure) {
    // The plan alone of a design too long to measure: never a shortest one,
    // whose search stops well within the measured bound.
    order.output.kind = korvena::OutputKind::Report;
    result = Interruptible<RoadResult>([&](korvena::ProgressPart part) {
      return korvena::MakeDesign(order, korvena::SharedProgress(part, 0.9));
    });
  }
  if (!result.Ok()) throw Refused{RefusalText(result)};
  Made made;
  // The output kind still tells which of the two attempts succeeded, so it has to be read before
  // order is moved away below.
  made.measured = order.output.kind == korvena::OutputKind::Summary;
  made.design = std::move(result.design);
  made.order = std::move(order);
  return made;
}

// Builds the request that Design and Measure share. The input messages are joined with newlines
// into one refusal, so the user sees all of them at once and not just the first.
korvena::DesignRequest Request(const std::string& kind, std::int32_t fs, std::int32_t f1,
                               std::int32_t f2, std::int32_t df, std::int32_t attenuation) {
  const auto named = korvena::FilterKindNamed(kind);
  if (!named) throw Refused{"unknown kind"};
  korvena::DesignRequest request{*named, fs, f1, f2, df, attenuation};
  std::string messages;
  for (const std::string_view message : korvena::ValidateInputs(*named, f1, f2, df, fs)) {
    if (!messages.empty()) messages += '\n';
    messages += message;
  }
  if (!messages.empty()) throw Refused{messages};
  return request;
}

// Without bits there is no integer word, and a scale given alone has no effect here.
std::optional<korvena::IntegerWord> Word(std::optional<std::int32_t> bits,
                                         std::optional<std::string> scale) {
  if (!bits) return std::nullopt;
  korvena::Scaling scaling = korvena::Scaling::Pow2;
  // An empty optional compares unequal to "none", so a scale left out gives Pow2, as does any
  // other word.
  if (scale == "none") scaling = korvena::Scaling::None;
  return korvena::IntegerWord{*bits, scaling};
}

// Unlike Word, this keeps "not given" apart from a choice, because IntegersFor receives the scale
// as an optional of its own.
std::optional<korvena::Scaling> ScalingNamed(const std::optional<std::string>& scale) {
  if (!scale) return std::nullopt;
  return *scale == "none" ? korvena::Scaling::None : korvena::Scaling::Pow2;
}

Made Design(const std::string& kind, std::int32_t fs, std::int32_t f1, std::int32_t f2,
            std::int32_t df, std::int32_t attenuation, const std::string& window,
            std::optional<double> beta, const std::string& length, bool shortest,
            std::optional<std::int32_t> bits, std::optional<std::string> scale) {
  DesignOrder order;
  order.request = Request(kind, fs, f1, f2, df, attenuation);
  // Only "keep-even" keeps an even count; any other word means raising it to odd.
  order.options.parity =
      length == "keep-even" ? korvena::EvenCount::Keep : korvena::EvenCount::RaiseToOdd;
  // "auto" leaves the option empty, which the options property reports as "auto" again.
  if (window != "auto") order.options.window = korvena::WindowNamed(window);
  order.options.beta = beta;
  order.options.shortest = shortest;
  order.options.integers = Word(bits, std::move(scale));
  return MakeMeasured(std::move(order));
}

// Only the reading and the making run on a worker thread and can be interrupted; the file's text
// is parsed in between on the calling thread.
Made Load(const std::string& path) {
  const korvena::FileRead read = Interruptible<korvena::FileRead>(
      [&](korvena::ProgressPart part) { return korvena::ReadWholeFile(path, part); });
  if (!read.Ok()) {
    // The shift by 20 turns the limit from bytes into whole MiB.
    throw Refused{read.outcome == korvena::FileRead::Outcome::TooLarge
                      ? "larger than " + std::to_string(korvena::kMaxReadBytes >> 20) + " MiB"
                      : read.Failure()};
  }
  korvena::DesignFileRead file = korvena::ReadDesignFile(read.bytes);
  if (!file.file) throw Refused{file.error};
  DesignOrder order;
  order.request = file.file->request;
  order.options = file.file->options;
  // The plan comes from the file with the request and options, so the order already holds one when
  // it is made.
  order.plan = file.file->plan;
  Made made = MakeMeasured(std::move(order));
  // Keeps the file's integer word apart from one asked for in a call, since Export treats the two
  // differently. It is read from made.order because the local order has been moved from.
  made.recorded = made.order.options.integers;
  return made;
}

Made Measure(const std::vector<double>& taps, const std::string& kind, std::int32_t fs,
             std::int32_t f1, std::int32_t f2, std::int32_t df, std::int32_t attenuation,
             std::optional<std::int32_t> bits, std::optional<std::string> scale) {
  // The taps are checked for linear phase before anything else, so unsuitable ones are refused
  // whatever the request says.
  if (const std::string why = korvena::LinearPhaseRefusal(taps); !why.empty()) throw Refused{why};
  DesignOrder order;
  order.request = Request(kind, fs, f1, f2, df, attenuation);
  // Taps in the order stand in place of a plan. Functions that take a Made therefore look at
  // order.taps before they use design.plan.
  order.taps = taps;
  order.options.integers = Word(bits, std::move(scale));
  return MakeMeasured(std::move(order));
}

// The figures of a summary, as Python's dictionary gives them.
py::dict Summary(const Made& made) {
  py::dict summary;
  const auto figure = [](const std::optional<double>& value) -> py::object {
    return value ? py::cast(*value) : py::none();
  };
  const korvena::MadeDesign& design = made.design;
  // Both keys are present in every summary; None marks a figure that was not measured, so callers
  // need not test for missing keys.
  if (!made.measured || !design.figures) {
    summary["attained_db"] = py::none();
    summary["ripple_db"] = py::none();
  } else {
    summary["attained_db"] = figure(design.figures->attained.db);
    summary["ripple_db"] = figure(design.figures->passBandRippleDb);
  }
  const std::int64_t count = made.order.taps ? static_cast<std::int64_t>(made.order.taps->size())
                                             : std::int64_t{design.plan->count};
  // The delay of a symmetric filter is (N − 1)/2 samples. Converting before the division keeps the
  // half: 107 taps give 53.0 and 106 give 52.5.
  summary["delay_samples"] = static_cast<double>(count - 1) / 2;
  // The two integer keys exist only when the design has an integer word; within them, None again
  // means not measured or not found.
  if (made.order.options.integers) {
    const auto& figures = design.figures;
    summary["integers_attained_db"] = made.measured && figures && figures->quantised
                                          ? figure(figures->quantised->attained.db)
                                          : py::object(py::none());
    summary["smallest_bits"] =
        made.measured && figures && figures->smallestWord && figures->smallestWord->bits
            ? py::object(py::cast(*figures->smallestWord->bits))
            : py::object(py::none());
  }
  return summary;
}

// The taps of the design, or those given.
std::vector<double> Taps(const Made& made) {
  // Given taps are returned as they are. Without them the plan must be present, and the
  // coefficients are generated from it one by one.
  if (made.order.taps) return *made.order.taps;
  const korvena::DesignPlan& plan = *made.design.plan;
  const korvena::CoefficientGenerator generator(made.order.request.Kind, plan);
  std::vector<double> taps(static_cast<std::size_t>(plan.count));
  for (std::int32_t k = 0; k < plan.count; ++k) taps[static_cast<std::size_t>(k)] = generator.At(k);
  return taps;
}

// values as a NumPy array that owns them.
py::array_t<double> Owned(std::vector<double> values) {
  // The vector moves to the heap so that its memory outlives this call. With the capsule as the
  // array's base, NumPy uses that memory without copying, and the vector is deleted once the last
  // reference to the capsule goes.
  auto* owned = new std::vector<double>(std::move(values));
  const py::capsule free(owned,
                         [](void* pointer) { delete static_cast<std::vector<double>*>(pointer); });
  return py::array_t<double>(static_cast<py::ssize_t>(owned->size()), owned->data(), free);
}

// The order for an output of the design made: its plan kept, so that
// nothing is searched again, unless the output works the search out.
DesignOrder OrderFor(const Made& made, korvena::DesignOutput output) {
  DesignOrder order = made.order;
  // These outputs print how the search went, so for a shortest design they need the search itself
  // and not just its result.
  const bool working =
      output.kind == korvena::OutputKind::Working ||
      (output.kind == korvena::OutputKind::Export && korvena::IsLabReport(output.format));
  // Given taps have no plan to hand on. For a shortest design shown with its working, the order's
  // plan is left as it was.
  if (!(working && order.options.shortest) && !order.taps) order.plan = made.design.plan;
  order.output = std::move(output);
  return order;
}

// What WriteDesign writes of order, as korvena-report prints it.
std::string Written(DesignOrder order) {
  return Interruptible<std::string>([&](korvena::ProgressPart part) {
    // Making the design reports into the first half of the progress. The sink gets the whole part,
    // which it uses only to see a stop.
    const RoadResult made =
        korvena::MakeDesign(order, korvena::SharedProgress(part.Sub(0, 0.5), 0.9));
    if (!made.Ok()) throw Refused{RefusalText(made)};
    TextSink sink(part);
    if (!korvena::WriteDesign(order, made.design, sink)) {
      // The empty text never reaches the caller: the stop was requested by Interruptible, which
      // raises the interrupt in place of the result.
      if (part.StopRequested()) return std::string();
      throw Refused{"the output cannot be written"};
    }
    return std::move(sink.all);
  });
}

// Lines ended by "\r\n" instead of "\n".
std::string WithCrLf(const std::string& text) {
  std::string out;
  // Leaves room for one extra byte in every 40, which suits lines of about that length; shorter
  // lines merely make the string grow.
  out.reserve(text.size() + text.size() / 40);
  for (const char c : text) {
    // Expects bare "\n" line ends; text that already had "\r\n" would come out with the "\r"
    // doubled.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string Report(const Made& made, const std::string& separator, bool crlf) {
  // The report is written from a plan, which taps given do not have.
  if (made.order.taps) throw Refused{"taps given have no report"};
  korvena::DesignOutput output;
  output.kind = korvena::OutputKind::Report;
  output.decimalSeparator = separator;
  const std::string text = Written(OrderFor(made, output));
  return crlf ? WithCrLf(text) : text;
}

py::object Export(const Made& made, const std::string& name, std::optional<std::int32_t> bits,
                  std::optional<std::string> scale, bool floats,
                  std::optional<std::int32_t> inputBits, std::optional<std::int32_t> outputBits,
                  std::optional<std::string> designName, bool crlf, const std::string& separator) {
  auto format = korvena::ExportFormatNamed(name);
  if (!format) throw Refused{"unknown format"};
  // The format's name must be known even when floats then replaces it with the C float one.
  if (floats) format = korvena::ExportFormat::CFloat;
  korvena::DesignOutput output;
  output.kind = korvena::OutputKind::Export;
  // From here on the format is fixed, and OrderFor reads it to decide whether the output needs the
  // search.
  output.format = *format;
  output.decimalSeparator = separator;
  output.details.name = designName.value_or(std::string(korvena::kDefaultDesignName));
  output.details.inputBits = inputBits.value_or(korvena::kDefaultSampleBits);
  output.details.outputBits = outputBits;
  DesignOrder order = OrderFor(made, output);
  // The word as korvena-report's --bits and --scale give it: the design's
  // own where it was made with one.
  const auto& designed = made.order.options.integers;
  order.options.integers = korvena::IntegersFor(
      *format, false,
      bits ? bits : (designed && !made.recorded ? std::optional(designed->bits) : std::nullopt),
      scale ? ScalingNamed(scale)
            : (designed && !made.recorded ? std::optional(designed->scaling) : std::nullopt),
      made.recorded);
  const std::string text = Written(std::move(order));
  // A PDF is binary and goes back as bytes: py::str would have to decode it as UTF-8, and changing
  // its line ends would damage it. The crlf choice therefore does not apply to it.
  if (*format == korvena::ExportFormat::Pdf) return py::bytes(text);
  return py::str(crlf ? WithCrLf(text) : text);
}

void Save(const Made& made, const std::string& path) {
  if (made.order.taps) throw Refused{"taps given are no design to save"};
  korvena::DesignOutput output;
  output.kind = korvena::OutputKind::Export;
  output.format = korvena::ExportFormat::Korvena;
  DesignOrder order = OrderFor(made, output);
  // The worker returns the failure as text, empty on success, so that one place below can put the
  // path in front of it.
  const std::string failure = Interruptible<std::string>([&](korvena::ProgressPart part) {
    const RoadResult result = korvena::MakeDesign(order);
    if (!result.Ok()) return RefusalText(result);
    korvena::FileWriter file(path, part);
    if (!file.Open()) return file.Failure();
    korvena::LineOutput lines(file, "\n", part);
    // The order matters: Commit is reached only after the whole design was written and the
    // buffered lines were flushed. If any of the three fails, the rest are skipped and the file's
    // own reason is returned.
    if (korvena::WriteDesign(order, result.design, lines) && lines.Flush() && file.Commit()) {
      return std::string();
    }
    return file.Failure();
  });
  if (!failure.empty()) throw Refused{"cannot write " + path + ": " + failure};
}

// The filter of the design made, or of taps given, with integers as asked.
korvena::SignalFilterSpec FilterOf(const Made* made, const std::vector<double>* taps, bool align,
                                   std::optional<std::int32_t> bits,
                                   std::optional<std::string> scale, std::int32_t inputBits,
                                   std::optional<std::int32_t> outputBits) {
  DesignOrder order;
  // Either made or taps must be given; taps is dereferenced when made is null.
  if (made != nullptr) {
    korvena::DesignOutput output;
    order = OrderFor(*made, output);
  } else {
    order.taps = *taps;
  }
  // Set after the branch so that both sources end up with the same kind of output, whatever
  // OrderFor was given.
  order.output.kind = korvena::OutputKind::Signal;
  order.output.align = align;
  order.output.details.inputBits = inputBits;
  order.output.details.outputBits = outputBits;
  // The integers come from this call's bits and scale alone; the word the design was made with is
  // not carried over.
  order.options.integers = korvena::IntegersFor(std::nullopt, true, bits, ScalingNamed(scale));
  // Runs directly on the calling thread, so unlike the other makers it holds the GIL and does not
  // look for Ctrl+C.
  const RoadResult result = korvena::MakeDesign(order);
  if (!result.Ok()) throw Refused{RefusalText(result)};
  if (const std::string why = korvena::SignalRefusal(order, result.design); !why.empty()) {
    throw Refused{why};
  }
  return korvena::SignalFilterOf(order, result.design);
}

// Filters x, frames by channels (a channel for 1-D), as korvena-report
// --filter does: doubles, or integers given as integers when integers.
template <typename Sample>
py::array Filtered(const korvena::SignalFilterSpec& spec, const py::array& given) {
  // Converts to the sample type in C order, which lays the channels of a frame side by side:
  // sample c of frame f is at f · channels + c. When the conversion fails, the Python error is
  // already set and is raised as it stands.
  const auto x = py::array_t<Sample, py::array::c_style | py::array::forcecast>::ensure(given);
  if (!x) throw py::error_already_set();
  const py::buffer_info info = x.request();
  // An array without dimensions counts as no frames, and a one-dimensional one as a single
  // channel.
  const std::size_t frames = info.ndim >= 1 ? static_cast<std::size_t>(info.shape[0]) : 0;
  const std::size_t channels = info.ndim == 2 ? static_cast<std::size_t>(info.shape[1]) : 1;
  const auto* data = static_cast<const Sample*>(info.ptr);
  // Copied while the GIL is held, so the worker reads memory that no Python thread can change or
  // free meanwhile.
  const std::vector<Sample> samples(data, data + frames * channels);
  // A stop is looked for between blocks, so the block size of 65536 frames bounds how long an
  // interrupt waits.
  constexpr std::size_t kBlock = std::size_t{1} << 16;
  std::vector<Sample> out = Interruptible<std::vector<Sample>>([&](korvena::ProgressPart part) {
    // An array with zero channels still gets a filter for one, as the count passed is at least 1.
    korvena::SignalFilter filter(spec,
                                 static_cast<std::int32_t>(std::max<std::size_t>(channels, 1)));
    std::vector<Sample> y;
    y.reserve(samples.size());
    for (std::size_t at = 0; at < frames; at += kBlock) {
      // The partial output is dropped, as Interruptible raises the interrupt instead of returning
      // it.
      if (part.StopRequested()) return y;
      // The last block is cut to what is left: 70000 frames are fed as 65536 and then 4464.
      // Offsets and lengths are multiplied by channels because the span counts samples, not
      // frames.
      const std::span<const Sample> block(samples.data() + at * channels,
                                          std::min(kBlock, frames - at) * channels);
      if constexpr (std::is_same_v<Sample, double>) {
        filter.Feed(block, y);
      } else {
        filter.FeedIntegers(block, y);
      }
      part.Set(static_cast<double>(at) / static_cast<double>(std::max<std::size_t>(frames, 1)));
    }
    // Called once after the last block, it completes y; the copy below expects as many samples as
    // were given.
    if constexpr (std::is_same_v<Sample, double>) {
      filter.Finish(y);
    } else {
      filter.FinishIntegers(y);
    }
    return y;
  });
  // The result takes the shape of the input, so one-dimensional input returns one-dimensional
  // output.
  std::vector<py::ssize_t> shape(info.shape.begin(), info.shape.end());
  py::array_t<Sample> result(shape);
  std::copy(out.begin(), out.end(), result.mutable_data());
  return result;
}

py::array Filter(const korvena::SignalFilterSpec& spec, const py::array& x, bool integers) {
  // The flag alone picks the sample type, and the array is converted to it whatever its own type
  // is.
  if (integers) return Filtered<std::int64_t>(spec, x);
  return Filtered<double>(spec, x);
}

}  // namespace

PYBIND11_MODULE(_korvena, module) {
  module.doc() = "Korvena's engine; see the korvena package for its Python front.";
  // Only Refused is handled here. Any other exception leaves the lambda when it is rethrown, and
  // pybind11 then tries its other translators.
  py::register_exception_translator([](std::exception_ptr pointer) {
    try {
      if (pointer) std::rethrow_exception(pointer);
    } catch (const Refused& refused) {
      PyErr_SetString(PyExc_ValueError, refused.message.c_str());
    }
  });

  py::class_<Made>(module, "Made")
      .def_property_readonly("count",
                             [](const Made& made) -> std::int64_t {
                               return made.order.taps
                                          ? static_cast<std::int64_t>(made.order.taps->size())
                                          : made.design.plan->count;
                             })
      .def_property_readonly(
          "window",
          [](const Made& made) -> py::object {
            // Taps that were measured have no plan, so their window and shape are None.
            if (!made.design.plan) return py::none();
            return py::str(std::string(korvena::WindowName(made.design.plan->window)));
          })
      .def_property_readonly("beta",
                             [](const Made& made) -> py::object {
                               if (!made.design.plan) return py::none();
                               // Only the two Kaiser windows have a shape: the table's is the
                               // constant, the adjustable one's is kept in the plan.
                               switch (made.design.plan->window) {
                                 case korvena::WindowKind::Kaiser:
                                   return py::cast(korvena::kKaiserBeta);
                                 case korvena::WindowKind::AdjustableKaiser:
                                   return py::cast(made.design.plan->beta);
                                 default: return py::none();
                               }
                             })
      .def_property_readonly("request",
                             [](const Made& made) {
                               const korvena::DesignRequest& r = made.order.request;
                               return py::make_tuple(std::string(korvena::FilterName(r.Kind)), r.Fs,
                                                     r.F1, r.F2, r.Df, r.Attenuation);
                             })
      .def_property_readonly(
          "options",
          [](const Made& made) {
            const korvena::DesignOptions& o = made.order.options;
            return py::make_tuple(
                o.window ? std::string(korvena::WindowName(*o.window)) : "auto",
                o.beta ? py::cast(*o.beta) : py::none(), std::string(korvena::ParityName(o.parity)),
                o.shortest, o.integers ? py::cast(o.integers->bits) : py::none(),
                o.integers ? py::cast(std::string(korvena::ScalingName(o.integers->scaling)))
                           : py::none());
          })
      .def_property_readonly("word",
                             [](const Made& made) -> py::object {
                               // Needs both the word asked for and the one the engine made; bits
                               // and shift are taken from the latter.
                               if (!made.order.options.integers || !made.design.word)
                                 return py::none();
                               return py::make_tuple(made.design.word->bits,
                                                     made.design.word->shift);
                             })
      .def("taps", [](const Made& made) { return Owned(Taps(made)); })
      .def("integers",
           [](const Made& made) -> py::object {
             if (!made.order.options.integers || !made.design.word) return py::none();
             std::vector<double> taps = Taps(made);
             py::array_t<std::int64_t> integers(static_cast<py::ssize_t>(taps.size()));
             auto* out = integers.mutable_data();
             for (std::size_t k = 0; k < taps.size(); ++k) {
               // Uses the same word as the "word" property reports, so a caller can relate these
               // integers to its shift.
               out[k] = korvena::Quantise(taps[k], *made.design.word);
             }
             return integers;
           })
      .def("summary", &Summary)
      .def("report", &Report)
      .def("export", &Export)
      .def("save", &Save)
      .def("filter_spec", [](const Made& made, bool align, std::optional<std::int32_t> bits,
                             std::optional<std::string> scale, std::int32_t inputBits,
                             std::optional<std::int32_t> outputBits) {
        return FilterOf(&made, nullptr, align, bits, std::move(scale), inputBits, outputBits);
      });

  // Registered without a constructor or members: Python gets one from filter_spec or
  // taps_filter_spec and can only hand it on to filter, which may use it for many signals.
  py::class_<korvena::SignalFilterSpec>(module, "FilterSpec");

  module.def("design", &Design);
  module.def("load", &Load);
  module.def("measure", &Measure);
  module.def(
      "taps_filter_spec", [](const std::vector<double>& taps, bool align,
                             std::optional<std::int32_t> bits, std::optional<std::string> scale,
                             std::int32_t inputBits, std::optional<std::int32_t> outputBits) {
        // The pointer to taps is needed during this call only, since FilterOf copies them into its
        // order.
        return FilterOf(nullptr, &taps, align, bits, std::move(scale), inputBits, outputBits);
      });
  module.def("filter", &Filter);
  // Why a design's name cannot be used, as the command line words it; empty
  // when it can.
  module.def("name_problem", [](const std::string& name) -> std::string {
    // The phrases lack a subject, so that the caller can put the name in front of them.
    switch (korvena::CheckDesignName(name)) {
      case korvena::NameProblem::None: return "";
      case korvena::NameProblem::NotAnIdentifier:
        return "is not an identifier: a letter first, then letters, digits and single "
               "underscores, not ending in one";
      case korvena::NameProblem::VhdlKeyword: return "is a reserved word of VHDL";
      case korvena::NameProblem::VerilogKeyword: return "is a keyword of Verilog or SystemVerilog";
      case korvena::NameProblem::CKeyword: return "is a keyword of C or C++";
      case korvena::NameProblem::UsedInFiles: return "is a name the generated files use themselves";
    }
    return "";
  });
  // Exposes the engine's limits as module attributes, so that Python code can read them without
  // keeping its own copies.
  module.attr("MAX_SAMPLE_BITS") = korvena::kMaxSampleBits;
  module.attr("MAX_OUTPUT_BITS") = korvena::kMaxOutputBits;
  module.attr("MIN_BITS") = korvena::kMinWordBits;
  module.attr("MAX_BITS") = korvena::kMaxWordBits;
}
