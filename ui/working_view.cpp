/*
 * Carries out a design to get its working as lines of text and shows them in a modal dialog.
 * ShowWorkingDialog calls MakeWorking, which runs the design inside RunSizedTask and collects the
 * lines in a Lines sink; without lines no dialog opens. The dialog keeps the lines and uses them
 * twice: WorkingHtml styles them for the browser, and WorkingText makes the plain text that
 * btnKopiraj copies. A selection is copied another way, read back from the displayed document by
 * PlainSelection.
 */
#include "working_view.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QVBoxLayout>
#include <string_view>
#include <utility>

#include "korvena/report.h"
#include "korvena/road.h"
#include "korvena/working.h"
#include "long_task.h"
#include "response_measure.h"

namespace {

// The dialog's first size, in pixels.
constexpr QSize kDialogSize(600, 490);
// An indented line's indent, in pixels a leading space.
constexpr int kIndentPerSpace = 8;

// Keeps the lines the road writes.
class Lines final : public korvena::ReportSink {
 public:
  // Copies the text, since a string_view does not own what it points to.
  bool Line(std::string_view text) override {
    lines.emplace_back(text);
    return true;
  }
  std::vector<std::string> lines;
};

// The plain text of the selection from..to: an exponent after a caret, as
// the working prints it, paragraphs a line each.
QString PlainSelection(const QTextDocument& document, int from, int to) {
  QString plain;
  // The second test takes in the block that holds from even when from equals to. A later block
  // that starts exactly at to is left out, so a selection ending there gets no line break for it.
  for (QTextBlock block = document.findBlock(from);
       block.isValid() && (block.position() < to || block.position() <= from);
       block = block.next()) {
    if (block.position() > from) plain += u'\n';
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
      const QTextFragment part = fragment.fragment();
      // Cuts the fragment to the selection: for 12 to 20, a fragment at 10 of length 5 gives 12 to
      // 15, which is mid(2, 3).
      const int start = std::max(from, part.position());
      const int end = std::min(to, part.position() + part.length());
      if (start >= end) continue;
      // Only an exponent selected from its start gets the caret; a selection that begins inside
      // one copies just the rest of its characters.
      if (start == part.position() &&
          part.charFormat().verticalAlignment() == QTextCharFormat::AlignSuperScript) {
        plain += u'^';
      }
      plain += part.text().mid(start - part.position(), end - start);
    }
  }
  return plain;
}

// The working shown: a selection copies as the working prints it.
class WorkingBrowser final : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;

 protected:
  QMimeData* createMimeDataFromSelection() const override {
    // The toolkit's own fills its text in late, from the selection as shown.
    auto* data = new QMimeData;
    const QTextCursor cursor = textCursor();
    data->setHtml(cursor.selection().toHtml());
    data->setText(PlainSelection(*document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
  }
};

// An empty line needs its own test, as its count of 0 would equal its size of 0.
bool IsUnderline(const QString& line) { return !line.isEmpty() && line.count(u'=') == line.size(); }

}  // namespace

QString WorkingHtml(const std::vector<std::string>& lines) {
  QString html = QStringLiteral("<html><body>");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const QString line = QString::fromStdString(lines[i]);
    if (IsUnderline(line)) continue;
    qsizetype indent = 0;
    while (indent < line.size() && line[indent] == u' ') ++indent;
    // The indent is cut off here and comes back as a margin, since HTML drops leading spaces. The
    // characters counted are all plain spaces, one byte each in UTF-8, so the count in the QString
    // also serves as the offset in the std::string.
    const QString text = QString::fromStdString(korvena::WorkingLineHtml(
        std::string_view(lines[i]).substr(static_cast<std::size_t>(indent))));
    if (indent == 0) {
      // The title, then the numbered sections.
      const bool title = i == 0;
      // The text is filled in last, so that a %1 inside it is not taken for a place to fill.
      html += QStringLiteral("<p style=\"margin-top:%1px; margin-bottom:2px\"><b>%2</b></p>")
                  .arg(title ? 0 : 6)
                  .arg(title ? QStringLiteral("<big>%1</big>").arg(text) : text);
    } else {
      html += QStringLiteral("<p style=\"margin:0px; margin-left:%1px\">%2</p>")
                  .arg(indent * kIndentPerSpace)
                  .arg(text);
    }
  }
  html += QStringLiteral("</body></html>");
  return html;
}

// Unlike WorkingHtml it passes on every line, the underlines included, and ends each with a line
// break, the last one too.
QString WorkingText(const std::vector<std::string>& lines) {
  QString text;
  for (const std::string& line : lines) {
    text += QString::fromStdString(korvena::PlainWorkingLine(line)) + u'\n';
  }
  return text;
}

// No value comes back in two cases: the task did not run to its end, or it did but the design
// failed, a stop was requested or the writing broke off, so that lines was never set.
std::optional<std::vector<std::string>> MakeWorking(QWidget* parent,
                                                    const korvena::DesignRequest& request,
                                                    const korvena::DesignPlan& plan,
                                                    const korvena::DesignOptions& options,
                                                    const std::string& decimalSeparator) {
  korvena::DesignOrder order;
  order.request = request;
  order.options = options;
  order.plan = plan;
  order.output.kind = korvena::OutputKind::Working;
  order.output.decimalSeparator = decimalSeparator;
  order.output.marked = true;
  std::optional<std::vector<std::string>> lines;
  const bool done =
      RunSizedTask(parent, plan.count, {kResponseBusyCount, kResponseWorkerCount},
                   QStringLiteral("Postupak: mjerenje odziva (%1 koeficijenata)…").arg(plan.count),
                   [&](korvena::ProgressPart progress) {
                     const korvena::RoadResult made =
                         korvena::MakeDesign(order, [&](korvena::RoadStep) { return progress; });
                     // The check passes over the design's full response where it measures one.
                     if (plan.count <= korvena::kMaxAnalysedCount) CountFullLengthWork();
                     Lines written;
                     // The tests run in this order so that the design is written only once it is
                     // known to be good. The lines move out only after the whole working is
                     // written, so a partial one is dropped.
                     if (made.Ok() && !progress.StopRequested() &&
                         korvena::WriteDesign(order, made.design, written)) {
                       lines = std::move(written.lines);
                     }
                   });
  if (!done) return std::nullopt;
  return lines;
}

// The parameter is empty after the move, so the body reads lines_, which CopyAll needs again
// later.
WorkingDialog::WorkingDialog(std::vector<std::string> lines, QWidget* parent)
    : QDialog(parent), lines_(std::move(lines)) {
  setObjectName(QStringLiteral("dlgPostupak"));
  setWindowTitle(QStringLiteral("Postupak"));
  txtPostupak = new WorkingBrowser(this);
  txtPostupak->setObjectName(QStringLiteral("txtPostupak"));
  // Keeps a click on a link from replacing the working with the link's target.
  txtPostupak->setOpenLinks(false);
  txtPostupak->setHtml(WorkingHtml(lines_));
  btnKopiraj = new QPushButton(QStringLiteral("Kopiraj"), this);
  btnKopiraj->setObjectName(QStringLiteral("btnKopiraj"));
  // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of them.
  btnKopiraj->setAutoDefault(false);
  btnKopiraj->setToolTip(
      QStringLiteral("Kopira cijeli postupak kao tekst, red po red kao korvena-report --working."));
  btnZatvori = new QPushButton(QStringLiteral("Zatvori"), this);
  btnZatvori->setObjectName(QStringLiteral("btnZatvori"));
  btnZatvori->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnKopiraj);
  buttons->addStretch();
  buttons->addWidget(btnZatvori);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(txtPostupak);
  layout->addLayout(buttons);
  resize(kDialogSize);

  connect(btnKopiraj, &QPushButton::clicked, this, &WorkingDialog::CopyAll);
  connect(btnZatvori, &QPushButton::clicked, this, &QDialog::accept);
}

// Starts from lines_ and not from the browser, whose document has lost the underlines and the
// leading spaces.
void WorkingDialog::CopyAll() { QApplication::clipboard()->setText(WorkingText(lines_)); }

void ShowWorkingDialog(QWidget* parent, const korvena::DesignRequest& request,
                       const korvena::DesignPlan& plan, const korvena::DesignOptions& options,
                       const std::string& decimalSeparator) {
  auto lines = MakeWorking(parent, request, plan, options, decimalSeparator);
  if (!lines) return;
  WorkingDialog dialog(std::move(*lines), parent);
  // exec returns only when the dialog is closed, so the dialog can live on the stack.
  dialog.exec();
}
