// The response dialog of step 5, opened from the wizard as a user would.
// Runs with LC_ALL=hr_HR.UTF-8, so the system's decimal separator is ",".
#include "response_dialog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTransform>
#include <QValueAxis>
#include <QXYSeries>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>

#include "controls.h"
#include "core_dialog.h"
#include "export_file.h"
#include "file_actions.h"
#include "korvena/analysis.h"
#include "korvena/design_file.h"
#include "korvena/export.h"
#include "korvena/views.h"
#include "long_task.h"
#include "main.h"
#include "report_view.h"
#include "response_charts.h"
#include "response_plot.h"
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

// Band-stop, Fs 8000, F1 1500, F2 2500, Df 500, 80 dB: Kaiser, 93 taps,
// 89,7 dB; as Q15 76,6 dB.
QStringList BandStop80() { return ToStep5(QStringLiteral("rbTip4"), QStringLiteral("80")); }

// Low-pass, Fs 8000, F1 300, Df 400, 60 dB: Blackman, 111 taps, 73,5 dB;
// its largest tap is under 1/4, so a power-of-two scaling shifts by 2.
QStringList LowPass60() { return {"N", "N", "seF1=300", "seDF=400", "N", "seSlabljenje=60", "N"}; }

// Low-pass, Fs 1000000, F1 1000, Df 100, 80 dB: Kaiser, 57101 taps, 89,9 dB;
// the report's six decimals attain 61,5 dB of it.
QStringList LongLowPass80() {
  return {"N", "N", "seFS=1000000", "seF1=1000", "seDF=100", "N", "seSlabljenje=80", "N"};
}

// The request and design the wizard makes of a list of actions above.
struct Design {
  korvena::DesignRequest request;
  korvena::DesignPlan plan;
};

// Clicks "Odziv filtra", runs act on the dialog it opens, and closes it with
// "Zatvori"; false when no dialog opened or it did not close.
bool WithResponse(TfrmMain& window, const std::function<void(ResponseDialog&)>& act) {
  bool closed = false;
  const OnceModal<ResponseDialog> run([&](ResponseDialog& dialog) {
    act(dialog);
    QTest::mouseClick(Control<QPushButton>(dialog, "btnZatvori"), Qt::LeftButton);
    closed = !dialog.isVisible();
  });
  QTest::mouseClick(Control<FlatButton>(window, "btnOdziv"), Qt::LeftButton);
  return run.Ran() && closed;
}

// Sets the form of the taps as a user does: "Cijeli brojevi" ticked for a
// word, its length typed and ended with Enter, the scaling picked from the
// keyboard; without bits, "Cijeli brojevi" cleared.
void ChooseForm(ResponseDialog& dialog, std::optional<int> bits,
                korvena::Scaling scaling = korvena::Scaling::Pow2) {
  auto* integers = Control<QCheckBox>(dialog, "chkCijeli");
  if (integers->isChecked() != bits.has_value()) {
    QTest::mouseClick(integers, Qt::LeftButton, {}, QPoint(6, integers->height() / 2));
  }
  if (!bits) return;
  auto* list = Control<QComboBox>(dialog, "cbSkaliranje");
  const QString wanted = scaling == korvena::Scaling::None ? QStringLiteral("bez skaliranja")
                                                           : QStringLiteral("skaliranje 2^k");
  for (int i = 0; i < list->count() && list->currentText() != wanted; ++i) {
    QTest::keyClick(list, list->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
  }
  auto* length = Control<QSpinBox>(dialog, "sbRijec");
  QTest::keyClick(length, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(length, QString::number(*bits));
  QTest::keyClick(length, Qt::Key_Return);
}

// The curve of the chart named name (serOdziv, serRijec), if it has one.
QLineSeries* Curve(ResponseDialog& dialog, const QString& name) {
  for (QAbstractSeries* series : Control<QChartView>(dialog, "chtOdziv")->chart()->series()) {
    if (series->objectName() == name) return qobject_cast<QLineSeries*>(series);
  }
  return nullptr;
}

// The highest dB of a curve from lowHz to highHz.
double HighestDb(const QLineSeries& curve, double lowHz, double highHz) {
  double highest = -1000;
  for (const QPointF& point : curve.points()) {
    if (point.x() >= lowHz && point.x() <= highHz) highest = std::max(highest, point.y());
  }
  return highest;
}

// The series of the chart shown named name, of any kind.
QXYSeries* Series(ResponseDialog& dialog, const QString& name) {
  for (QAbstractSeries* series : Control<QChartView>(dialog, "chtOdziv")->chart()->series()) {
    if (series->objectName() == name) return qobject_cast<QXYSeries*>(series);
  }
  return nullptr;
}

// Clicks the tab of view as a user does.
void ChooseView(ResponseDialog& dialog, ResponseView view) {
  auto* tabs = Control<QTabBar>(dialog, "tabPrikaz");
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(static_cast<int>(view)).center());
}

// Where the value (x, y) of the chart shown lies in the view's viewport.
QPoint PlotPoint(PlotView& view, QPointF value) {
  return view.mapFromScene(view.chart()->mapToScene(view.chart()->mapToPosition(value)));
}

// A mouse event at point of the view's viewport, sent as the window system does.
void SendMouse(PlotView& view, QEvent::Type type, QPoint point, Qt::MouseButton button,
               Qt::MouseButtons held) {
  QMouseEvent event(type, point, view.viewport()->mapToGlobal(point), button, held, {});
  QApplication::sendEvent(view.viewport(), &event);
}

// value as the dialog writes its figures: "," and a typographic minus.
QString Figure(double value, int decimals) {
  return QString::number(value, 'f', decimals).replace(u'.', u',').replace(u'-', QChar(0x2212));
}

// Opens the default low-pass's dialog and runs act on it; the design is
// Hamming N 53.
bool WithDefaultResponse(const std::function<void(ResponseDialog&)>& act) {
  Wizard wizard;
  if (!wizard.Ready()) return false;
  wizard.Play(ToStep5("rbTip1", "50"));
  return WithResponse(wizard.window, act);
}

// The text of a label when it shows, else empty.
QString Shown(ResponseDialog& dialog, const char* name) {
  auto* label = Control<QLabel>(dialog, name);
  return label->isHidden() ? QString() : label->text();
}

}  // namespace

class ResponseDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Each test opens its first dialog with the doubles.
  void init() { LastWordChoice() = WordChoice{}; }
  void buttonSitsBesideCopy();
  void linesOfTheDesignInTheReport_data();
  void linesOfTheDesignInTheReport();
  void stepFiveTellsAtAGlance_data();
  void stepFiveTellsAtAGlance();
  void meetReplacesTheDesign_data();
  void meetReplacesTheDesign();
  void meetShortensADesignThatAttains_data();
  void meetShortensADesignThatAttains();
  void changeLine_data();
  void changeLine();
  void exportWritesTheChosenFile_data();
  void exportWritesTheChosenFile();
  void exportAsksForTheCoresWordsAndName_data();
  void exportAsksForTheCoresWordsAndName();
  void exportFailureIsReported();
  void exportedDesignFileReadsBack();
  void longDesignHasNoPlotButExports();
  void showsTheLastDesignNotTheFields();
  void outlineKeepsTheExtremes();
  void longDesignMeasuredOnAWorker();
  void longDesignViewsMadeOnAWorker();
  void measuringStops();
  void meetStops();
  void integersOfAWord_data();
  void integersOfAWord();
  void meetInIntegers_data();
  void meetInIntegers();
  void exportStoresTheChosenWord_data();
  void exportStoresTheChosenWord();
  void formIsRememberedAcrossDialogs();
  void printedReportWarns_data();
  void printedReportWarns();
  void wordChangeOnAWorkerStops();
  void viewsShowTheEngineValues_data();
  void viewsShowTheEngineValues();
  void longResponsesPlotAsLines_data();
  void longResponsesPlotAsLines();
  void stemsStayApart_data();
  void stemsStayApart();
  void zoomAndWholePlot();
  void readoutUnderThePointer_data();
  void readoutUnderThePointer();
  void savesThePlot_data();
  void savesThePlot();
  void savingThePlotToAFifoStops();
  void svgCurvesStayInThePlot_data();
  void svgCurvesStayInThePlot();
  void centredAndSizeKept();
  void labelsAndButtonsFit();
  void tabsFitAtTheDefaultSize();
  void resultLinesLeaveTheButtons_data();
  void resultLinesLeaveTheButtons();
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
  // "Postupak" sits in the title's row, clear of the box and the buttons.
  auto* working = Control<FlatButton>(w, "btnPostupak");
  for (const QWidget* other : {static_cast<QWidget*>(response), static_cast<QWidget*>(copy),
                               static_cast<QWidget*>(wizard.Box())}) {
    QVERIFY(!working->geometry().intersects(other->geometry()));
  }
  QCOMPARE(panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 4);

  wizard.Play(ToStep5(QStringLiteral("rbTip1"), QStringLiteral("50")));
  QCOMPARE(w.CurrentStep(), 5);
  const auto hit = [&](QWidget* control) { return panel->childAt(control->geometry().center()); };
  QCOMPARE(hit(response), response);
  QCOMPARE(hit(copy), copy);
  QCOMPARE(hit(working), working);
}

void ResponseDialogTest::linesOfTheDesignInTheReport_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("attenuationDb");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<bool>("warning");

  QTest::newRow("default low-pass, Hamming N 53")
      << 1 << "50"
      << QStringList{"Traženo slabljenje: 50 dB",
                     "Postignuto slabljenje: 51,6 dB (Q15: 51,8 dB) (izvještaj, 6 decimala: 51,5 "
                     "dB)",
                     "Valovitost propusnog opsega: 0,021 dB", "Kašnjenje: 26 uzoraka (3,250 ms)"}
      << false;
  QTest::newRow("high-pass 30 dB, Hanning N 51")
      << 2 << "30"
      << QStringList{"Traženo slabljenje: 30 dB",
                     "Postignuto slabljenje: 43,9 dB (Q15: 44,1 dB) (izvještaj, 6 decimala: 43,9 "
                     "dB)",
                     "Valovitost propusnog opsega: 0,055 dB", "Kašnjenje: 25 uzoraka (3,125 ms)"}
      << false;
  // The table's bound is typical only: Hamming N 53 falls short of 53 dB.
  QTest::newRow("low-pass 53 dB, Hamming N 53")
      << 1 << "53"
      << QStringList{"Traženo slabljenje: 53 dB",
                     "Postignuto slabljenje: 51,6 dB (Q15: 51,8 dB) (izvještaj, 6 decimala: 51,5 "
                     "dB)",
                     "Valovitost propusnog opsega: 0,021 dB", "Kašnjenje: 26 uzoraka (3,250 ms)"}
      << true;
  QTest::newRow("band-pass 60 dB, Blackman N 89")
      << 3 << "60"
      << QStringList{"Traženo slabljenje: 60 dB",
                     "Postignuto slabljenje: 73,5 dB (Q15: 73,8 dB) (izvještaj, 6 decimala: 73,6 "
                     "dB)",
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
  // Offered whether the design falls short or may be shortened.
  QVERIFY(seen.offersMeet);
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
  // Above the table's last bound: the rectangular window's 19,6 dB.
  QTest::newRow("120 dB, 19,6 dB of it") << ToStep5("rbTip1", "120") << true;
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
      << "Postignuto slabljenje: 54,0 dB (Q15: 54,1 dB) (izvještaj, 6 decimala: 54,0 dB)";
  // Hanning N 51 reaches 43,9 dB of 44; the Kaiser window 44,0 with 41.
  QTest::newRow("44 dB: Kaiser, 41 taps")
      << "44"
      << "Prozor: Kaizer (β = 3,745), 41 koeficijent." << 41 << 3.745
      << "Postignuto slabljenje: 44,0 dB (Q15: 44,1 dB) (izvještaj, 6 decimala: 44,0 dB)";
  // Above the table's last bound, in place of the rectangular window.
  QTest::newRow("120 dB: Kaiser, 127 taps")
      << "120"
      << "Prozor: Kaizer (β = 12,327), 127 koeficijenata." << 127 << 12.327
      << "Postignuto slabljenje: 120,0 dB (Q15: 71,5 dB) (izvještaj, 6 decimala: 100,0 dB)";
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
  const QString metReport = expected;
  QCOMPARE(wizard.Box()->Anchor(), (ReportView::Position{0, 1}));
  QCOMPARE(wizard.Box()->Cursor(), (ReportView::Position{0, 2}));
  QCOMPARE(wizard.Box()->verticalScrollBar()->value(), 0);
  QCOMPARE(
      Control<FlatButton>(w, "btnOdziv")->palette().color(QPalette::ButtonText) == QColor(Qt::red),
      false);
  // Nor does the status bar say the table has no window for the request.
  QVERIFY(Control<QStatusBar>(w, "sbMain")->currentMessage().isEmpty());

  wizard.Play({"C"});
  QCOMPARE(QApplication::clipboard()->text(),
           expected.replace(u'\n', QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  // The dialog now opens on the new design, which needs nothing more.
  const DialogLines again = OpenResponse(w);
  QCOMPARE(again.lines.value(1), attained);
  QVERIFY(!again.offersMeet);

  // Back and Next with the fields unchanged show it again.
  wizard.Play({"B", "N"});
  QCOMPARE(wizard.Report(), metReport);
  // Another transition designs anew, and the met design is forgotten.
  wizard.Play({"B", "B", "seDF=400", "N", "N"});
  QVERIFY(!wizard.Report().contains(u"beta"));
  wizard.Play({"B", "B", "seDF=500", "N", "N"});
  QVERIFY(!wizard.Report().contains(u"beta"));
  const DialogLines metAgain = OpenResponse(w, true);
  QCOMPARE(metAgain.change, change);
  wizard.Play({"R", "N", "N", "N", "N"});
  QVERIFY(!wizard.Report().contains(u"beta"));
}

// A design that attains its request is offered the search too: it puts a
// shorter one in its place and says how many taps that saves, or says the
// design shown is already the shortest and leaves it.
void ResponseDialogTest::meetShortensADesignThatAttains_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<QString>("change");
  QTest::addColumn<int>("count");  // in the report afterwards
  QTest::newRow("Hamming 53 of 50 dB")
      << ToStep5("rbTip1", "50")
      << "Prozor: Kaizer (β = 4,432), 49 koeficijenata. 4 koeficijenta manje." << 49;
  QTest::newRow("Blackman 607 of 60 dB")
      << QStringList{"N", "N", "seFS=11025", "seF1=2000", "seDF=100", "N", "seSlabljenje=60", "N"}
      << "Prozor: Kaizer (β = 5,648), 401 koeficijent. 206 koeficijenata manje." << 401;
  // The table's Kaiser window attains 90,1 dB with the fewest taps.
  QTest::newRow("Kaiser 93 of 90 dB, the shortest")
      << ToStep5("rbTip2", "90")
      << "Prikazani dizajn je već najkraći koji postiže traženo slabljenje." << 93;
}

void ResponseDialogTest::meetShortensADesignThatAttains() {
  QFETCH(QStringList, actions);
  QFETCH(QString, change);
  QFETCH(int, count);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(actions);
  QCOMPARE(wizard.window.CurrentStep(), 5);
  const QString before = wizard.Report();
  bool warned = true, offered = false, offeredAfter = true;
  QString seenChange;
  QVERIFY(WithResponse(wizard.window, [&](ResponseDialog& dialog) {
    warned = !Control<QLabel>(dialog, "lblUpozorenje")->isHidden();
    auto* meet = Control<QPushButton>(dialog, "btnPostigni");
    offered = !meet->isHidden();
    QTest::mouseClick(meet, Qt::LeftButton);
    seenChange = Shown(dialog, "lblPromjena");
    offeredAfter = !meet->isHidden();
  }));
  QVERIFY(!warned);
  QVERIFY(offered);
  QCOMPARE(seenChange, change);
  QVERIFY(!offeredAfter);
  QCOMPARE(wizard.Box()->LineText(11), QStringLiteral("  Broj koeficijenata: %1").arg(count));
  const bool kept = change.startsWith(u"Prikazani");
  QCOMPARE(wizard.Report() == before, kept);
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
  // The lab report, which the road writes: its coefficients with the
  // window's decimal separator, as the report prints them; the
  // PDF's bytes whole.
  QTest::newRow("lab report, HTML") << "Laboratorijski izvještaj, HTML (*.html)"
                                    << "lab"
                                    << "lab.html" << int(ExportFormat::Html);
  QTest::newRow("lab report, PDF") << "Laboratorijski izvještaj, PDF (*.pdf)"
                                   << "lab.pdf"
                                   << "lab.pdf" << int(ExportFormat::Pdf);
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

  QCOMPARE(
      types,
      (QStringList{
          "Izvještaj (*.txt)", "C zaglavlje (*.h)", "C zaglavlje, float (*.h)",
          "C zaglavlje, Q15 (*.h)", "C zaglavlje, Q31 (*.h)", "CSV (*.csv)", "JSON (*.json)",
          "Octave/MATLAB (*.m)", "Xilinx COE (*.coe)", "Intel MIF (*.mif)", "VHDL paket (*.vhd)",
          "Verilog $readmemh (*.mem)", "FIR jezgro, VHDL (*.vhd)", "FIR jezgro, Verilog (*.v)",
          "Testna klupa FIR jezgra, VHDL (*.vhd)", "Testna klupa FIR jezgra, Verilog (*.v)",
          "Korvena dizajn (*.korvena)", "Laboratorijski izvještaj, HTML (*.html)",
          "Laboratorijski izvještaj, PDF (*.pdf)"}));
  const QString path = folder.filePath(written);
  QCOMPARE(reported, QStringLiteral("Zapisano: %1").arg(QDir::toNativeSeparators(path)));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  if (format == int(korvena::ExportFormat::Html)) {
    const QByteArray html = file.readAll();
    QVERIFY(html.startsWith("<!DOCTYPE html>\n<html lang=\"bs\">"));
    QVERIFY(html.contains("\n  h[26] = +0,437500\n"));
    QVERIFY(html.endsWith("</html>\n"));
    return;
  }
  if (format == int(korvena::ExportFormat::Pdf)) {
    const QByteArray pdf = file.readAll();
    QVERIFY(pdf.startsWith("%PDF-1."));
    QVERIFY(pdf.contains("\n%\xb5\xed\xae\xfb\n"));  // binary, unchanged
    QVERIFY(pdf.endsWith("%%EOF\n"));
    return;
  }
  korvena::DesignRequest request = DefaultRequest();
  request.Attenuation = 53;
  korvena::LineCollector lines;
  if (format < 0) {
    korvena::WriteReport(request, *korvena::PlanDesign(request), ",", lines);
  } else {
    const auto chosen = korvena::ExportFormat(format);
    const korvena::DesignPlan plan = *korvena::PlanDesign(request);
    const auto figures = korvena::SummariseDesign(
        request, plan,
        korvena::ExportMeasures(chosen, korvena::DefaultWord(chosen, request, plan)));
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

void ResponseDialogTest::exportAsksForTheCoresWordsAndName_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("typed");  // empty: the name offered
  QTest::addColumn<QString>("offered");
  QTest::addColumn<int>("input");
  QTest::addColumn<int>("output");  // 0: left as it follows the input
  QTest::addColumn<QString>("written");
  QTest::addColumn<int>("format");
  using korvena::ExportFormat;
  QTest::newRow("Verilog core, named as its file")
      << "FIR jezgro, Verilog (*.v)"
      << "hum"
      << "hum" << 12 << 14 << "hum.v" << int(ExportFormat::VerilogFir);
  // A bench is offered a file of its own beside its core's.
  QTest::newRow("VHDL bench, as offered")
      << "Testna klupa FIR jezgra, VHDL (*.vhd)"
      << ""
      << "korvena_fir" << 10 << 0 << "korvena_fir_tb.vhd" << int(ExportFormat::VhdlFirBench);
  QTest::newRow("cancelled") << "FIR jezgro, VHDL (*.vhd)"
                             << "hum"
                             << "hum" << 12 << 0 << "" << int(ExportFormat::VhdlFir);
}

// Choosing the core asks for its samples' words and its name, and writes
// the core of the word the controls keep, as korvena-report writes it.
void ResponseDialogTest::exportAsksForTheCoresWordsAndName() {
  QFETCH(QString, filter);
  QFETCH(QString, typed);
  QFETCH(QString, offered);
  QFETCH(int, input);
  QFETCH(int, output);
  QFETCH(QString, written);
  QFETCH(int, format);
  LastCoreDetails() = {};
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(ToStep5("rbTip1", "53"));

  QString reported;
  QString shownName;
  const OnceModal<CoreDialog> asked([&](CoreDialog& dialog) {
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("txtNaziv"));
    shownName = name->text();
    dialog.findChild<QSpinBox*>(QStringLiteral("sbUlaz"))->setValue(input);
    if (output != 0) dialog.findChild<QSpinBox*>(QStringLiteral("sbIzlaz"))->setValue(output);
    if (written.isEmpty()) {
      dialog.reject();
    } else {
      dialog.accept();
    }
  });
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<ResponseDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(chooser);
      chooser->setDirectory(folder.path());
      auto* list = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      QVERIFY(list);
      for (int i = 0; i < list->count() && list->currentText() != filter; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
      }
      QCOMPARE(list->currentText(), filter);
      if (!typed.isEmpty()) chooser->selectFile(typed);
      QMetaObject::invokeMethod(chooser, "accept");
    });
    QTest::mouseClick(Control<QPushButton>(*dialog, "btnIzvoz"), Qt::LeftButton);
    reported = Control<QLabel>(*dialog, "lblIzvoz")->text();
    QTest::mouseClick(Control<QPushButton>(*dialog, "btnZatvori"), Qt::LeftButton);
  });
  QTest::mouseClick(Control<FlatButton>(wizard.window, "btnOdziv"), Qt::LeftButton);

  QVERIFY(asked.Ran());
  QCOMPARE(shownName, offered);
  if (written.isEmpty()) {
    // Nothing written, nothing said.
    QCOMPARE(reported, QString());
    QVERIFY(QDir(folder.path()).isEmpty());
    return;
  }
  const QString path = folder.filePath(written);
  QCOMPARE(reported, QStringLiteral("Zapisano: %1").arg(QDir::toNativeSeparators(path)));
  korvena::DesignRequest request = DefaultRequest();
  request.Attenuation = 53;
  const auto chosen = korvena::ExportFormat(format);
  const korvena::DesignPlan plan = *korvena::PlanDesign(request);
  // The controls keep 16 bits scaled by 2^k while the doubles are shown.
  const korvena::WordFormat word = korvena::DefaultWord(chosen, request, plan);
  const auto figures =
      korvena::SummariseDesign(request, plan, korvena::ExportMeasures(chosen, word));
  korvena::ExportDetails details;
  details.name = offered.toStdString();
  details.inputBits = input;
  if (output != 0) details.outputBits = output;
  korvena::LineCollector lines;
  QVERIFY(korvena::WriteExport(chosen, request, plan, &*figures, lines, word, {}, details));
  QByteArray expected;
  for (const std::string& line : lines.lines) {
    expected.append(line.data(), static_cast<qsizetype>(line.size())).append('\n');
  }
  QVERIFY(expected.contains(QByteArray(" X = ") + QByteArray::number(input) + '\n'));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), expected);
}

// A design file chosen among the exports records how the design shown was
// made, as "Spremi dizajn" does: after "Postigni" the shortest design, which
// its options alone would not give back.
void ResponseDialogTest::exportedDesignFileReadsBack() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(ToStep5("rbTip1", "50"));
  const QString filter = QStringLiteral("Korvena dizajn (*.korvena)");
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<ResponseDialog*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    QTest::mouseClick(Control<QPushButton>(*dialog, "btnPostigni"), Qt::LeftButton);
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(chooser);
      chooser->setDirectory(folder.path());
      chooser->selectNameFilter(filter);
      chooser->selectFile(QStringLiteral("fir.korvena"));
      QMetaObject::invokeMethod(chooser, "accept");
    });
    QTest::mouseClick(Control<QPushButton>(*dialog, "btnIzvoz"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(*dialog, "btnZatvori"), Qt::LeftButton);
  });
  QTest::mouseClick(Control<FlatButton>(wizard.window, "btnOdziv"), Qt::LeftButton);

  QFile file(folder.filePath(QStringLiteral("fir.korvena")));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  const korvena::DesignFileRead read =
      korvena::ReadDesignFile(std::string_view(text.constData(), text.size()));
  QVERIFY2(read.file, read.error.c_str());
  QVERIFY(read.file->options.shortest);
  QCOMPARE(read.file->plan.window, korvena::WindowKind::AdjustableKaiser);
  QCOMPARE(read.file->plan.count, 49);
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
               "Traženo slabljenje: 53 dB",
               "Postignuto slabljenje: 52,3 dB (Q15: 19,6 dB) (izvještaj, 6 decimala: 52,3 dB)",
               "Valovitost propusnog opsega: 0,021 dB", "Kašnjenje: 66000 uzoraka (1650,000 ms)"}));
  QVERIFY(seen.warning);
  QVERIFY(!QApplication::overrideCursor());
}

// Beyond kResponseWorkerCount every pass over the full response, the
// measurements and the thinning of each view's curve for the plot, runs on a
// worker: opening, every tab and "Cijeli brojevi" leave the window's thread
// free. Each view still draws the engine's values, its extremes kept, and the
// group delay's axis spans the delay where the filter passes.
void ResponseDialogTest::longDesignViewsMadeOnAWorker() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // Hamming, N = 3.3 * 40000 / 1 + 1 = 132001, delay 66000 samples.
  wizard.Play({"N", "N", "seDF=1", "seFS=40000", "N", "seSlabljenje=53", "N"});
  korvena::DesignRequest request = DefaultRequest();
  request.Fs = 40000;
  request.Df = 1;
  request.Attenuation = 53;
  const korvena::DesignPlan plan = *korvena::PlanDesign(request);
  QCOMPARE(plan.count, 132001);
  const std::vector<double> taps = korvena::DesignCoefficients(request, plan);
  const korvena::ResponseAnalysis analysis = *korvena::AnalyseDesign(request, plan);
  const korvena::PhaseViews phase =
      *korvena::AnalysePhase(taps, request.Fs, analysis.magnitude.size());
  const std::vector<double> step = korvena::StepResponse(taps);
  std::vector<double> db;
  for (const double m : analysis.magnitude) db.push_back(korvena::MagnitudeDb(m));
  struct Expected {
    ResponseView view;
    const char* series;
    const std::vector<double>* values;
    double xStep;
  };
  const Expected views[] = {
      {ResponseView::MagnitudeLinear, "serLinearno", &analysis.magnitude, analysis.gridStepHz},
      {ResponseView::Phase, "serFaza", &phase.phase, analysis.gridStepHz},
      {ResponseView::GroupDelay, "serKasnjenje", &phase.groupDelay, analysis.gridStepHz},
      {ResponseView::Impulse, "serImpuls", &taps, 1},
      {ResponseView::Step, "serSkok", &step, 1},
      {ResponseView::MagnitudeDb, "serOdziv", &db, analysis.gridStepHz},
  };
  // Every point drawn is the engine's value at its x, and the curve keeps
  // the lowest and highest of them.
  const auto drawsTheEngine = [](QXYSeries* curve, const Expected& expected) {
    QVERIFY2(curve, expected.series);
    const std::vector<double>& values = *expected.values;
    QVERIFY(curve->count() > 100 && curve->count() < 5000);
    double lowest = values.front();
    double highest = lowest;
    for (const QPointF& point : curve->points()) {
      const double i = point.x() / expected.xStep;
      QVERIFY(std::fabs(i - std::round(i)) < 1e-6);
      QCOMPARE(point.y(), values.at(static_cast<std::size_t>(std::lround(i))));
      lowest = std::min(lowest, point.y());
      highest = std::max(highest, point.y());
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    QCOMPARE(lowest, *low);
    QCOMPARE(highest, *high);
  };
  FullLengthWorkCount().onWindowThread = 0;
  FullLengthWorkCount().elsewhere = 0;
  QRectF delayShown;
  QString attained;
  bool wordDrawn = false;
  QVERIFY(WithResponse(wizard.window, [&](ResponseDialog& dialog) {
    for (const Expected& expected : views) {
      ChooseView(dialog, expected.view);
      drawsTheEngine(Series(dialog, expected.series), expected);
      if (QTest::currentTestFailed()) return;
      if (expected.view == ResponseView::GroupDelay) {
        delayShown = Control<PlotView>(dialog, "chtOdziv")->Shown();
      }
    }
    ChooseForm(dialog, 16);
    wordDrawn = Series(dialog, "serRijec") != nullptr;
    attained = Shown(dialog, "lblPostignuto");
  }));
  QCOMPARE(FullLengthWorkCount().onWindowThread.load(), 0);
  QVERIFY(FullLengthWorkCount().elsewhere.load() > 0);
  QVERIFY(wordDrawn);
  QVERIFY(attained.startsWith(u"Postignuto slabljenje: 52,3 dB (16 bita"));
  // The delay is 66000 samples in the pass band; the axis shows at least a
  // sample either side of it and not the swings in the stop band.
  QVERIFY2(delayShown.bottom() < 65999.01 && delayShown.top() > 66000.99,
           qPrintable(QStringLiteral("%1 %2").arg(delayShown.bottom()).arg(delayShown.top())));
  QVERIFY(delayShown.top() - delayShown.bottom() < 10);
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
  QCOMPARE(attained,
           QStringLiteral(
               "Postignuto slabljenje: 52,3 dB (Q15: 7,4 dB) (izvještaj, 6 decimala: 30,0 dB)"));
  QCOMPARE(wizard.Box()->LineText(11), QStringLiteral("  Broj koeficijenata: 957001"));
  QVERIFY(!QApplication::overrideCursor());
}

// With "Cijeli brojevi" the figures are the word's: what its integers attain
// and the fewest bits that attain the request, scaled alike; the plot shows
// their response over the doubles'. Cleared, the dialog shows the doubles'
// figures again and one curve.
void ResponseDialogTest::integersOfAWord_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<int>("bits");
  QTest::addColumn<int>("scaling");
  QTest::addColumn<QString>("attained");
  QTest::addColumn<QString>("wordLine");
  QTest::addColumn<bool>("warning");
  QTest::addColumn<QString>("curveName");
  QTest::addColumn<double>("integersDb");  // the integers' attenuation
  QTest::addColumn<double>("stopLowHz");
  QTest::addColumn<double>("stopHighHz");
  const int none = int(korvena::Scaling::None);
  const int pow2 = int(korvena::Scaling::Pow2);
  QTest::newRow("band-stop, 18 bits")
      << BandStop80() << 18 << pow2 << "Postignuto slabljenje: 89,7 dB (18 bita: 85,2 dB)"
      << "Najmanja dužina riječi: 17 bita" << false << "18 bita" << 85.2 << 1500.0 << 2500.0;
  QTest::newRow("band-stop, 16 bits are Q15")
      << BandStop80() << 16 << pow2 << "Postignuto slabljenje: 89,7 dB (Q15: 76,6 dB)"
      << "Najmanja dužina riječi: 17 bita" << true << "Q15" << 76.6 << 1500.0 << 2500.0;
  QTest::newRow("low-pass, 10 bits unscaled")
      << LowPass60() << 10 << none << "Postignuto slabljenje: 73,5 dB (10 bita: 36,0 dB)"
      << "Najmanja dužina riječi: 14 bita" << true << "10 bita" << 36.0 << 700.0 << 4000.0;
  QTest::newRow("low-pass, 10 bits shifted by 2")
      << LowPass60() << 10 << pow2 << "Postignuto slabljenje: 73,5 dB (10 bita, k = 2: 47,0 dB)"
      << "Najmanja dužina riječi: 12 bita" << true << "10 bita, k = 2" << 47.0 << 700.0 << 4000.0;
  QTest::newRow("low-pass, 12 bits shifted by 2")
      << LowPass60() << 12 << pow2 << "Postignuto slabljenje: 73,5 dB (12 bita, k = 2: 61,5 dB)"
      << "Najmanja dužina riječi: 12 bita" << false << "12 bita, k = 2" << 61.5 << 700.0 << 4000.0;
}

void ResponseDialogTest::integersOfAWord() {
  QFETCH(QStringList, actions);
  QFETCH(int, bits);
  QFETCH(int, scaling);
  QFETCH(QString, attained);
  QFETCH(QString, wordLine);
  QFETCH(bool, warning);
  QFETCH(QString, curveName);
  QFETCH(double, integersDb);
  QFETCH(double, stopLowHz);
  QFETCH(double, stopHighHz);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(actions);
  QCOMPARE(wizard.window.CurrentStep(), 5);

  QString doublesLine, seenAttained, seenWord, seenName, backLine, backWord;
  bool curveBefore = true, stillOpen = false, seenWarning = !warning, offersMeet = !warning;
  bool legend = false, legendAfter = true, curveAfter = true, lengthEnabledAfter = true;
  double integersHighest = 0, doublesHighest = 0;
  const bool ran = WithResponse(wizard.window, [&](ResponseDialog& dialog) {
    doublesLine = Shown(dialog, "lblPostignuto");
    curveBefore = Curve(dialog, QStringLiteral("serRijec")) != nullptr;
    ChooseForm(dialog, bits, korvena::Scaling(scaling));
    stillOpen = dialog.isVisible();
    seenAttained = Shown(dialog, "lblPostignuto");
    seenWord = Shown(dialog, "lblDuzinaRijeci");
    seenWarning = !Control<QLabel>(dialog, "lblUpozorenje")->isHidden();
    offersMeet = !Control<QPushButton>(dialog, "btnPostigni")->isHidden();
    QLineSeries* integers = Curve(dialog, QStringLiteral("serRijec"));
    QLineSeries* doubles = Curve(dialog, QStringLiteral("serOdziv"));
    if (integers && doubles) {
      seenName = integers->name();
      integersHighest = HighestDb(*integers, stopLowHz, stopHighHz);
      doublesHighest = HighestDb(*doubles, stopLowHz, stopHighHz);
    }
    legend = Control<QChartView>(dialog, "chtOdziv")->chart()->legend()->isVisible();

    ChooseForm(dialog, std::nullopt);
    backLine = Shown(dialog, "lblPostignuto");
    backWord = Shown(dialog, "lblDuzinaRijeci");
    curveAfter = Curve(dialog, QStringLiteral("serRijec")) != nullptr;
    legendAfter = Control<QChartView>(dialog, "chtOdziv")->chart()->legend()->isVisible();
    lengthEnabledAfter = Control<QSpinBox>(dialog, "sbRijec")->isEnabled();
  });
  QVERIFY(ran);
  QVERIFY(!curveBefore);
  // Enter in the length field takes the number and leaves the dialog open.
  QVERIFY(stillOpen);
  QCOMPARE(seenAttained, attained);
  QCOMPARE(seenWord, wordLine);
  QCOMPARE(seenWarning, warning);
  QVERIFY(offersMeet);
  QCOMPARE(seenName, curveName);
  QVERIFY(legend);
  // The second curve is the integers' response: its stop band peaks at
  // their attenuation (the grid a little under the refined figure), well
  // above the doubles'.
  QVERIFY2(integersHighest <= -integersDb + 0.06 && integersHighest >= -integersDb - 1,
           qPrintable(QString::number(integersHighest)));
  QVERIFY(doublesHighest < integersHighest - 3);

  QCOMPARE(backLine, doublesLine);
  QVERIFY(backLine.contains(u"(izvještaj, 6 decimala: "));
  QVERIFY(backWord.isEmpty());
  QVERIFY(!curveAfter);
  QVERIFY(!legendAfter);
  QVERIFY(!lengthEnabledAfter);
}

// With a word chosen, "Postigni traženo slabljenje" puts in the report box
// the shortest design whose integers attain the request, or says how many
// bits it would take when none does.
void ResponseDialogTest::meetInIntegers_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<int>("bits");
  QTest::addColumn<int>("scaling");
  QTest::addColumn<QString>("change");
  QTest::addColumn<QString>("attained");
  QTest::addColumn<QString>("wordLine");
  QTest::addColumn<int>("window");  // of the design in the report after; -1: unchanged
  QTest::addColumn<int>("count");
  const int none = int(korvena::Scaling::None);
  const int pow2 = int(korvena::Scaling::Pow2);
  QTest::newRow("band-stop, 16 bits: 95 taps")
      << BandStop80() << 16 << pow2 << "Broj koeficijenata povećan s 93 na 95."
      << "Postignuto slabljenje: 89,2 dB (Q15: 80,2 dB)"
      << "Najmanja dužina riječi: 16 bita" << int(korvena::WindowKind::Kaiser) << 95;
  QTest::newRow("band-stop, 12 bits: refused")
      << BandStop80() << 12 << pow2
      << "S 12 bita traženo slabljenje nije dostižno; potrebno je najmanje 16 bita."
      << "Postignuto slabljenje: 89,7 dB (12 bita: 60,2 dB)"
      << "Najmanja dužina riječi: 17 bita" << -1 << 93;
  QTest::newRow("low-pass, 12 bits unscaled: refused")
      << LowPass60() << 12 << none
      << "S 12 bita traženo slabljenje nije dostižno; potrebno je najmanje 14 bita."
      << "Postignuto slabljenje: 73,5 dB (12 bita: 47,0 dB)"
      << "Najmanja dužina riječi: 14 bita" << -1 << 111;
}

void ResponseDialogTest::meetInIntegers() {
  QFETCH(QStringList, actions);
  QFETCH(int, bits);
  QFETCH(int, scaling);
  QFETCH(QString, change);
  QFETCH(QString, attained);
  QFETCH(QString, wordLine);
  QFETCH(int, window);
  QFETCH(int, count);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(actions);
  QCOMPARE(wizard.window.CurrentStep(), 5);
  const QString before = wizard.Report();
  const bool met = window >= 0;

  bool offered = false, offeredAfter = true, warningAfter = met, refusalAfterWider = true;
  QString seenChange, seenAttained, seenWord;
  const bool ran = WithResponse(wizard.window, [&](ResponseDialog& dialog) {
    ChooseForm(dialog, bits, korvena::Scaling(scaling));
    auto* meet = Control<QPushButton>(dialog, "btnPostigni");
    offered = !meet->isHidden();
    QTest::mouseClick(meet, Qt::LeftButton);
    seenChange = Shown(dialog, "lblPromjena");
    seenAttained = Shown(dialog, "lblPostignuto");
    seenWord = Shown(dialog, "lblDuzinaRijeci");
    offeredAfter = !meet->isHidden();
    warningAfter = !Control<QLabel>(dialog, "lblUpozorenje")->isHidden();
    // A refusal is said of its word: another one leaves it behind.
    ChooseForm(dialog, bits + 1, korvena::Scaling(scaling));
    refusalAfterWider = !Shown(dialog, "lblPromjena").isEmpty();
  });
  QVERIFY(ran);
  QVERIFY(offered);
  QCOMPARE(seenChange, change);
  QCOMPARE(seenAttained, attained);
  QCOMPARE(seenWord, wordLine);
  QVERIFY(!offeredAfter);
  QCOMPARE(warningAfter, !met);
  QCOMPARE(refusalAfterWider, met);

  if (!met) {
    QCOMPARE(wizard.Report(), before);
    return;
  }
  const korvena::DesignRequest request{korvena::FilterKind::BandStop, 8000, 1500, 2500, 500, 80};
  const auto plan = korvena::PlanWith(request, korvena::WindowKind(window), count);
  QVERIFY(plan);
  korvena::LineCollector report;
  korvena::WriteReport(request, *plan, ",", report);
  QStringList expected;
  for (const std::string& line : report.lines) expected << QString::fromStdString(line);
  QCOMPARE(wizard.Report(), expected.join(u'\n'));
}

// "Izvoz…" stores the integers of the chosen word: the FPGA formats its
// length and shift, Q15 its own 16 bits with the chosen shift; the comment
// says what those integers attain.
void ResponseDialogTest::exportStoresTheChosenWord_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("written");
  QTest::addColumn<int>("format");
  QTest::addColumn<int>("bits");
  QTest::addColumn<int>("storedBits");
  QTest::addColumn<QString>("wordComment");
  QTest::addColumn<QString>("attainedComment");
  using korvena::ExportFormat;
  QTest::newRow("COE, 12 bits") << "Xilinx COE (*.coe)"
                                << "fir.coe" << int(ExportFormat::Coe) << 12 << 12
                                << "; Rijec od 12 bita, pomak k = 2: "
                                << ";   Postignuto slabljenje: 73.5 dB (12 bita, k = 2: 61.5 dB)\n";
  QTest::newRow("Q15 keeps 16 bits")
      << "C zaglavlje, Q15 (*.h)"
      << "fir.h" << int(ExportFormat::Q15) << 12 << 16 << " * Riječ od 16 bita, pomak k = 2: "
      << " *   Postignuto slabljenje: 73.5 dB (16 bita, k = 2: 73.0 dB)\n";
}

void ResponseDialogTest::exportStoresTheChosenWord() {
  QFETCH(QString, filter);
  QFETCH(QString, written);
  QFETCH(int, format);
  QFETCH(int, bits);
  QFETCH(int, storedBits);
  QFETCH(QString, wordComment);
  QFETCH(QString, attainedComment);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(LowPass60());
  QCOMPARE(wizard.window.CurrentStep(), 5);

  QString reported;
  const bool ran = WithResponse(wizard.window, [&](ResponseDialog& dialog) {
    ChooseForm(dialog, bits, korvena::Scaling::Pow2);
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(chooser);
      chooser->setDirectory(folder.path());
      auto* list = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      QVERIFY(list);
      for (int i = 0; i < list->count() && list->currentText() != filter; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
      }
      QCOMPARE(list->currentText(), filter);
      chooser->selectFile(QStringLiteral("fir"));
      QMetaObject::invokeMethod(chooser, "accept");
    });
    QTest::mouseClick(Control<QPushButton>(dialog, "btnIzvoz"), Qt::LeftButton);
    reported = Shown(dialog, "lblIzvoz");
  });
  QVERIFY(ran);
  const QString path = folder.filePath(written);
  QCOMPARE(reported, QStringLiteral("Zapisano: %1").arg(QDir::toNativeSeparators(path)));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  QVERIFY2(text.contains(wordComment.toUtf8()), text.constData());
  QVERIFY2(text.contains(attainedComment.toUtf8()), text.constData());

  // Byte for byte what the command line writes with --bits and --scale pow2.
  const korvena::DesignRequest request{korvena::FilterKind::LowPass, 8000, 300, 2500, 400, 60};
  const korvena::DesignPlan plan = *korvena::PlanDesign(request);
  const auto chosen = korvena::ExportFormat(format);
  const korvena::WordFormat word =
      korvena::ChooseWord(storedBits, korvena::Scaling::Pow2, korvena::LargestTap(request, plan));
  QCOMPARE(word.shift, 2);
  const auto figures =
      korvena::SummariseDesign(request, plan, korvena::ExportMeasures(chosen, word));
  QVERIFY(figures);
  korvena::LineCollector lines;
  korvena::WriteExport(chosen, request, plan, &*figures, lines, word);
  QByteArray expected;
  for (const std::string& line : lines.lines) {
    expected.append(line.data(), static_cast<qsizetype>(line.size())).append('\n');
  }
  QCOMPARE(text, expected);
}

// The form of the taps outlives its dialog: the next one opens with it,
// measured for it, until it is changed again.
void ResponseDialogTest::formIsRememberedAcrossDialogs() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(BandStop80());
  QCOMPARE(wizard.window.CurrentStep(), 5);

  QVERIFY(WithResponse(wizard.window, [&](ResponseDialog& dialog) {
    ChooseForm(dialog, 18, korvena::Scaling::None);
  }));
  bool ticked = false, lengthEnabled = false;
  int length = 0;
  QString scaling, attained, word;
  QVERIFY(WithResponse(wizard.window, [&](ResponseDialog& dialog) {
    ticked = Control<QCheckBox>(dialog, "chkCijeli")->isChecked();
    length = Control<QSpinBox>(dialog, "sbRijec")->value();
    lengthEnabled = Control<QSpinBox>(dialog, "sbRijec")->isEnabled();
    scaling = Control<QComboBox>(dialog, "cbSkaliranje")->currentText();
    attained = Shown(dialog, "lblPostignuto");
    word = Shown(dialog, "lblDuzinaRijeci");
    ChooseForm(dialog, std::nullopt);
  }));
  QVERIFY(ticked);
  QCOMPARE(length, 18);
  QVERIFY(lengthEnabled);
  QCOMPARE(scaling, QStringLiteral("bez skaliranja"));
  QCOMPARE(attained, QStringLiteral("Postignuto slabljenje: 89,7 dB (18 bita: 85,2 dB)"));
  QCOMPARE(word, QStringLiteral("Najmanja dužina riječi: 17 bita"));

  QVERIFY(WithResponse(wizard.window, [&](ResponseDialog& dialog) {
    ticked = Control<QCheckBox>(dialog, "chkCijeli")->isChecked();
    length = Control<QSpinBox>(dialog, "sbRijec")->value();
    attained = Shown(dialog, "lblPostignuto");
  }));
  QVERIFY(!ticked);
  QCOMPARE(length, 18);
  QCOMPARE(attained, QStringLiteral("Postignuto slabljenje: 89,7 dB (Q15: 76,6 dB) (izvještaj, "
                                    "6 decimala: 89,2 dB)"));
}

// With the doubles the dialog says what the report's six decimals attain,
// and warns in red when they fall short where the design does not; a word's
// integers are not the report's.
void ResponseDialogTest::printedReportWarns_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<QString>("attained");
  QTest::addColumn<bool>("printedWarning");
  QTest::newRow("default low-pass")
      << ToStep5("rbTip1", "50")
      << "Postignuto slabljenje: 51,6 dB (Q15: 51,8 dB) (izvještaj, 6 decimala: 51,5 dB)" << false;
  QTest::newRow("low-pass, 57101 taps")
      << LongLowPass80()
      << "Postignuto slabljenje: 89,9 dB (Q15: 27,5 dB) (izvještaj, 6 decimala: 61,5 dB)" << true;
}

void ResponseDialogTest::printedReportWarns() {
  QFETCH(QStringList, actions);
  QFETCH(QString, attained);
  QFETCH(bool, printedWarning);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(actions);
  QCOMPARE(wizard.window.CurrentStep(), 5);

  QString seenAttained, warningText;
  QColor colour;
  bool designWarning = true, warningWithWord = true;
  QVERIFY(WithResponse(wizard.window, [&](ResponseDialog& dialog) {
    seenAttained = Shown(dialog, "lblPostignuto");
    warningText = Shown(dialog, "lblUpozorenjeIzvjestaj");
    colour =
        Control<QLabel>(dialog, "lblUpozorenjeIzvjestaj")->palette().color(QPalette::WindowText);
    designWarning = !Control<QLabel>(dialog, "lblUpozorenje")->isHidden();
    ChooseForm(dialog, 24);
    warningWithWord = !Control<QLabel>(dialog, "lblUpozorenjeIzvjestaj")->isHidden();
  }));
  QCOMPARE(seenAttained, attained);
  QCOMPARE(warningText,
           printedWarning
               ? QStringLiteral("Koeficijenti izvještaja (6 decimala) ne postižu traženo "
                                "slabljenje; izvoz ih daje sa svim ciframa.")
               : QString());
  QCOMPARE(colour, QColor(Qt::red));
  QVERIFY(!designWarning);
  QVERIFY(!warningWithWord);
}

// Beyond kResponseWorkerCount taps a new form of the taps is measured on a
// worker; "Prekini" leaves the dialog showing the form it showed, and the
// next dialog opens with it.
void ResponseDialogTest::wordChangeOnAWorkerStops() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // Hamming, N = 3.3 * 2900000 / 10 + 1 = 957001.
  wizard.Play({"N", "N", "seDF=10", "seFS=2900000", "N", "seSlabljenje=53", "N"});
  QCOMPARE(wizard.Box()->LineText(11), QStringLiteral("  Broj koeficijenata: 957001"));
  bool stopped = false, ticked = true, lengthEnabled = true;
  QString before, after;
  QVERIFY(WithResponse(wizard.window, [&](ResponseDialog& dialog) {
    before = Shown(dialog, "lblPostignuto");
    auto* integers = Control<QCheckBox>(dialog, "chkCijeli");
    {
      const StopWhenShown stop;
      QTest::mouseClick(integers, Qt::LeftButton, {}, QPoint(6, integers->height() / 2));
      stopped = stop.Clicked();
    }
    ticked = integers->isChecked();
    lengthEnabled = Control<QSpinBox>(dialog, "sbRijec")->isEnabled();
    after = Shown(dialog, "lblPostignuto");
  }));
  QVERIFY(stopped);
  QVERIFY(!ticked);
  QVERIFY(!lengthEnabled);
  QCOMPARE(after, before);
  QCOMPARE(before, QStringLiteral("Postignuto slabljenje: 52,3 dB (Q15: 7,4 dB) (izvještaj, 6 "
                                  "decimala: 30,0 dB)"));
  QVERIFY(!LastWordChoice().integers);
  QVERIFY(!QApplication::overrideCursor());
}

void ResponseDialogTest::viewsShowTheEngineValues_data() {
  QTest::addColumn<int>("view");
  QTest::addColumn<QString>("series");
  QTest::addColumn<int>("what");  // 0 |H|, 1 phase, 2 delay, 3 taps, 4 step
  QTest::newRow("linear magnitude") << int(ResponseView::MagnitudeLinear) << "serLinearno" << 0;
  QTest::newRow("phase") << int(ResponseView::Phase) << "serFaza" << 1;
  QTest::newRow("group delay") << int(ResponseView::GroupDelay) << "serKasnjenje" << 2;
  QTest::newRow("impulse stems' markers") << int(ResponseView::Impulse) << "serImpuls" << 3;
  QTest::newRow("step stems' markers") << int(ResponseView::Step) << "serSkok" << 4;
}

// Each view plots the engine's values of the default low-pass (Hamming N
// 53) point for point: the grid from 0 to Fs/2, or n from 0 to 52. Its
// group delay is 26 samples, its step response ends at the sum of its taps,
// and the impulse response's stems run from 0 to each tap.
void ResponseDialogTest::viewsShowTheEngineValues() {
  QFETCH(int, view);
  QFETCH(QString, series);
  QFETCH(int, what);
  const korvena::DesignRequest request = DefaultRequest();
  const korvena::DesignPlan plan = *korvena::PlanDesign(request);
  QCOMPARE(plan.count, 53);
  const std::vector<double> taps = korvena::DesignCoefficients(request, plan);
  const korvena::ResponseAnalysis analysis = *korvena::AnalyseDesign(request, plan);
  const korvena::PhaseViews phase =
      *korvena::AnalysePhase(taps, request.Fs, analysis.magnitude.size());
  const std::vector<double> step = korvena::StepResponse(taps);
  const std::vector<double>* expected[] = {&analysis.magnitude, &phase.phase, &phase.groupDelay,
                                           &taps, &step};
  const double xStep = what < 3 ? analysis.gridStepHz : 1.0;

  QList<QPointF> shown;
  QList<QPointF> stems;
  QVERIFY(WithDefaultResponse([&](ResponseDialog& dialog) {
    QVERIFY(Series(dialog, "serOdziv"));  // the dB view first
    ChooseView(dialog, ResponseView(view));
    QCOMPARE(Control<QTabBar>(dialog, "tabPrikaz")->currentIndex(), view);
    QVERIFY(!Series(dialog, "serOdziv"));
    QXYSeries* curve = Series(dialog, series);
    QVERIFY(curve);
    shown = curve->points();
    if (what >= 3) {
      QVERIFY(qobject_cast<QScatterSeries*>(curve));
      QXYSeries* stemLine = Series(dialog, what == 3 ? "serImpulsStapici" : "serSkokStapici");
      QVERIFY(stemLine);
      stems = stemLine->points();
    }
  }));
  const std::vector<double>& values = *expected[what];
  QCOMPARE(shown.size(), static_cast<qsizetype>(values.size()));
  for (qsizetype i = 0; i < shown.size(); ++i) {
    QCOMPARE(shown[i].x(), static_cast<double>(i) * xStep);
    QCOMPARE(shown[i].y(), values[static_cast<std::size_t>(i)]);
  }
  if (what == 2) {
    for (const QPointF& point : shown) QVERIFY(std::fabs(point.y() - 26) < 1e-3);
  }
  if (what == 4) QCOMPARE(shown.back().y(), std::accumulate(taps.begin(), taps.end(), 0.0));
  if (what >= 3) {
    // Each stem: from 0 up (or down) to the value and back, at its n.
    QCOMPARE(stems.size(), 3 * shown.size());
    for (qsizetype n = 0; n < shown.size(); ++n) {
      QCOMPARE(stems[3 * n], QPointF(shown[n].x(), 0));
      QCOMPARE(stems[3 * n + 1], shown[n]);
      QCOMPARE(stems[3 * n + 2], QPointF(shown[n].x(), 0));
    }
  }
}

void ResponseDialogTest::longResponsesPlotAsLines_data() {
  QTest::addColumn<QString>("df");
  QTest::addColumn<int>("view");
  QTest::addColumn<QString>("series");
  // Low-pass, Fs 8000, F1 1500, 50 dB: Hamming, about 600 and 5281 taps.
  QTest::newRow("impulse, Df 44") << "44" << int(ResponseView::Impulse) << "serImpuls";
  QTest::newRow("step, Df 44") << "44" << int(ResponseView::Step) << "serSkok";
  QTest::newRow("impulse, Df 5") << "5" << int(ResponseView::Impulse) << "serImpuls";
}

// The impulse and step responses of more taps than can stand apart as stems
// at the plot's width, a few hundred at the default size, are a line,
// thinned when long.
void ResponseDialogTest::longResponsesPlotAsLines() {
  QFETCH(QString, df);
  QFETCH(int, view);
  QFETCH(QString, series);
  LastResponseSize() = QSize();
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play({"N", "N", "seDF=" + df, "N", "N"});
  const korvena::DesignRequest request{
      korvena::FilterKind::LowPass, 8000, 1500, 2500, df.toInt(), 50};
  const std::int32_t count = korvena::PlanDesign(request)->count;
  QVERIFY(count > 500);
  QVERIFY(WithResponse(wizard.window, [&](ResponseDialog& dialog) {
    ChooseView(dialog, ResponseView(view));
    QVERIFY(!PlotsAsStems(static_cast<std::size_t>(count),
                          Control<PlotView>(dialog, "chtOdziv")->width()));
    QXYSeries* line = Series(dialog, series);
    QVERIFY(line);
    QVERIFY(qobject_cast<QLineSeries*>(line));
    QVERIFY(!Series(dialog, series + "Stapici"));
    QVERIFY(line->count() <= 2402);
    QCOMPARE(line->points().front().x(), 0.0);
    QCOMPARE(line->points().back().x(), double(count - 1));
  }));
}

void ResponseDialogTest::stemsStayApart_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("width");
  QTest::addColumn<bool>("stems");
  QTest::newRow("53 on 600 px") << 53 << 600 << true;
  QTest::newRow("607 on 600 px") << 607 << 600 << false;
  QTest::newRow("607 on 3100 px") << 607 << 3100 << true;
  QTest::newRow("1 on no width") << 1 << 0 << false;
}

// Stems while each has kStemPixels of the plot's width, a line beyond.
void ResponseDialogTest::stemsStayApart() {
  QFETCH(int, count);
  QFETCH(int, width);
  QFETCH(bool, stems);
  QCOMPARE(PlotsAsStems(static_cast<std::size_t>(count), width), stems);
}

// The wheel zooms about the pointer, a rectangle drawn with the mouse zooms
// into it, and "Cijeli prikaz" or a double click shows the whole plot again.
void ResponseDialogTest::zoomAndWholePlot() {
  QVERIFY(WithDefaultResponse([](ResponseDialog& dialog) {
    auto* plot = Control<PlotView>(dialog, "chtOdziv");
    const QRectF whole = plot->Shown();
    QCOMPARE(whole.left(), 0.0);
    QCOMPARE(whole.right(), 4000.0);

    const QPoint at = PlotPoint(*plot, {1000, -40});
    QWheelEvent wheel(at, plot->viewport()->mapToGlobal(at), {}, QPoint(0, 240), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot->viewport(), &wheel);
    const QRectF wheeled = plot->Shown();
    QVERIFY(wheeled.width() < 0.7 * whole.width());
    QVERIFY(wheeled.left() < 1000 && 1000 < wheeled.right());
    QVERIFY(std::fabs(wheeled.height()) < 0.7 * std::fabs(whole.height()));
    QTest::mouseClick(Control<QPushButton>(dialog, "btnCijeliPrikaz"), Qt::LeftButton);
    QCOMPARE(plot->Shown(), whole);

    // A rectangle from (500 Hz, -10 dB) to (1500 Hz, -60 dB).
    const QPoint from = PlotPoint(*plot, {500, -10});
    const QPoint to = PlotPoint(*plot, {1500, -60});
    SendMouse(*plot, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    SendMouse(*plot, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    SendMouse(*plot, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(*plot, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const QRectF drawn = plot->Shown();
    QVERIFY2(std::fabs(drawn.left() - 500) < 20, qPrintable(QString::number(drawn.left())));
    QVERIFY2(std::fabs(drawn.right() - 1500) < 20, qPrintable(QString::number(drawn.right())));
    QVERIFY(std::fabs(drawn.top() + 10) < 2 && std::fabs(drawn.bottom() + 60) < 2);
    QTest::mouseDClick(plot->viewport(), Qt::LeftButton, {}, (from + to) / 2);
    QCOMPARE(plot->Shown(), whole);
  }));
}

void ResponseDialogTest::readoutUnderThePointer_data() {
  QTest::addColumn<int>("view");
  QTest::addColumn<double>("x");
  QTest::newRow("dB at 1000 Hz") << int(ResponseView::MagnitudeDb) << 1000.0;
  QTest::newRow("group delay at 500 Hz") << int(ResponseView::GroupDelay) << 500.0;
  QTest::newRow("impulse at n 26") << int(ResponseView::Impulse) << 26.0;
}

// Under the plot, the value of the curve at the grid point or sample nearest
// the pointer, in the dialog's decimal separator; nothing once the pointer
// leaves the plot.
void ResponseDialogTest::readoutUnderThePointer() {
  QFETCH(int, view);
  QFETCH(double, x);
  const korvena::DesignRequest request = DefaultRequest();
  const korvena::DesignPlan plan = *korvena::PlanDesign(request);
  const std::vector<double> taps = korvena::DesignCoefficients(request, plan);
  const korvena::ResponseAnalysis analysis = *korvena::AnalyseDesign(request, plan);
  QString read;
  QString left;
  double pointed = -1;  // the pointer's x on the axis
  QVERIFY(WithDefaultResponse([&](ResponseDialog& dialog) {
    ChooseView(dialog, ResponseView(view));
    auto* plot = Control<PlotView>(dialog, "chtOdziv");
    const QRectF shown = plot->Shown();
    const QPoint at = PlotPoint(*plot, {x, 0.5 * (shown.top() + shown.bottom())});
    pointed = plot->chart()->mapToValue(plot->chart()->mapFromScene(plot->mapToScene(at))).x();
    SendMouse(*plot, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    read = Control<QLabel>(dialog, "lblOcitanje")->text();
    SendMouse(*plot, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton, Qt::NoButton);
    left = Control<QLabel>(dialog, "lblOcitanje")->text();
  }));
  QString expected;
  if (view == int(ResponseView::Impulse)) {
    QCOMPARE(std::lround(pointed), 26L);
    expected = "n = 26, h[n] = " + Figure(taps[26], 6);
  } else {
    // A pixel is a few hertz: the grid point nearest the pointer.
    QVERIFY(std::fabs(pointed - x) < 20);
    const auto i = static_cast<std::size_t>(std::lround(pointed / analysis.gridStepHz));
    expected = "f = " + Figure(double(i) * analysis.gridStepHz, 1) + " Hz, ";
    expected += view == int(ResponseView::GroupDelay)
                    ? QStringLiteral("τ = 26,000 uzoraka")
                    : "|H| = " + Figure(korvena::MagnitudeDb(analysis.magnitude[i]), 1) + " dB";
  }
  QCOMPARE(read, expected);
  QCOMPARE(left, QString());
}

void ResponseDialogTest::savesThePlot_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("written");
  QTest::newRow("PNG") << "PNG slika (*.png)"
                       << "odziv"
                       << "odziv.png";
  QTest::newRow("SVG") << "SVG crtež (*.svg)"
                       << "odziv"
                       << "odziv.svg";
  QTest::newRow("SVG by its name") << "PNG slika (*.png)"
                                   << "odziv.svg"
                                   << "odziv.svg";
}

// "Spremi sliku…" offers PNG and SVG and writes the plot as shown: a PNG of
// the plot's size, or an SVG document; the next chooser starts in the folder
// written to.
void ResponseDialogTest::savesThePlot() {
  QFETCH(QString, filter);
  QFETCH(QString, typed);
  QFETCH(QString, written);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  LastFolder().clear();
  QStringList types;
  QString reported;
  QSize plotSize;
  QString startedIn;
  QVERIFY(WithDefaultResponse([&](ResponseDialog& dialog) {
    plotSize = Control<QChartView>(dialog, "chtOdziv")->size();
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(chooser);
      types = chooser->nameFilters();
      chooser->setDirectory(folder.path());
      auto* list = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      QVERIFY(list);
      for (int i = 0; i < types.size() && list->currentText() != filter; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
      }
      QCOMPARE(list->currentText(), filter);
      chooser->selectFile(typed);
      QMetaObject::invokeMethod(chooser, "accept");
    });
    QTest::mouseClick(Control<QPushButton>(dialog, "btnSlika"), Qt::LeftButton);
    reported = Control<QLabel>(dialog, "lblSlika")->text();
    // The next chooser, "Izvoz…"'s too, starts where the picture went.
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      QVERIFY(chooser);
      startedIn = chooser->directory().absolutePath();
      chooser->reject();
    });
    QTest::mouseClick(Control<QPushButton>(dialog, "btnIzvoz"), Qt::LeftButton);
  }));
  QCOMPARE(types, (QStringList{"PNG slika (*.png)", "SVG crtež (*.svg)"}));
  const QString path = QDir(folder.path()).filePath(written);
  QCOMPARE(reported, QStringLiteral("Zapisano: %1").arg(QDir::toNativeSeparators(path)));
  QCOMPARE(startedIn, QDir(folder.path()).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  if (written.endsWith(u".png")) {
    const QImage image = QImage::fromData(bytes, "PNG");
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), plotSize);
  } else {
    QVERIFY(bytes.startsWith("<?xml") || bytes.startsWith("<svg"));
    QVERIFY(bytes.contains("</svg>"));
  }
}

namespace {

// Writes the plot shown to an SVG file of folder through "Spremi sliku…".
QByteArray SaveSvg(ResponseDialog& dialog, const QString& folder) {
  QTimer::singleShot(0, [&] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!chooser) return;
    chooser->setDirectory(folder);
    chooser->selectFile(QStringLiteral("odziv.svg"));
    QMetaObject::invokeMethod(chooser, "accept");
  });
  QTest::mouseClick(Control<QPushButton>(dialog, "btnSlika"), Qt::LeftButton);
  QFile file(QDir(folder).filePath(QStringLiteral("odziv.svg")));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The points of the paths, polylines and markers an SVG document draws in
// colour, stroked or filled, in the document's coordinates.
QList<QPointF> SvgPointsIn(const QByteArray& svg, const QColor& colour) {
  struct Group {
    QTransform transform;
    bool ours = false;
  };
  QList<Group> groups{{}};
  QList<QPointF> points;
  const QString name = colour.name();
  const QRegularExpression number(QStringLiteral("-?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?"));
  const auto numbers = [&](const QString& text) {
    QList<double> found;
    for (const QRegularExpressionMatch& m : number.globalMatch(text)) {
      found << m.captured().toDouble();
    }
    return found;
  };
  QXmlStreamReader reader(svg);
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isEndElement() && reader.name() == u"g") groups.removeLast();
    if (!reader.isStartElement()) continue;
    const QXmlStreamAttributes attributes = reader.attributes();
    const bool coloured = attributes.value(QStringLiteral("stroke")).toString() == name ||
                          attributes.value(QStringLiteral("fill")).toString() == name;
    if (reader.name() == u"g") {
      Group group = groups.back();
      const QList<double> m = numbers(attributes.value(QStringLiteral("transform")).toString());
      if (m.size() == 6) {
        group.transform = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * group.transform;
      }
      group.ours = coloured || (group.ours && !attributes.hasAttribute(QStringLiteral("stroke")));
      groups << group;
      continue;
    }
    if (!groups.back().ours && !coloured) continue;
    QList<double> xy;
    if (reader.name() == u"path") xy = numbers(attributes.value(QStringLiteral("d")).toString());
    if (reader.name() == u"polyline")
      xy = numbers(attributes.value(QStringLiteral("points")).toString());
    if (reader.name() == u"ellipse") {
      xy = {attributes.value(QStringLiteral("cx")).toDouble(),
            attributes.value(QStringLiteral("cy")).toDouble()};
    }
    for (qsizetype i = 0; i + 1 < xy.size(); i += 2) {
      points << groups.back().transform.map(QPointF(xy[i], xy[i + 1]));
    }
  }
  return points;
}

}  // namespace

void ResponseDialogTest::svgCurvesStayInThePlot_data() {
  QTest::addColumn<int>("view");
  QTest::addColumn<bool>("zoomed");
  QTest::addColumn<bool>("word");  // the integers of a 10-bit word over the doubles
  // The notches of the whole dB plot reach below its axis.
  QTest::newRow("dB, whole") << int(ResponseView::MagnitudeDb) << false << false;
  QTest::newRow("dB, zoomed") << int(ResponseView::MagnitudeDb) << true << false;
  QTest::newRow("dB with a word, zoomed") << int(ResponseView::MagnitudeDb) << true << true;
  QTest::newRow("impulse stems, zoomed") << int(ResponseView::Impulse) << true << false;
}

// An SVG of the plot, which keeps no clipping, has its curves, stems and
// markers cut to the plot area, zoomed or not, rather than drawn over the
// axes' labels.
void ResponseDialogTest::svgCurvesStayInThePlot() {
  QFETCH(int, view);
  QFETCH(bool, zoomed);
  QFETCH(bool, word);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  QByteArray svg;
  QRectF area;
  QVERIFY(WithDefaultResponse([&](ResponseDialog& dialog) {
    ChooseView(dialog, ResponseView(view));
    if (word) ChooseForm(dialog, 10);
    auto* plot = Control<PlotView>(dialog, "chtOdziv");
    if (zoomed) {
      const QRectF whole = plot->Shown();
      // About 0 in the middle: the curve leaves the plot at its edges.
      const QPoint at = PlotPoint(*plot, {whole.center().x(), 0});
      QWheelEvent wheel(at, plot->viewport()->mapToGlobal(at), {}, QPoint(0, 480), Qt::NoButton, {},
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(plot->viewport(), &wheel);
      QVERIFY(plot->Shown().width() < 0.5 * whole.width());
    }
    const QRectF inChart = plot->chart()->plotArea();
    const QPointF origin = plot->viewport()->geometry().topLeft();
    area = QRectF(plot->viewportTransform().map(plot->chart()->mapToScene(inChart.topLeft())),
                  plot->viewportTransform().map(plot->chart()->mapToScene(inChart.bottomRight())))
               .translated(origin);
    svg = SaveSvg(dialog, folder.path());
  }));
  QVERIFY(svg.contains("</svg>"));
  QList<QPointF> drawn = SvgPointsIn(svg, QColor(0, 70, 190));
  QVERIFY2(drawn.size() > 20, qPrintable(QString::number(drawn.size())));
  if (word) {
    const QList<QPointF> integers = SvgPointsIn(svg, QColor(230, 120, 0));
    QVERIFY(integers.size() > 20);
    drawn << integers;
  }
  const QRectF allowed = area.adjusted(-0.5, -0.5, 0.5, 0.5);
  for (const QPointF& point : drawn) {
    QVERIFY2(allowed.contains(point), qPrintable(QStringLiteral("(%1, %2) outside %3 %4 %5 %6")
                                                     .arg(point.x())
                                                     .arg(point.y())
                                                     .arg(area.left())
                                                     .arg(area.top())
                                                     .arg(area.right())
                                                     .arg(area.bottom())));
  }
}

// The dialog opens centred over the main window (moved into the screen
// where it would leave it), and at the size the user left the last one at.
// The picture is drawn on the window's thread but written on a worker: to a
// FIFO nobody reads, "Prekini" gives control back, and a reader that comes
// afterwards gets nothing.
void ResponseDialogTest::savingThePlotToAFifoStops() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString fifo = folder.filePath(QStringLiteral("odziv.png"));
  QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
  QList<QThread*> writers;
  fileWorkWatcher = [&writers] { writers << QThread::currentThread(); };
  QString reported;
  bool stopped = false;
  QVERIFY(WithDefaultResponse([&](ResponseDialog& dialog) {
    const OnceModal<QFileDialog> choose([&](QFileDialog& chooser) {
      chooser.selectFile(fifo);
      // "… already exists. Do you want to replace it?"
      const OnceModal<QMessageBox> replace(
          [](QMessageBox& question) { question.button(QMessageBox::Yes)->click(); });
      QMetaObject::invokeMethod(&chooser, "accept");
    });
    const StopWhenShown stopper;
    QTest::mouseClick(Control<QPushButton>(dialog, "btnSlika"), Qt::LeftButton);
    stopped = stopper.Clicked();
    reported = Control<QLabel>(dialog, "lblSlika")->text();
  }));
  fileWorkWatcher = nullptr;
  QVERIFY(stopped);
  QCOMPARE(reported,
           QStringLiteral("Nije zapisano: %1 (prekinuto)").arg(QDir::toNativeSeparators(fifo)));
  QCOMPARE(writers.size(), 1);
  QVERIFY(writers.front() != QThread::currentThread());
  QCOMPARE(BytesAFifoGives(fifo), ssize_t{0});
}

void ResponseDialogTest::centredAndSizeKept() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(ToStep5("rbTip1", "50"));
  LastResponseSize() = QSize();
  const auto expectedPlace = [&](const QWidget& dialog) {
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(wizard.window.frameGeometry().center());
    const QRect area = wizard.window.screen()->availableGeometry();
    frame.moveRight(std::min(frame.right(), area.right()));
    frame.moveBottom(std::min(frame.bottom(), area.bottom()));
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    return frame.topLeft();
  };
  QSize left;
  QVERIFY(WithResponse(wizard.window, [&](ResponseDialog& dialog) {
    QCOMPARE(dialog.frameGeometry().topLeft(), expectedPlace(dialog));
    left = dialog.minimumSizeHint() + QSize(31, 17);
    dialog.resize(left);
  }));
  QCOMPARE(LastResponseSize(), left);
  // A main window elsewhere: the next dialog, of the size left, is centred
  // over it.
  wizard.window.move(240, 170);
  QVERIFY(WithResponse(wizard.window, [&](ResponseDialog& dialog) {
    QCOMPARE(dialog.size(), left);
    QCOMPARE(dialog.frameGeometry().topLeft(), expectedPlace(dialog));
    const QPoint centre = dialog.frameGeometry().center();
    const QPoint main = wizard.window.frameGeometry().center();
    const QRect area = wizard.window.screen()->availableGeometry();
    if (dialog.frameGeometry().height() < area.height() / 2) {
      QVERIFY((centre - main).manhattanLength() <= 2);
    }
  }));
}

// Every label wraps rather than be cut, and every button is as wide as its
// caption needs, "Postigni traženo slabljenje" too.
void ResponseDialogTest::labelsAndButtonsFit() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // Low-pass 53 dB: Hamming N 53 falls short, so the meet button shows.
  wizard.Play(ToStep5("rbTip1", "53"));
  QVERIFY(WithResponse(wizard.window, [](ResponseDialog& dialog) {
    QVERIFY(Control<QPushButton>(dialog, "btnPostigni")->isVisible());
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
      // The readout is one short line.
      if (label->window() == &dialog && label->objectName() != u"lblOcitanje")
        QVERIFY2(label->wordWrap(), qPrintable(label->objectName()));
    }
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
      if (!button->isVisible()) continue;
      QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
      QVERIFY(button->width() > button->fontMetrics().horizontalAdvance(button->text()));
    }
  }));
}

// At the size a dialog first opens at, every view's tab shows whole: the
// tab bar does not scroll.
void ResponseDialogTest::tabsFitAtTheDefaultSize() {
  LastResponseSize() = QSize();
  QVERIFY(WithDefaultResponse([](ResponseDialog& dialog) {
    auto* tabs = Control<QTabBar>(dialog, "tabPrikaz");
    QCOMPARE(tabs->count(), 6);
    for (int i = 0; i < tabs->count(); ++i) {
      QVERIFY2(tabs->rect().contains(tabs->tabRect(i)), qPrintable(tabs->tabText(i)));
    }
    QVERIFY(dialog.rect().contains(tabs->geometry()));
  }));
}

void ResponseDialogTest::resultLinesLeaveTheButtons_data() {
  QTest::addColumn<QStringList>("clicked");  // the buttons, in turn
  QTest::addColumn<QString>("line");         // the result line shown last
  QTest::newRow("Izvoz") << QStringList{"btnIzvoz"} << "lblIzvoz";
  QTest::newRow("Spremi dizajn") << QStringList{"btnSpremiDizajn"} << "lblDizajn";
  QTest::newRow("Spremi sliku") << QStringList{"btnSlika"} << "lblSlika";
  QTest::newRow("all three") << QStringList{"btnIzvoz", "btnSpremiDizajn", "btnSlika"}
                             << "lblSlika";
}

// A result line ("Zapisano: …") appearing leaves the buttons where they
// were, under the pointer, at the size the dialog opens at; the last result
// is the one shown.
void ResponseDialogTest::resultLinesLeaveTheButtons() {
  QFETCH(QStringList, clicked);
  QFETCH(QString, line);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  LastResponseSize() = QSize();
  QVERIFY(WithDefaultResponse([&](ResponseDialog& dialog) {
    const auto places = [&] {
      QCoreApplication::sendPostedEvents();
      dialog.layout()->activate();
      QList<QRect> rects;
      for (const char* name : {"btnIzvoz", "btnSpremiDizajn", "btnSlika", "btnZatvori"}) {
        rects << Control<QPushButton>(dialog, name)->geometry();
      }
      return rects;
    };
    const QList<QRect> before = places();
    for (const QString& button : clicked) {
      QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser) return;
        chooser->setDirectory(folder.path());
        chooser->selectFile(button);
        QMetaObject::invokeMethod(chooser, "accept");
      });
      QTest::mouseClick(Control<QPushButton>(dialog, qPrintable(button)), Qt::LeftButton);
    }
    QVERIFY(Shown(dialog, qPrintable(line)).startsWith(u"Zapisano: "));
    // One result line, the last.
    for (const char* other : {"lblIzvoz", "lblDizajn", "lblSlika"}) {
      if (line != QLatin1String(other)) QCOMPARE(Shown(dialog, other), QString());
    }
    QCOMPARE(places(), before);
  }));
}

QTEST_MAIN(ResponseDialogTest)
#include "response_dialog_test.moc"
