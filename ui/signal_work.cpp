#include "signal_work.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <numeric>
#include <span>

#include "long_task.h"

namespace {

// The filter of the design order asks for, or why the road refuses it.
struct DesignedFilter {
  bool stopped = false;
  std::optional<korvena::SignalFilterSpec> spec;
  std::string refusal;
};

DesignedFilter FilterOf(const korvena::DesignOrder& order, korvena::ProgressPart progress) {
  DesignedFilter filter;
  const korvena::RoadResult made =
      korvena::MakeDesign(order, [&](korvena::RoadStep) { return progress; });
  if (made.refusal == korvena::RoadRefusal::Stopped || progress.StopRequested()) {
    filter.stopped = true;
    return filter;
  }
  // A design already planned is refused nothing on its way here; were it,
  // it says so in the road's words where it has some.
  if (!made.Ok()) {
    filter.refusal =
        made.message.empty() ? "Ovim filtrom se signal ne može filtrirati." : made.message;
    return filter;
  }
  filter.refusal = korvena::SignalRefusal(order, made.design);
  if (filter.refusal.empty()) filter.spec = korvena::SignalFilterOf(order, made.design);
  return filter;
}

// Why a signal file cannot be read: its content, in the engine's words, or
// the system's reason, in its locale.
QString Reason(const std::string& why, bool content) {
  return content ? QString::fromStdString(why) : QString::fromLocal8Bit(why);
}

// The line that says so, the file named.
QString Unreadable(const QString& path, const std::string& why, bool content) {
  const QString shown = QDir::toNativeSeparators(path);
  if (content) return QStringLiteral("Nije pročitano: %1 — %2").arg(shown, Reason(why, content));
  return QStringLiteral("Nije pročitano: %1 (%2)").arg(shown, Reason(why, content));
}

std::string FileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The part of the signal a file is written of, a block at a time.
class WrittenPart final : public korvena::FilteredSink {
 public:
  WrittenPart(korvena::SignalWriter& writer, std::int32_t channels, SignalPart part)
      : writer_(writer), channels_(std::max(channels, 1)), part_(part) {}

  bool Take(std::span<const double> input, std::span<const double> output) override {
    const std::span<const double> taken = part_ == SignalPart::Read ? input : output;
    return writer_.Write(taken.data(), static_cast<std::int64_t>(taken.size()) / channels_);
  }

 private:
  korvena::SignalWriter& writer_;
  std::int64_t channels_;
  SignalPart part_;
};

}  // namespace

korvena::DesignOrder SignalOrder(const korvena::DesignRequest& request,
                                 const korvena::DesignPlan& plan,
                                 const korvena::DesignOptions& options, const WordChoice& choice) {
  korvena::DesignOrder order;
  order.request = request;
  order.options = options;
  order.options.integers = choice.Integers();
  order.plan = plan;
  // The samples' words are the default 16 bits in and as many out.
  order.output.kind = korvena::OutputKind::Signal;
  return order;
}

std::int32_t SignalRate(const korvena::SignalInfo& info, const korvena::DesignRequest& request) {
  return info.sampleRate > 0 ? info.sampleRate : request.Fs;
}

SignalLook LookAtSignal(const QString& path, const korvena::DesignOrder& order,
                        korvena::ProgressPart progress) {
  NoteFileWork();
  SignalLook look;
  const DesignedFilter filter = FilterOf(order, progress);
  if (filter.stopped) {
    look.stopped = true;
    return look;
  }
  if (!filter.spec) {
    look.problem = QString::fromStdString(filter.refusal);
    return look;
  }
  const korvena::SignalOpened opened = korvena::OpenSignal(FileName(path), progress);
  if (progress.StopRequested()) {
    look.stopped = true;
    return look;
  }
  if (!opened.reader) {
    look.problem = Unreadable(path, opened.error, opened.content);
    return look;
  }
  korvena::SignalReader& reader = *opened.reader;
  look.info = reader.Info();
  korvena::SignalViewBuilder builder(look.info.channels, SignalRate(look.info, order.request),
                                     look.info.frames);
  const korvena::FilterRun run = korvena::RunSignalFilter(reader, *filter.spec, builder, progress);
  switch (run.outcome) {
    case korvena::FilterRun::Outcome::Done: look.view = builder.Finish(); break;
    case korvena::FilterRun::Outcome::ReadFailed:
      look.problem = Unreadable(path, run.error, reader.ContentError());
      break;
    // The view refuses no block: only a stop ends it early.
    case korvena::FilterRun::Outcome::Refused:
    case korvena::FilterRun::Outcome::Stopped: look.stopped = true; break;
  }
  return look;
}

SignalWriting WriteSignalFile(const QString& input, const QString& output,
                              const korvena::DesignOrder& order,
                              const std::string& decimalSeparator, korvena::ProgressPart progress,
                              SignalPart part, std::optional<korvena::SignalEncoding> encoding) {
  NoteFileWork();
  SignalWriting writing;
  ExportOutcome& outcome = writing.outcome;
  const auto stopped = [&] {
    outcome.stopped = true;
    return writing;
  };
  const std::string target = FileName(output);
  const std::optional<korvena::SignalContainer> container =
      encoding ? std::optional(encoding->container) : korvena::ContainerOf(target);
  if (!container) {
    outcome.reason =
        QStringLiteral("ime fajla nema nastavak .wav, .flac, .aiff, .ogg, .csv ili .txt");
    return writing;
  }
  const DesignedFilter filter = FilterOf(order, progress);
  if (filter.stopped) return stopped();
  if (!filter.spec) {
    outcome.reason = QString::fromStdString(filter.refusal);
    return writing;
  }
  const QString source = QDir::toNativeSeparators(input);
  const korvena::SignalOpened opened = korvena::OpenSignal(FileName(input), progress);
  if (progress.StopRequested()) return stopped();
  if (!opened.reader) {
    outcome.reason = QStringLiteral("%1: %2").arg(source, Reason(opened.error, opened.content));
    return writing;
  }
  korvena::SignalReader& reader = *opened.reader;
  const korvena::SignalInfo& info = reader.Info();
  korvena::SignalLayout layout;
  layout.channels = info.channels;
  layout.sampleRate = SignalRate(info, order.request);
  layout.header = info.header;
  layout.separator = info.text ? info.separator : ',';
  layout.decimalSeparator = decimalSeparator;
  // The stop reaches the writer too: while it waits for a FIFO's reader or
  // for room in it, and before each write.
  const korvena::SignalOutput opening = korvena::OpenSignalOutput(
      target, encoding.value_or(korvena::EncodingFor(*container, info)), layout, progress);
  if (!opening.writer) {
    if (progress.StopRequested()) return stopped();
    outcome.reason = QString::fromLocal8Bit(opening.error);
    return writing;
  }
  korvena::SignalWriter& writer = *opening.writer;
  WrittenPart sink(writer, info.channels, part);
  const korvena::FilterRun run = korvena::RunSignalFilter(reader, *filter.spec, sink, progress);
  // Destroyed uncommitted, the writer removes its temporary file.
  switch (run.outcome) {
    case korvena::FilterRun::Outcome::Done: break;
    case korvena::FilterRun::Outcome::ReadFailed:
      outcome.reason =
          QStringLiteral("%1: %2").arg(source, Reason(run.error, reader.ContentError()));
      return writing;
    case korvena::FilterRun::Outcome::Refused:
    case korvena::FilterRun::Outcome::Stopped:
      if (writer.Stopped() || progress.StopRequested()) return stopped();
      outcome.reason = QString::fromLocal8Bit(writer.Error());
      return writing;
  }
  if (!writer.Commit()) {
    if (writer.Stopped()) return stopped();
    outcome.reason = QString::fromLocal8Bit(writer.Error());
    return writing;
  }
  const std::vector<std::int64_t>& clipped = writer.Clipped();
  writing.clipped = std::accumulate(clipped.begin(), clipped.end(), std::int64_t{0});
  outcome.written = true;
  return writing;
}
