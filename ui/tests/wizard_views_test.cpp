// What the wizard shows besides its fields and its report: the bands of
// step 3, driven through the real window. Runs with LC_ALL=hr_HR.UTF-8, so
// the system's decimal separator is ",".
#include <QImage>
#include <QStringList>
#include <QTest>

#include "band_diagram.h"
#include "main.h"
#include "wizard_driver.h"

namespace {

// The spans as "P 0-1500, T 1500-2000, ...": P(ass), T(ransition), S(top).
QString Spans(const BandLayout& layout) {
  QStringList spans;
  for (const DiagramSpan& span : layout.spans) {
    const QChar part = span.part == BandPart::Pass         ? u'P'
                       : span.part == BandPart::Transition ? u'T'
                                                           : u'S';
    spans << QStringLiteral("%1 %2-%3").arg(part).arg(span.lowHz).arg(span.highHz);
  }
  return spans.join(QStringLiteral(", "));
}

// The marks as "f1@1500, df@1750^, ...", ^ for a mark above the bands.
QString Marks(const BandLayout& layout) {
  QStringList marks;
  for (const DiagramMark& mark : layout.marks) {
    marks << QStringLiteral("%1@%2%3").arg(mark.label).arg(mark.hz).arg(mark.above ? "^" : "");
  }
  return marks.join(QStringLiteral(", "));
}

}  // namespace

class WizardViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void bandsFollowTheFields_data();
  void bandsFollowTheFields();
  void bandsArePainted();
};

void WizardViewsTest::bandsFollowTheFields_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<bool>("toScale");
  QTest::addColumn<QString>("spans");
  QTest::addColumn<QString>("marks");
  // The fields' defaults: fs 8000, f1 1500, f2 2500, df 500.
  QTest::newRow("NF") << QStringList{"N", "N"} << true << "P 0-1500, T 1500-2000, S 2000-4000"
                      << "0@0, fs/2@4000, f1@1500, df@1750^";
  // A high-pass's f1 ends its stop band.
  QTest::newRow("VF") << QStringList{"N", "rbTip2", "N"} << true
                      << "S 0-1500, T 1500-2000, P 2000-4000"
                      << "0@0, fs/2@4000, f1@1500, df@1750^";
  QTest::newRow("propusnik") << QStringList{"N", "rbTip3", "N"} << true
                             << "S 0-1000, T 1000-1500, P 1500-2500, T 2500-3000, S 3000-4000"
                             << "0@0, fs/2@4000, f1@1500, f2@2500, df@1250^, df@2750^";
  QTest::newRow("nepropusnik") << QStringList{"N", "rbTip4", "N"} << true
                               << "P 0-1000, T 1000-1500, S 1500-2500, T 2500-3000, P 3000-4000"
                               << "0@0, fs/2@4000, f1@1500, f2@2500, df@1250^, df@2750^";
  // Typed at step 3, the picture follows at once; f2 at its limit fs/2 - df
  // leaves its transition ending at fs/2.
  QTest::newRow("typed") << QStringList{"N",         "rbTip3",   "N",        "seF1=700",
                                        "seF2=3500", "seDF=200", "seFS=7400"}
                         << true << "S 0-500, T 500-700, P 700-3500, T 3500-3700, S 3700-3700"
                         << "0@0, fs/2@3700, f1@700, f2@3500, df@600^, df@3600^";
  // Fields the checks refuse, or that hold no number: the kind's schematic
  // picture, fs/2 at 1000.
  QTest::newRow("f1 above fs/2 - df")
      << QStringList{"N", "N", "seF1=3600"} << false << "P 0-400, T 400-600, S 600-1000"
      << "0@0, fs/2@1000, f1@400, df@500^";
  QTest::newRow("empty df, VF") << QStringList{"N", "rbTip2", "N", "seDF="} << false
                                << "S 0-400, T 400-600, P 600-1000"
                                << "0@0, fs/2@1000, f1@400, df@500^";
  QTest::newRow("f1 below df, nepropusnik")
      << QStringList{"N", "rbTip4", "N", "seF1=400"} << false
      << "P 0-220, T 220-380, S 380-620, T 620-780, P 780-1000"
      << "0@0, fs/2@1000, f1@380, f2@620, df@300^, df@700^";
  // f1 equal to df: the lower pass band shrinks to 0 Hz alone.
  QTest::newRow("f1 equal to df, nepropusnik")
      << QStringList{"N", "rbTip4", "N", "seF1=500"} << true
      << "P 0-0, T 0-500, S 500-2500, T 2500-3000, P 3000-4000"
      << "0@0, fs/2@4000, f1@500, f2@2500, df@250^, df@2750^";
  // The kind changed after the fields: back at step 2, then to step 3.
  QTest::newRow("kind changed") << QStringList{"N", "N", "B", "rbTip2", "N"} << true
                                << "S 0-1500, T 1500-2000, P 2000-4000"
                                << "0@0, fs/2@4000, f1@1500, df@1750^";
}

void WizardViewsTest::bandsFollowTheFields() {
  QFETCH(QStringList, actions);
  QFETCH(bool, toScale);
  QFETCH(QString, spans);
  QFETCH(QString, marks);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(actions);
  QCOMPARE(wizard.FrontPanel(), QStringLiteral("boxKorak3"));
  auto* diagram = Control<BandDiagram>(wizard.window, "pbOpsezi");
  QVERIFY(diagram->isVisible());
  QCOMPARE(diagram->Layout().toScale, toScale);
  QCOMPARE(Spans(diagram->Layout()), spans);
  QCOMPARE(Marks(diagram->Layout()), marks);
  // A schematic picture says so when pointed at.
  QCOMPARE(diagram->toolTip().isEmpty(), toScale);
}

void WizardViewsTest::bandsArePainted() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play({"N", "N"});
  auto* diagram = Control<BandDiagram>(wizard.window, "pbOpsezi");
  const QImage image = diagram->grab().toImage();
  // The pass band's colour shows, and the picture stays inside step 3's panel.
  int passPixels = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) == QColor(140, 200, 140)) ++passPixels;
    }
  }
  QVERIFY(passPixels > 100);
  QVERIFY(diagram->parentWidget()->rect().contains(diagram->geometry()));
}

QTEST_MAIN(WizardViewsTest)
#include "wizard_views_test.moc"
