/*
 * Filters a signal file through the engine for the window, either to get a view of the result or
 * to write it to another file. Both jobs run the same way: announce the file work, make the design
 * from the order, hand it with the file's name to one engine call, and translate the engine's
 * outcome into a flag or a sentence for the user. The order comes from SignalOrder and is only
 * read here, and no state stays behind between calls. A stop is reported apart from a failure,
 * with no sentence of its own.
 */
#include "signal_work.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <numeric>
#include <span>

#include "korvena/signal_road.h"
#include "long_task.h"

namespace {

// The design order asks for, or why the road refuses it.
struct Designed {
  bool stopped = false;
  // Empty after a stop or a refusal, so callers test it before using the design.
  std::optional<korvena::MadeDesign> made;
  std::string refusal;
};

// Whatever step the road asks about, it gets the same progress part, so a stop asked for reaches
// each of them.
Designed DesignOf(const korvena::DesignOrder& order, korvena::ProgressPart progress) {
  Designed designed;
  korvena::RoadResult made =
      korvena::MakeDesign(order, [&](korvena::RoadStep) { return progress; });
  // The second test catches a stop asked for just as the road finished: the design is then dropped
  // and no signal is read for it.
  if (made.refusal == korvena::RoadRefusal::Stopped || progress.StopRequested()) {
    designed.stopped = true;
    return designed;
  }
  // A design already planned is refused nothing on its way here; were it,
  // it says so in the road's words where it has some.
  if (!made.Ok()) {
    // The sentence of its own keeps the reason from being empty, which would look like no problem
    // at all.
    designed.refusal =
        made.message.empty() ? "Ovim filtrom se signal ne može filtrirati." : made.message;
    return designed;
  }
  designed.made = std::move(made.design);
  return designed;
}

// Why a signal file cannot be read: its content, in the engine's words, or
// the system's reason, in its locale.
QString Reason(const std::string& why, bool content) {
  // The engine's words are UTF-8, the system's are in the locale's encoding; decoded the wrong
  // way, letters such as č would be garbled.
  return content ? QString::fromStdString(why) : QString::fromLocal8Bit(why);
}

// The line that says so, the file named.
QString Unreadable(const QString& path, const std::string& why, bool content) {
  const QString shown = QDir::toNativeSeparators(path);
  // The two-argument arg() fills both places in one pass, so a path that itself holds "%2" is
  // shown as it is.
  if (content) return QStringLiteral("Nije pročitano: %1 — %2").arg(shown, Reason(why, content));
  return QStringLiteral("Nije pročitano: %1 (%2)").arg(shown, Reason(why, content));
}

std::string FileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

korvena::DesignOrder SignalOrder(const korvena::DesignRequest& request,
                                 const korvena::DesignPlan& plan,
                                 const korvena::DesignOptions& options, const WordChoice& choice) {
  korvena::DesignOrder order;
  order.request = request;
  order.options = options;
  // Has to follow the copy of options, since it replaces the integers they came with: the word
  // chosen counts, not the one in options.
  order.options.integers = choice.Integers();
  order.plan = plan;
  // The samples' words are the default 16 bits in and as many out.
  order.output.kind = korvena::OutputKind::Signal;
  return order;
}

SignalLook LookAtSignal(const QString& path, const korvena::DesignOrder& order,
                        korvena::ProgressPart progress) {
  NoteFileWork();
  SignalLook look;
  const Designed designed = DesignOf(order, progress);
  look.stopped = designed.stopped;
  // A stop leaves here too: its refusal is empty, so problem stays empty and stopped alone tells
  // the caller.
  if (!designed.made) {
    look.problem = QString::fromStdString(designed.refusal);
    return look;
  }
  korvena::SignalLooked looked =
      korvena::ViewFilteredSignal(order, *designed.made, FileName(path), progress);
  const korvena::SignalFiling& filing = looked.filing;
  look.info = filing.info;
  switch (filing.outcome) {
    // Only the view is moved out of looked; filing refers to another member of it and stays valid.
    case korvena::SignalFiling::Outcome::Done: look.view = std::move(looked.view); break;
    case korvena::SignalFiling::Outcome::Unreadable:
      look.problem = Unreadable(path, filing.error, filing.content);
      break;
    case korvena::SignalFiling::Outcome::Refused:
      look.problem = QString::fromStdString(filing.error);
      break;
    // The view refuses no block and writes nothing: only a stop is left.
    default: look.stopped = true; break;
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
  const std::string target = FileName(output);
  // Looked at before the design is made, so a name without a known extension costs no work. An
  // encoding given settles the format, and the name is then not asked.
  if (!encoding && !korvena::ContainerOf(target)) {
    outcome.reason =
        QStringLiteral("ime fajla nema nastavak .wav, .flac, .aiff, .ogg, .csv ili .txt");
    return writing;
  }
  const Designed designed = DesignOf(order, progress);
  if (designed.stopped) {
    outcome.stopped = true;
    return writing;
  }
  if (!designed.made) {
    outcome.reason = QString::fromStdString(designed.refusal);
    return writing;
  }
  const korvena::SignalFiling filing =
      korvena::WriteFilteredSignal(order, *designed.made, FileName(input), target, decimalSeparator,
                                   progress, encoding, part == SignalPart::Read);
  const QString source = QDir::toNativeSeparators(input);
  switch (filing.outcome) {
    case korvena::SignalFiling::Outcome::Done:
      outcome.written = true;
      // The 64-bit zero sets the type of the sum; with a plain 0 it would be added up in int.
      // Channels with 3, 0 and 2 samples clipped give 5.
      writing.clipped =
          std::accumulate(filing.clipped.begin(), filing.clipped.end(), std::int64_t{0});
      break;
    case korvena::SignalFiling::Outcome::Stopped: outcome.stopped = true; break;
    case korvena::SignalFiling::Outcome::Unreadable:
      outcome.reason = QStringLiteral("%1: %2").arg(source, Reason(filing.error, filing.content));
      break;
    case korvena::SignalFiling::Outcome::Refused:
      outcome.reason = QString::fromStdString(filing.error);
      break;
    case korvena::SignalFiling::Outcome::NoFormat:
      outcome.reason =
          QStringLiteral("ime fajla nema nastavak .wav, .flac, .aiff, .ogg, .csv ili .txt");
      break;
    case korvena::SignalFiling::Outcome::NoRate:
      outcome.reason = QStringLiteral("%1 ne navodi frekvenciju uzorkovanja").arg(source);
      break;
    case korvena::SignalFiling::Outcome::Unwritable:
      // The system's reason stands alone, since the failure is the output's; the reasons that
      // concern the input name it.
      outcome.reason = QString::fromLocal8Bit(filing.error);
      break;
  }
  return writing;
}
