#include "export_file.h"

#include <QFile>

#include "korvena/analysis.h"
#include "korvena/file_output.h"
#include "korvena/report.h"
#include "long_task.h"

namespace {

// Lines an export writes besides one a coefficient: its head or comment, at
// most this many. Only the progress bar reads it.
constexpr std::int64_t kOtherLines = 40;

// The share of the progress bar the measuring of an export's figures takes.
constexpr double kMeasuringShare = 0.3;

// What a writer that did not commit says: stopped, or the system's reason.
ExportOutcome NotWritten(const korvena::FileWriter& file, bool stopped = false) {
  if (stopped || file.Stopped()) return {false, true, {}};
  return {false, false, QString::fromLocal8Bit(file.Failure())};
}

}  // namespace

std::optional<korvena::WordFormat> ExportWord(korvena::ExportFormat format,
                                              const WordChoice& choice,
                                              const korvena::DesignRequest& request,
                                              const korvena::DesignPlan& plan) {
  if (!choice.integers || !korvena::StoresIntegers(format)) return std::nullopt;
  const auto fixed = korvena::ExportFormatOf(format).fixed;
  const std::int32_t bits = fixed ? korvena::WordOf(*fixed).bits : choice.bits;
  return korvena::ChooseWordFor(request, plan, bits, choice.scaling);
}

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
                              const WordChoice& word, korvena::ProgressPart progress) {
  NoteFileWork();
  // What the design attains, for the formats that state it: measured first,
  // so that a file is never left half written while the analysis runs.
  std::optional<korvena::DesignSummary> figures;
  std::optional<korvena::WordFormat> stored;
  korvena::ProgressPart writing = progress;
  if (choice.format) stored = ExportWord(*choice.format, word, request, plan);
  if (choice.format && korvena::ExportFormatOf(*choice.format).statesFigures) {
    const korvena::WordFormat measured =
        stored ? *stored : korvena::DefaultWord(*choice.format, request, plan);
    figures =
        korvena::SummariseDesign(request, plan, korvena::ExportMeasures(*choice.format, measured),
                                 progress.Sub(0, kMeasuringShare));
    if (progress.StopRequested()) return {false, true, {}};
    writing = progress.Sub(kMeasuringShare, 1);
  }
  // The stop reaches the writer too: while it waits for a FIFO's reader or
  // for room in it, and before each write.
  korvena::FileWriter file(QFile::encodeName(path).toStdString(), writing);
  if (!file.Open()) return NotWritten(file);
  korvena::LineOutput lines(file, choice.format ? "\n" : "\r\n", writing,
                            std::int64_t{plan.count} + kOtherLines);
  const bool all = choice.format
                       ? korvena::WriteExport(*choice.format, request, plan,
                                              figures ? &*figures : nullptr, lines, stored)
                       : korvena::WriteReport(request, plan, decimalSeparator, lines);
  if (all && lines.Flush() && file.Commit()) return {true, false, {}};
  // Destroyed uncommitted, the writer removes its temporary file.
  return NotWritten(file, lines.Stopped());
}

ExportOutcome WriteDesignFile(const QString& path, const korvena::DesignRequest& request,
                              const korvena::DesignPlan& plan,
                              const korvena::DesignOptions& options,
                              korvena::ProgressPart progress) {
  NoteFileWork();
  constexpr korvena::ExportFormat kFormat = korvena::ExportFormat::Korvena;
  std::optional<korvena::WordFormat> word;
  if (options.integers) {
    word = korvena::ChooseWordFor(request, plan, options.integers->bits, options.integers->scaling);
  }
  korvena::SummaryMeasures measures = korvena::ExportMeasures(kFormat, korvena::WordFormat{});
  measures.word = word;
  const auto figures =
      korvena::SummariseDesign(request, plan, measures, progress.Sub(0, kMeasuringShare));
  if (progress.StopRequested()) return {false, true, {}};
  korvena::FileWriter file(QFile::encodeName(path).toStdString(), progress);
  if (!file.Open()) return NotWritten(file);
  korvena::LineOutput lines(file, "\n", progress.Sub(kMeasuringShare, 1),
                            std::int64_t{plan.count} + kOtherLines);
  if (korvena::WriteExport(kFormat, request, plan, figures ? &*figures : nullptr, lines, word,
                           options) &&
      lines.Flush() && file.Commit()) {
    return {true, false, {}};
  }
  return NotWritten(file, lines.Stopped());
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
