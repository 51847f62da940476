#include "export_file.h"

#include <QFile>

#include "korvena/file_output.h"
#include "korvena/road.h"
#include "long_task.h"

namespace {

// The share of the progress bar the measuring of an export's figures takes.
constexpr double kMeasuringShare = 0.3;

// What a writer that did not commit says: stopped, or the system's reason.
ExportOutcome NotWritten(const korvena::FileWriter& file, bool stopped = false) {
  if (stopped || file.Stopped()) return {false, true, {}};
  return {false, false, QString::fromLocal8Bit(file.Failure())};
}

// Makes what order asks for and writes it to path, its lines ended by
// lineEnd. What the design attains is measured first, so that a file is
// never left half written while the analysis runs.
ExportOutcome WriteOrder(const QString& path, const korvena::DesignOrder& order,
                         std::string_view lineEnd, korvena::ProgressPart progress) {
  NoteFileWork();
  const korvena::RoadResult made = korvena::MakeDesign(
      order, [&](korvena::RoadStep) { return progress.Sub(0, kMeasuringShare); });
  if (made.refusal == korvena::RoadRefusal::Stopped || progress.StopRequested()) {
    return {false, true, {}};
  }
  // A design already planned is refused nothing on its way to a file; were
  // it, the file is left as it was.
  if (!made.Ok()) return {false, false, QString::fromStdString(made.message)};
  const korvena::ProgressPart writing =
      made.design.figures ? progress.Sub(kMeasuringShare, 1) : progress;
  // The stop reaches the writer too: while it waits for a FIFO's reader or
  // for room in it, and before each write.
  korvena::FileWriter file(QFile::encodeName(path).toStdString(), writing);
  if (!file.Open()) return NotWritten(file);
  korvena::LineOutput lines(file, lineEnd, writing, korvena::LinesToWrite(order, made.design));
  if (korvena::WriteDesign(order, made.design, lines) && lines.Flush() && file.Commit()) {
    return {true, false, {}};
  }
  // Destroyed uncommitted, the writer removes its temporary file.
  return NotWritten(file, lines.Stopped());
}

}  // namespace

const QList<ExportChoice>& ExportChoices() {
  static const QList<ExportChoice> choices = [] {
    const auto text = [](std::string_view view) {
      return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
    };
    QList<ExportChoice> list{
        {std::nullopt, QStringLiteral("Izvještaj (*.txt)"), QStringLiteral("txt")}};
    for (const korvena::ExportFormatInfo& format : korvena::kExportFormats) {
      list.append({format.format,
                   QStringLiteral("%1 (*.%2)").arg(text(format.label), text(format.extension)),
                   text(format.extension)});
    }
    return list;
  }();
  return choices;
}

ExportOutcome WriteExportFile(const QString& path, const ExportChoice& choice,
                              const korvena::DesignRequest& request,
                              const korvena::DesignPlan& plan, const std::string& decimalSeparator,
                              const WordChoice& word, const korvena::DesignOptions& options,
                              korvena::ProgressPart progress,
                              const korvena::ExportDetails& details) {
  korvena::DesignOrder order;
  order.request = request;
  order.plan = plan;
  order.options = options;
  // The report and the lab reports print their numbers with it.
  order.output.decimalSeparator = decimalSeparator;
  if (!choice.format) return WriteOrder(path, order, "\r\n", progress);
  order.output.kind = korvena::OutputKind::Export;
  order.output.format = *choice.format;
  order.output.details = details;
  // The design file records the word it was made for; the core is made of
  // integers, of the word shown or, with the doubles shown, of the word
  // the controls keep; the other exports store the form shown.
  if (korvena::IsFirCore(*choice.format)) {
    order.options.integers = word.word;
  } else if (*choice.format != korvena::ExportFormat::Korvena) {
    order.options.integers = word.Integers();
  }
  return WriteOrder(path, order, "\n", progress);
}

ExportOutcome WriteDesignFile(const QString& path, const korvena::DesignRequest& request,
                              const korvena::DesignPlan& plan,
                              const korvena::DesignOptions& options,
                              korvena::ProgressPart progress) {
  const ExportChoice designFile{korvena::ExportFormat::Korvena, {}, {}};
  return WriteExportFile(path, designFile, request, plan, {}, {}, options, progress);
}

ExportOutcome WriteBytesFile(const QString& path, const QByteArray& bytes,
                             korvena::ProgressPart progress) {
  NoteFileWork();
  korvena::FileWriter file(QFile::encodeName(path).toStdString(), progress);
  if (file.Open() &&
      file.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))) &&
      file.Commit()) {
    return {true, false, {}};
  }
  return NotWritten(file);
}
