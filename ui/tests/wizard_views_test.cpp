// What the wizard shows besides its fields and its report: the bands of
// step 3 and the working of step 5 ("Postupak"), driven through the real
// window. Runs with LC_ALL=hr_HR.UTF-8, so the system's decimal separator is
// ",".
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include "band_diagram.h"
#include "korvena/road.h"
#include "korvena/working.h"
#include "main.h"
#include "response_measure.h"
#include "wizard_driver.h"
#include "working_view.h"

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

// What korvena-report prints for args (the request), with --working and
// "," as the window's separator.
QString CommandLineWorking(const QStringList& args) {
  QProcess tool;
  tool.start(QStringLiteral(KORVENA_REPORT),
             args + QStringList{"--working", "--decimal-separator", ","});
  if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit ||
      tool.exitCode() != 0) {
    return QStringLiteral("(korvena-report failed)");
  }
  return QString::fromUtf8(tool.readAllStandardOutput());
}

// What a reader of the typeset working sees: the lines, the title's
// underline left out, each without its indentation, an exponent raised
// rather than written after ^; copied, the exponent keeps its caret.
QString AsRead(const QString& printed, bool copied = false) {
  QStringList lines = printed.split(u'\n');
  if (lines.last().isEmpty()) lines.removeLast();
  QStringList read;
  for (const QString& line : lines) {
    if (!line.isEmpty() && line.count(u'=') == line.size()) continue;
    read << (copied ? line.trimmed() : line.trimmed().remove(u'^'));
  }
  return read.join(u'\n');
}

// A line written with _{...} for a subscript and ^{...} for an exponent,
// with the working's marks instead.
std::string Marked(const QString& written) {
  std::string marked = written.toStdString();
  const auto replace = [&](std::string_view from, std::string_view to) {
    for (std::size_t at = marked.find(from); at != std::string::npos; at = marked.find(from, at)) {
      marked.replace(at, from.size(), to);
      at += to.size();
    }
  };
  replace("_{", korvena::kMarkSubscript);
  replace("^{", korvena::kMarkExponent);
  replace("}", korvena::kMarkEnd);
  return marked;
}

// The working of the request a command line names, marked, as the road
// writes it for the window.
std::vector<std::string> MarkedWorking(const korvena::DesignRequest& request,
                                       const korvena::DesignOptions& options) {
  korvena::DesignOrder order;
  order.request = request;
  order.options = options;
  order.output.kind = korvena::OutputKind::Working;
  order.output.decimalSeparator = ",";
  order.output.marked = true;
  const korvena::RoadResult made = korvena::MakeDesign(order);
  korvena::LineCollector lines;
  if (made.Ok()) korvena::WriteDesign(order, made.design, lines);
  return lines.lines;
}

}  // namespace

class WizardViewsTest : public QObject {
  Q_OBJECT

 private slots:
  void bandsFollowTheFields_data();
  void bandsFollowTheFields();
  void bandsArePainted();
  void workingTypeset_data();
  void workingTypeset();
  void workingKeepsEveryCharacter_data();
  void workingKeepsEveryCharacter();
  void postupakShowsTheWorking();
  void longWorkingOnAWorker();
  void longWorkingStops();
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

void WizardViewsTest::workingTypeset_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("fragment");  // text set apart, found in the document
  QTest::addColumn<int>("alignment");     // QTextCharFormat::VerticalAlignment
  QTest::addColumn<bool>("bold");
  const int normal = QTextCharFormat::AlignNormal;
  const int sub = QTextCharFormat::AlignSubScript;
  const int super = QTextCharFormat::AlignSuperScript;
  QTest::newRow("cut-off") << "  f_{c1} = (f1 + df/2)/fs = 0,218750"
                           << "c1" << sub << false;
  QTest::newRow("ideal response") << "  h_{d}(d) = L(d, f_{c1})"
                                  << "d" << sub << false;
  QTest::newRow("Bessel") << "  w(d) = I_{0}(β·√(1 − (2d/(N − 1))²))/I_{0}(β)"
                          << "0" << sub << false;
  QTest::newRow("exponent") << "  β = 0,5842·(A − 21)^{0,4} + 0,07886·(A − 21)"
                            << "0,4" << super << false;
  QTest::newRow("plain beside marks") << "  f_{c1} hd I0 x^2"
                                      << "hd I0 x^2" << normal << false;
  QTest::newRow("section title") << "3. Broj koeficijenata"
                                 << "3. Broj koeficijenata" << normal << true;
  QTest::newRow("escaped") << "  44 dB < A = 50 dB ≤ 53 dB & <b>"
                           << "< A = 50 dB ≤ 53 dB & <b>" << normal << false;
}

void WizardViewsTest::workingTypeset() {
  QFETCH(QString, line);
  QFETCH(QString, fragment);
  QFETCH(int, alignment);
  QFETCH(bool, bold);
  QTextDocument document;
  document.setHtml(WorkingHtml({"Postupak", "========", Marked(line)}));
  // The format of the fragment's first character.
  const QTextBlock block = document.findBlockByNumber(1);
  const QString text = block.text();
  const qsizetype at = text.indexOf(fragment);
  QVERIFY2(at >= 0, qPrintable(text));
  QTextCursor cursor(block);
  cursor.setPosition(block.position() + static_cast<int>(at) + 1);
  QCOMPARE(static_cast<int>(cursor.charFormat().verticalAlignment()), alignment);
  QCOMPARE(cursor.charFormat().fontWeight() >= QFont::Bold, bold);
  // The title is bold, its underline gone.
  QCOMPARE(document.blockCount(), 2);
  QVERIFY(QTextCursor(document.firstBlock()).charFormat().fontWeight() >= QFont::Bold ||
          document.firstBlock().begin().fragment().charFormat().fontWeight() >= QFont::Bold);
}

void WizardViewsTest::workingKeepsEveryCharacter_data() {
  QTest::addColumn<QStringList>("request");
  QTest::addColumn<bool>("kaiser");  // the adjustable Kaiser window named
  QTest::newRow("NF, the default")
      << QStringList{"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "50"}
      << false;
  // The adjustable Kaiser window: its formula raises to 0,4 and divides by I0.
  QTest::newRow("propusnik, Kaiser's formula")
      << QStringList{"--kind", "bp",   "--fs", "8000",  "--f1", "1500",     "--f2",
                     "2500",   "--df", "500",  "--att", "40",   "--window", "kaiser"}
      << true;
}

// Typeset, the working reads as the command line prints it: no character
// lost, added or moved, the underline and indentation aside; and its plain
// text is the command line's.
void WizardViewsTest::workingKeepsEveryCharacter() {
  QFETCH(QStringList, request);
  QFETCH(bool, kaiser);
  const QString printed = CommandLineWorking(request);
  QVERIFY2(printed.startsWith(u"Postupak\n"), qPrintable(printed));
  korvena::DesignRequest asked;
  const auto value = [&](const char* option) {
    const qsizetype at = request.indexOf(QString::fromLatin1(option));
    return at < 0 ? 0 : request.at(at + 1).toInt();
  };
  asked.Kind = *korvena::FilterKindNamed(request.at(1).toStdString());
  asked.Fs = value("--fs");
  asked.F1 = value("--f1");
  asked.F2 = value("--f2");
  asked.Df = value("--df");
  asked.Attenuation = value("--att");
  korvena::DesignOptions options;
  if (kaiser) options.window = korvena::WindowKind::AdjustableKaiser;
  const std::vector<std::string> marked = MarkedWorking(asked, options);
  QTextDocument document;
  document.setHtml(WorkingHtml(marked));
  QCOMPARE(document.toPlainText(), AsRead(printed));
  QCOMPARE(WorkingText(marked), printed);
  // Selected whole and copied, it reads as printed, exponents after a caret.
  WorkingDialog dialog(marked, nullptr);
  auto* text = Control<QTextBrowser>(dialog, "txtPostupak");
  text->selectAll();
  QApplication::clipboard()->clear();
  QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), AsRead(printed, true));
}

// At step 5, "Postupak" shows the working of the design in the report box,
// as the command line works it out; "Kopiraj" copies what the command line
// prints, and Ctrl+C a selection.
void WizardViewsTest::postupakShowsTheWorking() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play({"N", "N", "N", "N"});
  QCOMPARE(wizard.window.CurrentStep(), 5);
  QApplication::clipboard()->clear();
  const QString printed = CommandLineWorking(
      {"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "50"});
  QVERIFY(printed.contains(u"Dizajn postiže traženo slabljenje."));
  QString shown;
  const OnceModal<WorkingDialog> read([&](WorkingDialog& dialog) {
    auto* text = Control<QTextBrowser>(dialog, "txtPostupak");
    shown = text->toPlainText();
    QTest::mouseClick(Control<QPushButton>(dialog, "btnKopiraj"), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), printed);
    // A selection: the second section's title.
    QVERIFY(text->find(QStringLiteral("2. Prozor")));
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2. Prozor"));
    QTest::mouseClick(Control<QPushButton>(dialog, "btnZatvori"), Qt::LeftButton);
  });
  wizard.Click(Control<FlatButton>(wizard.window, "btnPostupak"));
  QVERIFY(read.Ran());
  QCOMPARE(shown, AsRead(printed));
}

// A long design's working is measured on a worker: the window's thread
// never passes over its response.
void WizardViewsTest::longWorkingOnAWorker() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // Hamming, N = Trunc(3.3 * 3030303 / 10 + 1) = 1000000, raised to 1000001.
  wizard.Play({"N", "N", "seFS=3030303", "seDF=10", "N", "N"});
  QCOMPARE(wizard.window.CurrentStep(), 5);
  const int onWindow = FullLengthWorkCount().onWindowThread;
  const int elsewhere = FullLengthWorkCount().elsewhere;
  QString shown;
  const OnceModal<WorkingDialog> read([&](WorkingDialog& dialog) {
    shown = Control<QTextBrowser>(dialog, "txtPostupak")->toPlainText();
    dialog.close();
  });
  wizard.Click(Control<FlatButton>(wizard.window, "btnPostupak"));
  QVERIFY(read.Ran());
  QVERIFY2(shown.contains(u"= 1000001"), qPrintable(shown));
  QVERIFY(shown.contains(u"Postignuto slabljenje"));
  QCOMPARE(FullLengthWorkCount().onWindowThread, onWindow);
  QVERIFY(FullLengthWorkCount().elsewhere > elsewhere);
}

// "Prekini" while the working is measured: no working shows.
void WizardViewsTest::longWorkingStops() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // Hamming, N = 2000001 at Fs 6060606 Hz and Df 10 Hz.
  wizard.Play({"N", "N", "seFS=6060606", "seDF=10", "N", "N"});
  QCOMPARE(wizard.window.CurrentStep(), 5);
  const StopWhenShown stop;
  const OnceModal<WorkingDialog> shown([](WorkingDialog& dialog) { dialog.close(); });
  wizard.Click(Control<FlatButton>(wizard.window, "btnPostupak"));
  QVERIFY(stop.Clicked());
  QTest::qWait(50);
  QVERIFY(!shown.Ran());
  QVERIFY(wizard.messages.isEmpty());
  QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(WizardViewsTest)
#include "wizard_views_test.moc"
