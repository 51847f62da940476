#include "export_file.h"

#include <QSaveFile>

#include "korvena/report.h"

namespace {

// Lines to a file through a buffer; stops at the first failed write, or when
// told to by progress, which hears of every buffer written.
class FileSink final : public korvena::ReportSink {
 public:
  FileSink(QSaveFile& file, std::string_view lineEnd, const ExportProgress& progress)
      : file_(file), lineEnd_(lineEnd), progress_(progress) {}
  bool Line(std::string_view text) override {
    buffer_.append(text.data(), static_cast<qsizetype>(text.size()));
    buffer_.append(lineEnd_.data(), static_cast<qsizetype>(lineEnd_.size()));
    ++lines_;
    return buffer_.size() < kFlushSize || Flush();
  }
  bool Flush() {
    const bool written = file_.write(buffer_) == buffer_.size();
    buffer_.clear();
    if (!written) return false;
    stopped_ = progress_ && !progress_(lines_);
    return !stopped_;
  }
  bool Stopped() const { return stopped_; }

 private:
  static constexpr qsizetype kFlushSize = 1 << 16;
  QSaveFile& file_;
  std::string_view lineEnd_;
  const ExportProgress& progress_;
  QByteArray buffer_;
  std::int64_t lines_ = 0;
  bool stopped_ = false;
};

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

QString WriteExportFile(const QString& path, const ExportChoice& choice,
                        const korvena::DesignRequest& request, const korvena::DesignPlan& plan,
                        const std::string& decimalSeparator, const ExportProgress& progress) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  FileSink sink(file, choice.format ? "\n" : "\r\n", progress);
  const bool written = choice.format ? korvena::WriteExport(*choice.format, request, plan, sink)
                                     : korvena::WriteReport(request, plan, decimalSeparator, sink);
  if (!written || !sink.Flush() || !file.commit()) {
    const QString reason = sink.Stopped() ? QStringLiteral("prekinuto") : file.errorString();
    file.cancelWriting();
    return reason;
  }
  return {};
}
