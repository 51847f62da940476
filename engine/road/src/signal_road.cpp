/*
 * Runs a designed filter over the signal in a file, either into a new file or into the data of a
 * view. Both paths go the same way: the design is checked, the input opened, the filter run into a
 * FilteredSink, and Ran turns the run's outcome into the SignalFiling handed back. That filing
 * carries the state from step to step: a step that fails sets its outcome and error. A written
 * file is committed last, once the filing is still Ok after the run.
 */
#include "korvena/signal_road.h"

#include <algorithm>
#include <span>
#include <utility>

#include "korvena/signal_filter.h"

namespace korvena {
namespace {

using Outcome = SignalFiling::Outcome;

SignalFiling Ended(Outcome outcome, std::string error = {}, bool content = false) {
  SignalFiling filing;
  filing.outcome = outcome;
  filing.error = std::move(error);
  filing.content = content;
  return filing;
}

// The filter of the design, or the filing that says why there is none.
std::optional<SignalFiling> Refusal(const DesignOrder& order, const MadeDesign& made) {
  if (std::string why = SignalRefusal(order, made); !why.empty()) {
    return Ended(Outcome::Refused, std::move(why));
  }
  return std::nullopt;
}

// The input opened, or why it cannot be.
SignalOpened Open(const std::string& in, const ProgressPart& progress, SignalFiling& filing) {
  SignalOpened opened = OpenSignal(in, progress);
  // The stop is asked about first, so that an opening cut short is told as Stopped and not as an
  // unreadable file.
  if (progress.StopRequested()) {
    filing = Ended(Outcome::Stopped);
  } else if (!opened.reader) {
    filing = Ended(Outcome::Unreadable, opened.error, opened.content);
  } else {
    filing.info = opened.reader->Info();
  }
  return opened;
}

// The filing after a run of the filter into a sink of the writer's, or the
// view's.
void Ran(const FilterRun& run, const SignalReader& reader, const ProgressPart& progress,
         const std::string& writerError, bool writerStopped, SignalFiling& filing) {
  switch (run.outcome) {
    case FilterRun::Outcome::Done: return;
    case FilterRun::Outcome::ReadFailed:
      filing.outcome = Outcome::Unreadable;
      filing.error = run.error;
      filing.content = reader.ContentError();
      return;
    case FilterRun::Outcome::Refused:
    case FilterRun::Outcome::Stopped:
      // Refused means that the sink returned false, which a writer does for a failed write and for
      // a stop alike. Only when neither the writer nor progress knows of a stop is the writer's
      // error reported.
      if (writerStopped || progress.StopRequested()) {
        filing.outcome = Outcome::Stopped;
      } else {
        filing.outcome = Outcome::Unwritable;
        filing.error = writerError;
      }
      return;
  }
}

// The input or the output of the filter, into the file written.
class Written final : public FilteredSink {
 public:
  Written(SignalWriter& writer, std::int32_t channels, bool input)
      : writer_(writer), channels_(std::max(channels, 1)), input_(input) {}
  bool Take(std::span<const double> in, std::span<const double> out) override {
    // With input set the filter still runs, but the unfiltered samples are stored. The two spans
    // may differ in length within one call, so the frames are counted from the one taken: 12
    // values of 2 channels are 6 frames.
    const std::span<const double> taken = input_ ? in : out;
    return writer_.Write(taken.data(), static_cast<std::int64_t>(taken.size()) / channels_);
  }

 private:
  SignalWriter& writer_;
  std::int64_t channels_;
  bool input_;
};

}  // namespace

// The file's own rate wins; Fs stands in where the file states none, as text does.
std::int32_t SignalRate(const SignalInfo& info, const DesignRequest& request) {
  return info.sampleRate > 0 ? info.sampleRate : request.Fs;
}

SignalFiling WriteFilteredSignal(const DesignOrder& order, const MadeDesign& made,
                                 const std::string& in, const std::string& out,
                                 const std::string& decimalSeparator, ProgressPart progress,
                                 std::optional<SignalEncoding> encoding, bool input) {
  // A given encoding decides the container whatever the name of out; otherwise the extension does,
  // and an unknown one ends the work before the input is opened.
  const std::optional<SignalContainer> container =
      encoding ? std::optional(encoding->container) : ContainerOf(out);
  if (!container) return Ended(Outcome::NoFormat);
  if (auto refused = Refusal(order, made)) return std::move(*refused);
  SignalFiling filing;
  const SignalOpened opened = Open(in, progress, filing);
  if (!opened.reader) return filing;
  SignalReader& reader = *opened.reader;
  const SignalInfo& info = reader.Info();
  filing.encoding = encoding.value_or(EncodingFor(*container, info));
  SignalLayout layout;
  layout.channels = info.channels;
  layout.sampleRate = SignalRate(info, order.request);
  layout.header = info.header;
  layout.separator = info.text ? info.separator : ',';
  layout.decimalSeparator = decimalSeparator;
  // The rate is still 0 when text input meets a request without Fs. Text output can do without a
  // rate, audio cannot, and this is settled before the output is opened.
  if (filing.encoding.container != SignalContainer::Text && layout.sampleRate <= 0) {
    filing.outcome = Outcome::NoRate;
    return filing;
  }
  SignalOutput output = OpenSignalOutput(out, filing.encoding, layout, progress);
  if (!output.writer) {
    filing.outcome = progress.StopRequested() ? Outcome::Stopped : Outcome::Unwritable;
    filing.error = output.error;
    return filing;
  }
  SignalWriter& writer = *output.writer;
  Written sink(writer, info.channels, input);
  const FilterRun run = RunSignalFilter(reader, SignalFilterOf(order, made), sink, progress);
  // Destroyed uncommitted, the writer leaves nothing.
  Ran(run, reader, progress, writer.Error(), writer.Stopped(), filing);
  if (!filing.Ok()) return filing;
  // A run that is Done may still fail here, while the end of the file is written, so the outcome
  // is set anew.
  if (!writer.Commit()) {
    filing.outcome = writer.Stopped() ? Outcome::Stopped : Outcome::Unwritable;
    filing.error = writer.Error();
    return filing;
  }
  filing.clipped = writer.Clipped();
  return filing;
}

SignalLooked ViewFilteredSignal(const DesignOrder& order, const MadeDesign& made,
                                const std::string& in, ProgressPart progress) {
  SignalLooked looked;
  if (auto refused = Refusal(order, made)) {
    looked.filing = std::move(*refused);
    return looked;
  }
  const SignalOpened opened = Open(in, progress, looked.filing);
  if (!opened.reader) return looked;
  SignalReader& reader = *opened.reader;
  const SignalInfo& info = reader.Info();
  SignalViewBuilder builder(info.channels, SignalRate(info, order.request), info.frames);
  const FilterRun run = RunSignalFilter(reader, SignalFilterOf(order, made), builder, progress);
  // With no writer behind the view, a stop is known from the run's progress alone.
  Ran(run, reader, progress, {}, false, looked.filing);
  if (looked.filing.Ok()) looked.view = builder.Finish();
  return looked;
}

}  // namespace korvena
