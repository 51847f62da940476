#include "file_actions.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <functional>

#include "core_dialog.h"
#include "long_task.h"
#include "response_plot.h"
#include "signal_work.h"

namespace {

// Makes chooser a save dialog named name, Qt's own, which speaks the
// toolkit's Croatian like the rest.
void PrepareSave(QFileDialog& chooser, const char* name) {
  chooser.setObjectName(QString::fromLatin1(name));
  chooser.setAcceptMode(QFileDialog::AcceptSave);
  chooser.setOption(QFileDialog::DontUseNativeDialog);
}

// The same for a file that is opened: one that exists.
void PrepareOpen(QFileDialog& chooser, const char* name) {
  chooser.setObjectName(QString::fromLatin1(name));
  chooser.setAcceptMode(QFileDialog::AcceptOpen);
  chooser.setFileMode(QFileDialog::ExistingFile);
  chooser.setOption(QFileDialog::DontUseNativeDialog);
}

// Runs the dialog from LastFolder, fileName (if any) chosen; the file the
// user chose, its folder now LastFolder, or empty.
QString Chosen(QFileDialog& chooser, const QString& fileName = {}) {
  if (!LastFolder().isEmpty()) chooser.setDirectory(LastFolder());
  if (!fileName.isEmpty()) chooser.selectFile(fileName);
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return {};
  const QString path = chooser.selectedFiles().front();
  LastFolder() = QFileInfo(path).absolutePath();
  return path;
}

// Writes path on a worker through write, with progress and "Prekini", and
// says what it did.
FileResult WriteWithProgress(
    QWidget* parent, const QString& path,
    const std::function<ExportOutcome(korvena::ProgressPart progress)>& write) {
  const QString shown = QDir::toNativeSeparators(path);
  ExportOutcome outcome;
  RunLongTask(
      parent, QStringLiteral("Zapisivanje: %1").arg(shown),
      [&](korvena::Progress& progress) { outcome = write(korvena::ProgressPart(&progress)); });
  if (outcome.written) return {true, QStringLiteral("Zapisano: %1").arg(shown)};
  return {false, QStringLiteral("Nije zapisano: %1 (%2)")
                     .arg(shown, outcome.stopped ? QStringLiteral("prekinuto") : outcome.reason)};
}

// The types a filtered signal is saved as, by their extensions: the one a
// name typed without one gets, and another the type takes too.
struct SignalType {
  const char* filter;
  const char* extension;
  const char* other = "";
};
constexpr SignalType kSignalTypes[] = {
    {"WAV (*.wav)", "wav"},
    {"FLAC (*.flac)", "flac"},
    {"AIFF (*.aiff *.aif)", "aiff", "aif"},
    {"Ogg Vorbis (*.ogg)", "ogg"},
    {"CSV (*.csv)", "csv"},
    {"Tekst (*.txt)", "txt"},
};

// plot as shown, as an SVG drawing titled title or a PNG picture.
QByteArray Picture(PlotView& plot, bool vector, const QString& title) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QSize size = plot.size();
  if (vector) {
    QSvgGenerator drawing;
    drawing.setOutputDevice(&buffer);
    drawing.setSize(size);
    drawing.setViewBox(QRect(QPoint(0, 0), size));
    drawing.setTitle(title);
    QPainter painter(&drawing);
    // The drawing keeps no clipping: the curves are cut to the plot.
    plot.RenderClipped(&painter);
  } else {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      plot.render(&painter);
    }
    image.save(&buffer, "PNG");
  }
  buffer.close();
  return bytes;
}

}  // namespace

QString& LastFolder() {
  static QString last;
  return last;
}

void ShowResult(QLabel* line, const FileResult& result) {
  if (result.line.isEmpty()) return;
  line->setText(result.line);
  QPalette colours = line->palette();
  colours.setColor(QPalette::WindowText, result.written
                                             ? line->window()->palette().color(QPalette::WindowText)
                                             : QColor(Qt::red));
  line->setPalette(colours);
  line->show();
}

FileResult ExportToFile(QWidget* parent, const korvena::DesignRequest& request,
                        const korvena::DesignPlan& plan, const korvena::DesignOptions& options,
                        const std::string& decimalSeparator, const WordChoice& word) {
  const QList<ExportChoice>& choices = ExportChoices();
  QFileDialog chooser(parent, QStringLiteral("Izvoz koeficijenata"));
  PrepareSave(chooser, "dlgIzvoz");
  QStringList filters;
  for (const ExportChoice& choice : choices) filters << choice.filter;
  chooser.setNameFilters(filters);
  chooser.setDefaultSuffix(choices.front().extension);
  // The name offered at first, and a bench's beside it, so that the bench is
  // not saved over its core.
  const QString core =
      QString::fromUtf8(korvena::kDefaultDesignName.data(),
                        static_cast<qsizetype>(korvena::kDefaultDesignName.size()));
  const QString bench = core + QStringLiteral("_tb");
  QObject::connect(&chooser, &QFileDialog::filterSelected, &chooser, [&](const QString& filter) {
    for (const ExportChoice& choice : choices) {
      if (choice.filter != filter) continue;
      chooser.setDefaultSuffix(choice.extension);
      auto* typed = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (typed == nullptr) continue;
      const bool isBench = choice.format && korvena::IsFirBench(*choice.format);
      if (isBench && typed->text() == core) typed->setText(bench);
      if (!isBench && typed->text() == bench) typed->setText(core);
    }
  });
  const QString path = Chosen(chooser, core);
  if (path.isEmpty()) return {};

  const QString filter = chooser.selectedNameFilter();
  const auto choice = std::find_if(choices.begin(), choices.end(),
                                   [&](const ExportChoice& c) { return c.filter == filter; });
  const ExportChoice& chosen = choice != choices.end() ? *choice : choices.front();
  // The core asks for its samples' words and its name.
  korvena::ExportDetails details;
  if (chosen.format && korvena::IsFirCore(*chosen.format)) {
    const auto asked = AskCoreDetails(parent, word.word, path, korvena::IsFirBench(*chosen.format));
    if (!asked) return {};
    details = *asked;
  }
  return WriteWithProgress(parent, path, [&](korvena::ProgressPart progress) {
    return WriteExportFile(path, chosen, request, plan, decimalSeparator, word, options, progress,
                           details);
  });
}

FileResult SavePlotPicture(QWidget* parent, PlotView& plot, const QString& title) {
  const QString png = QStringLiteral("PNG slika (*.png)");
  const QString svg = QStringLiteral("SVG crtež (*.svg)");
  QFileDialog chooser(parent, QStringLiteral("Spremanje slike"));
  PrepareSave(chooser, "dlgSlika");
  chooser.setNameFilters({png, svg});
  chooser.setDefaultSuffix(QStringLiteral("png"));
  QObject::connect(&chooser, &QFileDialog::filterSelected, &chooser, [&](const QString& filter) {
    chooser.setDefaultSuffix(filter == svg ? QStringLiteral("svg") : QStringLiteral("png"));
  });
  const QString path = Chosen(chooser, QStringLiteral("korvena_odziv"));
  if (path.isEmpty()) return {};

  // The name's own suffix decides, else the type chosen.
  const QString suffix = QFileInfo(path).suffix().toLower();
  const bool vector = suffix == u"svg" || (suffix != u"png" && chooser.selectedNameFilter() == svg);
  // Drawn here, written on a worker: a FIFO or a device may keep the write
  // waiting, and "Prekini" ends it.
  const QByteArray bytes = Picture(plot, vector, title);
  // A picture that could not be drawn has no reason of the system's to give.
  if (bytes.isEmpty()) {
    return {false, QStringLiteral("Nije zapisano: %1 ()").arg(QDir::toNativeSeparators(path))};
  }
  return WriteWithProgress(parent, path, [&](korvena::ProgressPart progress) {
    return WriteBytesFile(path, bytes, progress);
  });
}

DesignSaving SaveDesignFile(QWidget* parent, const korvena::DesignRequest& request,
                            const korvena::DesignPlan& plan,
                            const korvena::DesignOptions& options) {
  QFileDialog chooser(parent, QStringLiteral("Spremanje dizajna"));
  PrepareSave(chooser, "dlgDizajn");
  chooser.setNameFilter(QString::fromUtf8(kDesignFileFilter));
  chooser.setDefaultSuffix(QStringLiteral("korvena"));
  const QString path = Chosen(chooser, QStringLiteral("korvena_fir"));
  if (path.isEmpty()) return {};
  return WriteWithProgress(parent, path, [&](korvena::ProgressPart progress) {
    return WriteDesignFile(path, request, plan, options, progress);
  });
}

QString AskDesignFileToOpen(QWidget* parent) {
  QFileDialog chooser(parent, QStringLiteral("Otvaranje dizajna"));
  PrepareOpen(chooser, "dlgOtvori");
  chooser.setNameFilter(QString::fromUtf8(kDesignFileFilter));
  return Chosen(chooser);
}

QString AskSignalFileToOpen(QWidget* parent) {
  QFileDialog chooser(parent, QStringLiteral("Signal za filtriranje"));
  PrepareOpen(chooser, "dlgSignal");
  chooser.setNameFilters({QString::fromUtf8(kSignalFileFilter), QStringLiteral("Svi fajlovi (*)")});
  return Chosen(chooser);
}

FileResult SaveFilteredSignal(QWidget* parent, const QString& input,
                              const korvena::DesignOrder& order,
                              const std::string& decimalSeparator) {
  QFileDialog chooser(parent, QStringLiteral("Spremanje filtriranog signala"));
  PrepareSave(chooser, "dlgSpremiSignal");
  QStringList filters;
  for (const SignalType& type : kSignalTypes) filters << QString::fromLatin1(type.filter);
  chooser.setNameFilters(filters);
  // The input's own type at first.
  const QFileInfo source(input);
  const QString suffix = source.suffix().toLower();
  const SignalType* first = &kSignalTypes[0];
  for (const SignalType& type : kSignalTypes) {
    if (suffix == QLatin1String(type.extension) || suffix == QLatin1String(type.other)) {
      first = &type;
    }
  }
  chooser.selectNameFilter(QString::fromLatin1(first->filter));
  chooser.setDefaultSuffix(QString::fromLatin1(first->extension));
  QObject::connect(&chooser, &QFileDialog::filterSelected, &chooser, [&](const QString& filter) {
    for (const SignalType& type : kSignalTypes) {
      if (filter == QLatin1String(type.filter)) {
        chooser.setDefaultSuffix(QString::fromLatin1(type.extension));
      }
    }
  });
  const QString path = Chosen(chooser, source.completeBaseName() + QStringLiteral("_filtrirano"));
  if (path.isEmpty()) return {};
  std::int64_t clipped = 0;
  FileResult result = WriteWithProgress(parent, path, [&](korvena::ProgressPart progress) {
    const SignalWriting writing = WriteSignalFile(input, path, order, decimalSeparator, progress);
    clipped = writing.clipped;
    return writing.outcome;
  });
  if (result.written && clipped > 0) {
    result.line += QStringLiteral(" (broj odsječenih uzoraka: %1)").arg(clipped);
  }
  return result;
}
