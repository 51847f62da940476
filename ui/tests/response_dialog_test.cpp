// The response dialog of step 5, opened from the wizard as a user would.
// Runs with LC_ALL=hr_HR.UTF-8, so the system's decimal separator is ",".
#include "response_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "controls.h"
#include "export_file.h"
#include "korvena/analysis.h"
#include "korvena/export.h"
#include "main.h"
#include "report_view.h"
#include "spin_edit.h"
#include "wizard_driver.h"

namespace {

struct DialogLines {
  QStringList lines;  // the four figures
  bool warning = false;
  QString warningText;
  QColor warningColour;
  bool offersMeet = false;  // "Postigni traženo slabljenje" shown
  QString change;           // the line under the figures after it, if shown
};

// Clicks "Odziv filtra" and reads the modal dialog it opens, then closes it
// with "Zatvori". With meet, clicks "Postigni traženo slabljenje" first when
// it is offered, and reads the dialog after it. Empty lines when no dialog
// opened.
DialogLines OpenResponse(TfrmMain& window, bool meet = false, QString* title = nullptr) {
  DialogLines seen;
  bool closed = false;
  const OnceModal<ResponseDialog> read([&](ResponseDialog& dialog) {
    if (title) *title = dialog.windowTitle();
    auto* meetButton = Control<QPushButton>(dialog, "btnPostigni");
    auto* change = Control<QLabel>(dialog, "lblPromjena");
    auto* warning = Control<QLabel>(dialog, "lblUpozorenje");
    seen.offersMeet = !meetButton->isHidden();
    if (meet && seen.offersMeet) QTest::mouseClick(meetButton, Qt::LeftButton);
    if (!change->isHidden()) seen.change = change->text();
    for (const char* name : {"lblTrazeno", "lblPostignuto", "lblValovitost", "lblKasnjenje"}) {
      seen.lines << Control<QLabel>(dialog, name)->text();
    }
    seen.warning = !warning->isHidden();
    seen.warningText = warning->text();
    seen.warningColour = warning->palette().color(QPalette::WindowText);
    if (meet) seen.offersMeet = !meetButton->isHidden();
    QTest::mouseClick(Control<QPushButton>(dialog, "btnZatvori"), Qt::LeftButton);
    closed = !dialog.isVisible();
  });
  QTest::mouseClick(Control<FlatButton>(window, "btnOdziv"), Qt::LeftButton);
  if (!closed) return {};
  return seen;
}

// The actions from the start to step 5 with a kind and an attenuation.
QStringList ToStep5(const QString& kind, const QString& attenuationDb) {
  return {"N", kind, "N", "N", "seSlabljenje=" + attenuationDb, "N"};
}

}  // namespace

class ResponseDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void buttonSitsBesideCopy();
  void linesOfTheDesignInTheReport_data();
  void linesOfTheDesignInTheReport();
  void stepFiveTellsAtAGlance_data();
  void stepFiveTellsAtAGlance();
  void meetReplacesTheDesign_data();
  void meetReplacesTheDesign();
  void changeLine_data();
  void changeLine();
  void exportWritesTheChosenFile_data();
  void exportWritesTheChosenFile();
  void exportFailureIsReported();
  void longDesignHasNoPlotButExports();
  void showsTheLastDesignNotTheFields();
  void outlineKeepsTheExtremes();
  void longDesignMeasuredOnAWorker();
  void measuringStops();
  void meetStops();
};

// "Odziv filtra" takes the free place left of "Copy to Clipboard"; the report
// box and the copy button stay where they are and nothing else joins them.
void ResponseDialogTest::buttonSitsBesideCopy() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  TfrmMain& w = wizard.window;
  auto* panel = Control<QGroupBox>(w, "boxKorak5");
  auto* response = Control<FlatButton>(w, "btnOdziv");
  auto* copy = Control<FlatButton>(w, "btnCopy");
  QCOMPARE(response->parentWidget(), panel);
  QCOMPARE(response->geometry(), QRect(8, 155, 119, 22));
  QCOMPARE(response->text(), QStringLiteral("Odziv filtra"));
  QVERIFY(!response->icon().isNull());
  QCOMPARE(response->focusPolicy(), Qt::NoFocus);
  QVERIFY(response->autoRaise());

  QCOMPARE(copy->geometry(), QRect(146, 155, 119, 22));
  QCOMPARE(copy->text(), QStringLiteral("Copy to Clipboard"));
  QCOMPARE(wizard.Box()->geometry(), QRect(8, 24, 257, 129));
  QVERIFY(!response->geometry().intersects(copy->geometry()));
  QVERIFY(!response->geometry().intersects(wizard.Box()->geometry()));
  QCOMPARE(panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 3);

  wizard.Play(ToStep5(QStringLiteral("rbTip1"), QStringLiteral("50")));
  QCOMPARE(w.CurrentStep(), 5);
  const auto hit = [&](QWidget* control) { return panel->childAt(control->geometry().center()); };
  QCOMPARE(hit(response), response);
  QCOMPARE(hit(copy), copy);
}

void ResponseDialogTest::linesOfTheDesignInTheReport_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("attenuationDb");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<bool>("warning");

  QTest::newRow("default low-pass, Hamming N 53")
      << 1 << "50"
      << QStringList{"Traženo slabljenje: 50 dB", "Postignuto slabljenje: 51,6 dB (Q15: 51,8 dB)",
                     "Valovitost propusnog opsega: 0,021 dB", "Kašnjenje: 26 uzoraka (3,250 ms)"}
      << false;
  QTest::newRow("high-pass 30 dB, Hanning N 51")
      << 2 << "30"
      << QStringList{"Traženo slabljenje: 30 dB", "Postignuto slabljenje: 43,9 dB (Q15: 44,1 dB)",
                     "Valovitost propusnog opsega: 0,055 dB", "Kašnjenje: 25 uzoraka (3,125 ms)"}
      << false;
  // The table's bound is typical only: Hamming N 53 falls short of 53 dB.
  QTest::newRow("low-pass 53 dB, Hamming N 53")
      << 1 << "53"
      << QStringList{"Traženo slabljenje: 53 dB", "Postignuto slabljenje: 51,6 dB (Q15: 51,8 dB)",
                     "Valovitost propusnog opsega: 0,021 dB", "Kašnjenje: 26 uzoraka (3,250 ms)"}
      << true;
  QTest::newRow("band-pass 60 dB, Blackman N 89")
      << 3 << "60"
      << QStringList{"Traženo slabljenje: 60 dB", "Postignuto slabljenje: 73,5 dB (Q15: 73,8 dB)",
                     "Valovitost propusnog opsega: 0,002 dB", "Kašnjenje: 44 uzorka (5,500 ms)"}
      << false;
}

void ResponseDialogTest::linesOfTheDesignInTheReport() {
  QFETCH(int, kind);
  QFETCH(QString, attenuationDb);
  QFETCH(QStringList, lines);
  QFETCH(bool, warning);

  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(ToStep5(QStringLiteral("rbTip%1").arg(kind), attenuationDb));
  QCOMPARE(wizard.window.CurrentStep(), 5);

  QString title;
  const DialogLines seen = OpenResponse(wizard.window, false, &title);
  QCOMPARE(title, QStringLiteral("Frekvencijski odziv"));
  QCOMPARE(seen.lines, lines);
  QCOMPARE(seen.warning, warning);
  QCOMPARE(seen.warningText, QStringLiteral("Filtar ne postiže traženo slabljenje !"));
  QCOMPARE(seen.warningColour, QColor(Qt::red));
  QCOMPARE(seen.offersMeet, warning);
  QVERIFY(seen.change.isEmpty());
}

// "Odziv filtra" shows at step 5 whether the design attains its request: the
// warning glyph and a red caption when it falls short, for designs of up to
// kMaxJudgedCoefficients; longer ones keep the plain button.
void ResponseDialogTest::stepFiveTellsAtAGlance_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<bool>("fallsShort");
  QTest::newRow("default, 51,6 dB of 50") << ToStep5("rbTip1", "50") << false;
  QTest::newRow("53 dB, 51,6 dB of it") << ToStep5("rbTip1", "53") << true;
  // Hamming, N = 3.3 * 40000 / 1 + 1 = 132001: not measured at step 5.
  QTest::newRow("53 dB, N 132001")
      << QStringList{"N", "N", "seDF=1", "seFS=40000", "N", "seSlabljenje=53", "N"} << false;
}

void ResponseDialogTest::stepFiveTellsAtAGlance() {
  QFETCH(QStringList, actions);
  QFETCH(bool, fallsShort);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(actions);
  QCOMPARE(wizard.window.CurrentStep(), 5);
  FlatButton* button = Control<FlatButton>(wizard.window, "btnOdziv");
  const QImage glyph = button->icon().pixmap(16, 16).toImage();
  QCOMPARE(glyph == pictures::WarningGlyph().pixmap(16, 16).toImage(), fallsShort);
  QCOMPARE(glyph == pictures::ResponseGlyph().pixmap(16, 16).toImage(), !fallsShort);
  QCOMPARE(button->palette().color(QPalette::ButtonText) == QColor(Qt::red), fallsShort);
  QCOMPARE(button->toolTip().isEmpty(), !fallsShort);
}

// "Postigni traženo slabljenje" puts the shortest design that attains the
// request in the report box, shows its response and says what changed; the
// copy then copies it, and step 5 no longer warns.
void ResponseDialogTest::meetReplacesTheDesign_data() {
  QTest::addColumn<QString>("attenuationDb");
  QTest::addColumn<QString>("change");
  QTest::addColumn<int>("count");
  QTest::addColumn<double>("beta");
  QTest::addColumn<QString>("attained");
  // The Kaiser window with its shape tuned, as many taps as Hamming's 51,6 dB.
  QTest::newRow("53 dB: Kaiser, 53 taps")
      << "53"
      << "Prozor: Kaizer (β = 4,854), 53 koeficijenta." << 53 << 4.854
      << "Postignuto slabljenje: 54,0 dB (Q15: 54,1 dB)";
  // Hanning N 51 reaches 43,9 dB of 44; the Kaiser window 44,0 with 41.
  QTest::newRow("44 dB: Kaiser, 41 taps")
      << "44"
      << "Prozor: Kaizer (β = 3,745), 41 koeficijent." << 41 << 3.745
      << "Postignuto slabljenje: 44,0 dB (Q15: 44,1 dB)";
}

void ResponseDialogTest::meetReplacesTheDesign() {
  QFETCH(QString, attenuationDb);
  QFETCH(QString, change);
  QFETCH(int, count);
  QFETCH(double, beta);
  QFETCH(QString, attained);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  TfrmMain& w = wizard.window;
  wizard.Play(ToStep5("rbTip1", attenuationDb));

  const DialogLines seen = OpenResponse(w, true);
  QCOMPARE(seen.change, change);
  QCOMPARE(seen.lines.value(1), attained);
  QVERIFY(!seen.warning);
  QVERIFY(!seen.offersMeet);

  korvena::DesignRequest request = DefaultRequest();
  request.Attenuation = attenuationDb.toInt();
  const auto plan = korvena::PlanWith(request, korvena::WindowKind::AdjustableKaiser, count, beta);
  korvena::LineCollector report;
  korvena::WriteReport(request, *plan, ",", report);
  QString expected;
  for (const std::string& line : report.lines) expected += QString::fromStdString(line) + u'\n';
  expected.chop(1);
  QCOMPARE(wizard.Report(), expected);
  QCOMPARE(wizard.Box()->Anchor(), (ReportView::Position{0, 1}));
  QCOMPARE(wizard.Box()->Cursor(), (ReportView::Position{0, 2}));
  QCOMPARE(wizard.Box()->verticalScrollBar()->value(), 0);
  QCOMPARE(
      Control<FlatButton>(w, "btnOdziv")->palette().color(QPalette::ButtonText) == QColor(Qt::red),
      false);

  wizard.Play({"C"});
  QCOMPARE(QApplication::clipboard()->text(),
           expected.replace(u'\n', QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  // The dialog now opens on the new design, which needs nothing more.
  const DialogLines again = OpenResponse(w);
  QCOMPARE(again.lines.value(1), attained);
  QVERIFY(!again.offersMeet);
}

void ResponseDialogTest::changeLine_data() {
  QTest::addColumn<int>("beforeWindow");
  QTest::addColumn<int>("beforeCount");
  QTest::addColumn<int>("afterWindow");
  QTest::addColumn<int>("afterCount");
  QTest::addColumn<QString>("line");
  const int hamming = int(korvena::WindowKind::Hamming);
  const int blackman = int(korvena::WindowKind::Blackman);
  const int kaiser = int(korvena::WindowKind::Kaiser);
  QTest::newRow("longer") << hamming << 53 << hamming << 57
                          << "Broj koeficijenata povećan s 53 na 57.";
  QTest::newRow("shorter") << blackman << 89 << blackman << 81
                           << "Broj koeficijenata smanjen s 89 na 81.";
  QTest::newRow("window, many") << hamming << 53 << blackman << 89
                                << "Prozor: Blackman, 89 koeficijenata.";
  QTest::newRow("window, 2 to 4") << blackman << 89 << kaiser << 93
                                  << "Prozor: Kaizer, 93 koeficijenta.";
  QTest::newRow("window, 11") << blackman << 9 << kaiser << 11
                              << "Prozor: Kaizer, 11 koeficijenata.";
  // The adjustable Kaiser window names its shape, 5.653 in every row here.
  const int adjustable = int(korvena::WindowKind::AdjustableKaiser);
  QTest::newRow("adjustable Kaiser")
      << hamming << 53 << adjustable << 49 << "Prozor: Kaizer (β = 5,653), 49 koeficijenata.";
  QTest::newRow("adjustable Kaiser, same N")
      << kaiser << 93 << adjustable << 93 << "Prozor: Kaizer (β = 5,653), 93 koeficijenta.";
}

void ResponseDialogTest::changeLine() {
  QFETCH(int, beforeWindow);
  QFETCH(int, beforeCount);
  QFETCH(int, afterWindow);
  QFETCH(int, afterCount);
  QFETCH(QString, line);
  const korvena::DesignPlan before{korvena::WindowKind(beforeWindow), beforeCount, 0.2, 0.3};
  const korvena::DesignPlan after{
      korvena::WindowKind(afterWindow), afterCount, 0.2, 0.3,
      afterWindow == int(korvena::WindowKind::AdjustableKaiser) ? 5.653 : 0};
  QCOMPARE(ChangeLine(before, after, QStringLiteral(",")), line);
}

// "Izvoz…" asks for a file and a type in the toolkit's save dialog and writes
// the design's export there, "." as decimal separator under a Croatian
// locale; a name typed without a suffix gets the type's.
void ResponseDialogTest::exportWritesTheChosenFile_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("written");
  QTest::addColumn<int>("format");
  using korvena::ExportFormat;
  // The report itself, as the window shows it: CR LF and the system's ",".
  QTest::newRow("report") << "Izvještaj (*.txt)"
                          << "report"
                          << "report.txt" << -1;
  QTest::newRow("C") << "C zaglavlje (*.h)"
                     << "fir.h"
                     << "fir.h" << int(ExportFormat::C);
  QTest::newRow("Q15, no suffix") << "C zaglavlje, Q15 (*.h)"
                                  << "fir_q15"
                                  << "fir_q15.h" << int(ExportFormat::Q15);
  QTest::newRow("CSV") << "CSV (*.csv)"
                       << "taps"
                       << "taps.csv" << int(ExportFormat::Csv);
  QTest::newRow("Octave") << "Octave/MATLAB (*.m)"
                          << "h.m"
                          << "h.m" << int(ExportFormat::Octave);
}

void ResponseDialogTest::exportWritesTheChosenFile() {
  QFETCH(QString, filter);
  QFETCH(QString, typed);
  QFETCH(QString, written);
  QFETCH(int, format);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(ToStep5("rbTip1", "53"));

  QStringList types;
  QString reported;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<ResponseDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(chooser);
      types = chooser->nameFilters();
      chooser->setDirectory(folder.path());
      // The type as a user picks it, from the keyboard in the list of types.
      auto* list = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      QVERIFY(list);
      for (int i = 0; i < types.size() && list->currentText() != filter; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
      }
      QCOMPARE(list->currentText(), filter);
      chooser->selectFile(typed);
      QMetaObject::invokeMethod(chooser, "accept");
    });
    QTest::mouseClick(Control<QPushButton>(*dialog, "btnIzvoz"), Qt::LeftButton);
    reported = Control<QLabel>(*dialog, "lblIzvoz")->text();
    QTest::mouseClick(Control<QPushButton>(*dialog, "btnZatvori"), Qt::LeftButton);
  });
  QTest::mouseClick(Control<FlatButton>(wizard.window, "btnOdziv"), Qt::LeftButton);

  QCOMPARE(types, (QStringList{"Izvještaj (*.txt)", "C zaglavlje (*.h)", "C zaglavlje, float (*.h)",
                               "C zaglavlje, Q15 (*.h)", "C zaglavlje, Q31 (*.h)", "CSV (*.csv)",
                               "JSON (*.json)", "Octave/MATLAB (*.m)"}));
  const QString path = folder.filePath(written);
  QCOMPARE(reported, QStringLiteral("Zapisano: %1").arg(QDir::toNativeSeparators(path)));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  korvena::DesignRequest request = DefaultRequest();
  request.Attenuation = 53;
  korvena::LineCollector lines;
  if (format < 0) {
    korvena::WriteReport(request, *korvena::PlanDesign(request), ",", lines);
  } else {
    const auto chosen = korvena::ExportFormat(format);
    const korvena::DesignPlan plan = *korvena::PlanDesign(request);
    const auto figures =
        korvena::SummariseDesign(request, plan, korvena::ExportFormatOf(chosen).fixed);
    korvena::WriteExport(chosen, request, plan,
                         korvena::ExportFormatOf(chosen).statesFigures ? &*figures : nullptr,
                         lines);
  }
  QByteArray expected;
  for (const std::string& line : lines.lines) {
    expected.append(line.data(), static_cast<qsizetype>(line.size()));
    expected.append(format < 0 ? "\r\n" : "\n");
  }
  QVERIFY(expected.contains(format < 0 ? "  h[26] = +0,437500\r\n" : "0.4375") ||
          expected.contains("14336"));
  QCOMPARE(file.readAll(), expected);
}

void ResponseDialogTest::exportFailureIsReported() {
  const korvena::DesignRequest request = DefaultRequest();
  const ExportOutcome outcome =
      WriteExportFile(QStringLiteral("/nonexistent/folder/fir.h"), ExportChoices().at(1), request,
                      *korvena::PlanDesign(request), ",");
  QVERIFY(!outcome.written);
  QVERIFY(!outcome.stopped);
  QVERIFY(!outcome.reason.isEmpty());
}

// Past the analysis's bound the dialog says so in place of the plot and the
// figures, and "Izvoz…" still writes the coefficients.
void ResponseDialogTest::longDesignHasNoPlotButExports() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // Hamming, N = Trunc(3.3 * 700000 / 1 + 1) = 2310001.
  wizard.Play({"N", "N", "seFS=700000", "seDF=1", "seF1=1500", "N", "N"});
  QCOMPARE(wizard.window.CurrentStep(), 5);

  bool plotShown = true;
  bool figuresShown = true;
  QString said;
  QString written;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<ResponseDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    plotShown = Control<QChartView>(*dialog, "chtOdziv")->isVisible();
    figuresShown = Control<QLabel>(*dialog, "lblPostignuto")->isVisible() ||
                   Control<QPushButton>(*dialog, "btnPostigni")->isVisible();
    auto* unmeasured = Control<QLabel>(*dialog, "lblBezOdziva");
    said = unmeasured->isVisible() ? unmeasured->text() : QString();
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(chooser);
      chooser->setDirectory(folder.path());
      auto* list = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      while (list->currentText() != u"CSV (*.csv)") QTest::keyClick(list, Qt::Key_Down);
      chooser->selectFile(QStringLiteral("long.csv"));
      QMetaObject::invokeMethod(chooser, "accept");
    });
    QTest::mouseClick(Control<QPushButton>(*dialog, "btnIzvoz"), Qt::LeftButton);
    written = Control<QLabel>(*dialog, "lblIzvoz")->text();
    QTest::mouseClick(Control<QPushButton>(*dialog, "btnZatvori"), Qt::LeftButton);
  });
  QTest::mouseClick(Control<FlatButton>(wizard.window, "btnOdziv"), Qt::LeftButton);

  QVERIFY(!plotShown);
  QVERIFY(!figuresShown);
  QCOMPARE(said, QStringLiteral("Frekvencijski odziv se mjeri za filtre od najviše 2097152 "
                                "koeficijenata; ovaj ih ima 2310001. Koeficijente zapisuje "
                                "„Izvoz…“."));
  const QString path = folder.filePath(QStringLiteral("long.csv"));
  QCOMPARE(written, QStringLiteral("Zapisano: %1").arg(QDir::toNativeSeparators(path)));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  std::int64_t lines = 0;
  QByteArray last;
  while (!file.atEnd()) {
    last = file.readLine();
    ++lines;
  }
  QCOMPARE(lines, 1 + 2310001);
  QVERIFY(last.startsWith("2310000,"));
}

// The dialog shows what the report box shows: a refused design and fields
// changed afterwards do not reach it.
void ResponseDialogTest::showsTheLastDesignNotTheFields() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(ToStep5(QStringLiteral("rbTip1"), QStringLiteral("50")));
  QCOMPARE(wizard.window.CurrentStep(), 5);

  // An f1 the checks refuse, typed into the field behind the report: Back
  // is refused and the report of step 5 stays in front with its design.
  wizard.Play({"seF1=3600", "seSlabljenje=30", "B"});
  QCOMPARE(wizard.messages.size(), 1);
  QCOMPARE(wizard.window.CurrentStep(), 3);
  QCOMPARE(wizard.FrontPanel(), QStringLiteral("boxKorak5"));

  const DialogLines seen = OpenResponse(wizard.window);
  QCOMPARE(seen.lines.value(0), QStringLiteral("Traženo slabljenje: 50 dB"));
  QCOMPARE(seen.lines.value(3), QStringLiteral("Kašnjenje: 26 uzoraka (3,250 ms)"));
}

// The plot thins a long response to a few points a pixel column, keeping
// every column's highest and lowest value and both ends.
void ResponseDialogTest::outlineKeepsTheExtremes() {
  const korvena::DesignRequest longOne{korvena::FilterKind::BandPass, 8000, 1500, 2500, 3, 70};
  const auto analysis = korvena::AnalyseDesign(longOne, *korvena::PlanDesign(longOne));
  QVERIFY(analysis);
  QVERIFY(analysis->magnitude.size() > 50000);
  const QList<QPointF> outline = ResponseOutline(*analysis, 1000);
  QVERIFY(outline.size() <= 2002);
  QCOMPARE(outline.front().x(), 0.0);
  QCOMPARE(outline.back().x(), 4000.0);
  for (qsizetype i = 1; i < outline.size(); ++i) QVERIFY(outline[i - 1].x() < outline[i].x());

  const auto [low, high] =
      std::minmax_element(analysis->magnitude.begin(), analysis->magnitude.end());
  double lowest = 1e9;
  double highest = -1e9;
  for (const QPointF& point : outline) {
    lowest = std::min(lowest, point.y());
    highest = std::max(highest, point.y());
  }
  QCOMPARE(lowest, korvena::MagnitudeDb(*low));
  QCOMPARE(highest, korvena::MagnitudeDb(*high));

  // A short response is plotted whole.
  const auto shortOne =
      korvena::AnalyseDesign(DefaultRequest(), *korvena::PlanDesign(DefaultRequest()));
  QVERIFY(shortOne);
  QCOMPARE(ResponseOutline(*shortOne, 1200).size(),
           static_cast<qsizetype>(shortOne->magnitude.size()));
}

// Beyond kResponseWorkerCount coefficients the response is measured on a
// worker; the dialog shows the same figures.
void ResponseDialogTest::longDesignMeasuredOnAWorker() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // Hamming, N = 3.3 * 40000 / 1 + 1 = 132001.
  wizard.Play({"N", "N", "seDF=1", "seFS=40000", "N", "seSlabljenje=53", "N"});
  QVERIFY(wizard.Box()->LineText(11).endsWith(u"132001"));
  QVERIFY(132001 > kResponseWorkerCount);
  const DialogLines seen = OpenResponse(wizard.window);
  QCOMPARE(seen.lines,
           (QStringList{
               "Traženo slabljenje: 53 dB", "Postignuto slabljenje: 52,3 dB (Q15: 19,6 dB)",
               "Valovitost propusnog opsega: 0,021 dB", "Kašnjenje: 66000 uzoraka (1650,000 ms)"}));
  QVERIFY(seen.warning);
  QVERIFY(!QApplication::overrideCursor());
}

// "Prekini" while a long response is measured opens no dialog and changes
// nothing.
void ResponseDialogTest::measuringStops() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // Hamming, N = 3.3 * 600000 / 1 + 1 = 1980001.
  wizard.Play({"N", "N", "seDF=1", "seFS=600000", "N", "N"});
  const QString count = wizard.Box()->LineText(11);
  QCOMPARE(count, QStringLiteral("  Broj koeficijenata: 1980001"));
  const StopWhenShown stop;
  const DialogLines seen = OpenResponse(wizard.window);
  QVERIFY(stop.Clicked());
  QVERIFY(seen.lines.isEmpty());
  QVERIFY(!QApplication::activeModalWidget());
  QCOMPARE(wizard.Box()->LineText(11), count);
  QVERIFY(!QApplication::overrideCursor());
}

// "Prekini" during the search for the shortest design leaves the dialog and
// the design as they were.
void ResponseDialogTest::meetStops() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // Hamming, N = 3.3 * 2900000 / 10 + 1 = 957001, 52,3 dB of 53.
  wizard.Play({"N", "N", "seDF=10", "seFS=2900000", "N", "seSlabljenje=53", "N"});
  bool stopped = false;
  bool stillOffered = false;
  bool changeShown = true;
  QString attained;
  const OnceModal<ResponseDialog> meet([&](ResponseDialog& dialog) {
    auto* attainedLine = Control<QLabel>(dialog, "lblPostignuto");
    auto* meetButton = Control<QPushButton>(dialog, "btnPostigni");
    const QString before = attainedLine->text();
    {
      const StopWhenShown stop;
      QTest::mouseClick(meetButton, Qt::LeftButton);
      stopped = stop.Clicked();
    }
    stillOffered = !meetButton->isHidden();
    changeShown = !Control<QLabel>(dialog, "lblPromjena")->isHidden();
    attained = attainedLine->text() == before ? before : QString();
    QTest::mouseClick(Control<QPushButton>(dialog, "btnZatvori"), Qt::LeftButton);
  });
  QTest::mouseClick(Control<FlatButton>(wizard.window, "btnOdziv"), Qt::LeftButton);
  QVERIFY(meet.Ran());
  QVERIFY(stopped);
  QVERIFY(stillOffered);
  QVERIFY(!changeShown);
  QCOMPARE(attained, QStringLiteral("Postignuto slabljenje: 52,3 dB (Q15: 7,4 dB)"));
  QCOMPARE(wizard.Box()->LineText(11), QStringLiteral("  Broj koeficijenata: 957001"));
  QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(ResponseDialogTest)
#include "response_dialog_test.moc"
