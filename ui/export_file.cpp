#include "export_file.h"

#include <QSaveFile>

namespace {

// Lines to a file, each ended by LF; stops at the first failed write.
class FileSink final : public korvena::ReportSink {
 public:
  explicit FileSink(QSaveFile& file) : file_(file) {}
  bool Line(std::string_view text) override {
    buffer_.append(text.data(), static_cast<qsizetype>(text.size()));
    buffer_.append('\n');
    return buffer_.size() < kFlushSize || Flush();
  }
  bool Flush() {
    const bool written = file_.write(buffer_) == buffer_.size();
    buffer_.clear();
    return written;
  }

 private:
  static constexpr qsizetype kFlushSize = 1 << 16;
  QSaveFile& file_;
  QByteArray buffer_;
};

}  // namespace

const QList<ExportChoice>& ExportChoices() {
  using korvena::ExportFormat;
  static const QList<ExportChoice> choices = {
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

QString WriteExportFile(const QString& path, korvena::ExportFormat format,
                        const korvena::DesignRequest& request, const korvena::DesignPlan& plan) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  FileSink sink(file);
  if (!korvena::WriteExport(format, request, plan, sink) || !sink.Flush() || !file.commit()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    return reason;
  }
  return {};
}
