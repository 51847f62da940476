#include "export_file.h"

#include <QFile>

#include "korvena/file_output.h"
#include "korvena/report.h"

namespace {

// Lines an export writes besides one a coefficient: its head or comment, at
// most this many. Only the progress bar reads it.
constexpr std::int64_t kOtherLines = 40;

}  // namespace

const QList<ExportChoice>& ExportChoices() {
  using korvena::ExportFormat;
  static const QList<ExportChoice> choices = {
      {std::nullopt, QStringLiteral("Izvještaj (*.txt)"), QStringLiteral("txt")},
      {ExportFormat::C, QStringLiteral("C zaglavlje (*.h)"), QStringLiteral("h")},
      {ExportFormat::CFloat, QStringLiteral("C zaglavlje, float (*.h)"), QStringLiteral("h")},
      {ExportFormat::Q15, QStringLiteral("C zaglavlje, Q15 (*.h)"), QStringLiteral("h")},
      {ExportFormat::Q31, QStringLiteral("C zaglavlje, Q31 (*.h)"), QStringLiteral("h")},
      {ExportFormat::Csv, QStringLiteral("CSV (*.csv)"), QStringLiteral("csv")},
      {ExportFormat::Json, QStringLiteral("JSON (*.json)"), QStringLiteral("json")},
      {ExportFormat::Octave, QStringLiteral("Octave/MATLAB (*.m)"), QStringLiteral("m")},
  };
  return choices;
}

ExportOutcome WriteExportFile(const QString& path, const ExportChoice& choice,
                              const korvena::DesignRequest& request,
                              const korvena::DesignPlan& plan, const std::string& decimalSeparator,
                              korvena::ProgressPart progress) {
  const auto reason = [](const korvena::FileWriter& file) {
    return QString::fromLocal8Bit(file.Failure());
  };
  korvena::FileWriter file(QFile::encodeName(path).toStdString());
  if (!file.Open()) return {false, false, reason(file)};
  korvena::LineOutput lines(file, choice.format ? "\n" : "\r\n", progress,
                            std::int64_t{plan.count} + kOtherLines);
  const bool all = choice.format ? korvena::WriteExport(*choice.format, request, plan, lines)
                                 : korvena::WriteReport(request, plan, decimalSeparator, lines);
  if (all && lines.Flush() && file.Commit()) return {true, false, {}};
  // Destroyed uncommitted, the writer removes its temporary file.
  if (lines.Stopped()) return {false, true, {}};
  return {false, false, reason(file)};
}
