// The response dialog of step 5, opened from the wizard as a user would.
// Runs with LC_ALL=hr_HR.UTF-8, so the system's decimal separator is ",".
#include "response_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChartView>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "controls.h"
#include "main.h"
#include "spin_edit.h"
#include "wizard_driver.h"

namespace {

struct DialogLines {
  QStringList lines;  // the four figures
  bool warning = false;
  QString warningText;
  QColor warningColour;
};

// Clicks "Odziv filtra" and reads the modal dialog it opens, then closes it
// with "Zatvori". Empty lines when no dialog opened.
DialogLines OpenResponse(TfrmMain& window, QString* title = nullptr) {
  DialogLines seen;
  bool closed = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<ResponseDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (title) *title = dialog->windowTitle();
    for (QLabel* line :
         {dialog->lblTrazeno, dialog->lblPostignuto, dialog->lblValovitost, dialog->lblKasnjenje}) {
      seen.lines << line->text();
    }
    seen.warning = !dialog->lblUpozorenje->isHidden();
    seen.warningText = dialog->lblUpozorenje->text();
    seen.warningColour = dialog->lblUpozorenje->palette().color(QPalette::WindowText);
    QTest::mouseClick(dialog->btnZatvori, Qt::LeftButton);
    closed = !dialog->isVisible();
  });
  QTest::mouseClick(window.btnOdziv, Qt::LeftButton);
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
  void showsTheLastDesignNotTheFields();
  void outlineKeepsTheExtremes();
};

// "Odziv filtra" takes the free place left of "Copy to Clipboard"; the report
// box and the copy button stay where they are and nothing else joins them.
void ResponseDialogTest::buttonSitsBesideCopy() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  TfrmMain& w = wizard.window;
  QCOMPARE(w.btnOdziv->parentWidget(), w.boxKorak5);
  QCOMPARE(w.btnOdziv->geometry(), QRect(8, 155, 119, 22));
  QCOMPARE(w.btnOdziv->text(), QStringLiteral("Odziv filtra"));
  QVERIFY(!w.btnOdziv->icon().isNull());
  QCOMPARE(w.btnOdziv->focusPolicy(), Qt::NoFocus);
  QVERIFY(w.btnOdziv->autoRaise());

  QCOMPARE(w.btnCopy->geometry(), QRect(146, 155, 119, 22));
  QCOMPARE(w.btnCopy->text(), QStringLiteral("Copy to Clipboard"));
  QCOMPARE(w.txtRjesenje->geometry(), QRect(8, 24, 257, 129));
  QVERIFY(!w.btnOdziv->geometry().intersects(w.btnCopy->geometry()));
  QVERIFY(!w.btnOdziv->geometry().intersects(w.txtRjesenje->geometry()));
  QCOMPARE(w.boxKorak5->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 3);

  wizard.Play(ToStep5(QStringLiteral("rbTip1"), QStringLiteral("50")));
  QCOMPARE(w.CurrentStep(), 5);
  const auto hit = [&](QWidget* control) {
    return w.boxKorak5->childAt(control->geometry().center());
  };
  QCOMPARE(hit(w.btnOdziv), w.btnOdziv);
  QCOMPARE(hit(w.btnCopy), w.btnCopy);
}

void ResponseDialogTest::linesOfTheDesignInTheReport_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("attenuationDb");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<bool>("warning");

  QTest::newRow("default low-pass, Hamming N 53")
      << 1 << "50"
      << QStringList{"Traženo slabljenje: 50 dB", "Postignuto slabljenje: 51,6 dB",
                     "Valovitost propusnog opsega: 0,021 dB", "Kašnjenje: 26 uzoraka (3,250 ms)"}
      << false;
  // An even N: the pass band dies at Fs/2 and the stop band is barely there.
  QTest::newRow("high-pass 30 dB, Hanning N 50")
      << 2 << "30"
      << QStringList{"Traženo slabljenje: 30 dB", "Postignuto slabljenje: 0,8 dB",
                     "Valovitost propusnog opsega: 6,021 dB", "Kašnjenje: 24,5 uzorka (3,063 ms)"}
      << true;
  QTest::newRow("band-pass 60 dB, Blackman N 89")
      << 3 << "60"
      << QStringList{"Traženo slabljenje: 60 dB", "Postignuto slabljenje: 73,5 dB",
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
  const DialogLines seen = OpenResponse(wizard.window, &title);
  QCOMPARE(title, QStringLiteral("Frekvencijski odziv"));
  QCOMPARE(seen.lines, lines);
  QCOMPARE(seen.warning, warning);
  QCOMPARE(seen.warningText, QStringLiteral("Filtar ne postiže traženo slabljenje !"));
  QCOMPARE(seen.warningColour, QColor(Qt::red));
}

// The dialog shows what the report box shows: a refused design and fields
// changed afterwards do not reach it.
void ResponseDialogTest::showsTheLastDesignNotTheFields() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(ToStep5(QStringLiteral("rbTip1"), QStringLiteral("50")));
  QCOMPARE(wizard.window.CurrentStep(), 5);

  // Back to step 3, a transition of 1 Hz at 100 MHz: far too many
  // coefficients, so the wizard refuses at step 4 and keeps the old report.
  wizard.Play({"B", "B", "seDF=1", "seFS=100000000", "N", "N"});
  QCOMPARE(wizard.messages.size(), 1);
  QCOMPARE(wizard.window.CurrentStep(), 4);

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

QTEST_MAIN(ResponseDialogTest)
#include "response_dialog_test.moc"
