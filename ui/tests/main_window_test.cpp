// The wizard window, driven through its buttons and fields as a user would.
// Runs with LC_ALL=hr_HR.UTF-8, so the system's decimal separator is ",".
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "controls.h"
#include "main.h"
#include "report_view.h"
#include "spin_edit.h"
#include "toolkit_language.h"
#include "wizard_driver.h"

namespace {

// The expected messages are compared whole with the text the window gives, so spelling, spacing
// and the blank before "!" must match letter for letter. kF2AboveLimit differs from its neighbours
// in having no such blank and a capital Fs.
const QString kF1AboveLimit = QStringLiteral("Frekvenicja f1 mora biti manja od (fs/2)-df !");
const QString kF1BelowDf = QStringLiteral("Frekvenicja f1 mora biti veca od df !");
const QString kF1AboveF2 = QStringLiteral("Frekvenicja f1 mora biti manja od f2 !");
const QString kF2AboveLimit = QStringLiteral("Frekvenicja f2 mora biti manja od Fs/2-df!");
// Expected for text that is no whole number as well as for numbers outside the range: "0", "12,5",
// an empty field and a lone "-" all lead to this one message in refusals_data.
const QString kOutOfRange =
    QStringLiteral("Vrijednosti frekvencija moraju biti između 1 i 100000000 Hz !");
// The attenuation's counterpart of kOutOfRange: 0, 201, 1000, an empty field and "5," all give it,
// while 120 and 200 pass.
const QString kAttenuationOutOfRange =
    QStringLiteral("Slabljenje mora biti cijeli broj između 1 i 200 dB !");

// Used twice: startState compares the label with it directly, and controls_data passes it as the
// caption of lblKorak1. A change to the window's introduction needs a change here alone.
const QString kIntroduction = QStringLiteral(
    "Ovaj program služi za projektovanje digitalnih FIR filtera metodom prozora.\n\n"
    "Progam će od Vas pokupiti sve relevantne podatke (tip filtera, granične frekvencije, "
    "frekvenciju uzorkovanja, slabljenjei širinu tranzicije).\n\n"
    "Na osnovu ovih podataka, program će odlučiti koju prozorsku funkciju da koristi, koliki je "
    "broj koeficijenata filtera, i koja je vrijednost svakog koeficijenta.");

// Whether the report box draws anything in the selection's colour.
bool ShowsHighlight(ReportView* box) {
  // Taken from the Active group, which is how a box with the focus paints its selection. A hidden
  // selection is painted in other colours, so finding none of these pixels means that nothing is
  // seen as selected.
  const QColor highlight = box->palette().color(QPalette::Active, QPalette::Highlight);
  // Grabbing renders the viewport into an image, so the test judges what is painted and not what
  // the box reports through HasSelection(). One pixel of exactly the highlight colour is enough.
  const QImage image = box->viewport()->grab().toImage();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) == highlight) return true;
    }
  }
  return false;
}

// Reads the caption through whichever widget type fits, so that one table in controls_data can
// describe boxes, buttons, labels and fields alike. A widget of none of these types gives an empty
// string, which equals the "" in its row.
QString Caption(const QWidget* widget) {
  if (auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  if (auto* report = qobject_cast<const ReportView*>(widget)) {
    // The report's text is not compared here; the placeholder merely differs from "". The
    // txtRjesenje row expects "", so a report box that starts with lines in it fails.
    return report->LineCount() == 0 ? QString() : QStringLiteral("(report)");
  }
  return {};
}

}  // namespace

// Qt Test runs initTestCase once, then the other private slots in the order declared, calling a
// slot once per row of the slot with the same name and "_data". Each test builds its own window,
// so wizard state does not carry over; the application and its clipboard are shared, and for that
// reason the copying tests clear the clipboard or put a known text on it before they count on its
// content.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void edgeTipsFollowTheKind_data();
  void edgeTipsFollowTheKind();
  void startState();
  void controls_data();
  void controls();
  void stacking_data();
  void stacking();
  void stateTable_data();
  void stateTable();
  void exitClosesWindow();
  void f2ControlsFollowKind_data();
  void f2ControlsFollowKind();
  void tabOrder_data();
  void tabOrder();
  void refusals_data();
  void refusals();
  void messageBoxes_data();
  void messageBoxes();
  void defaultReport();
  void reportBoxWaitsForTheUser();
  void newFilterKeepsValuesAndReport();
  void copyToClipboard();
  void boxCopiesPlainText();
  void copyWithoutTheUsersSelection_data();
  void copyWithoutTheUsersSelection();
  void fieldsReadAsTyped_data();
  void fieldsReadAsTyped();
  void frequencyRanges_data();
  void frequencyRanges();
  void longestReportShowsAtOnce();
  void copyTooLongIsRefused();
  void longCopyOnAWorker();
  void longCopyStops();
  void designRefusal_data();
  void designRefusal();
  void aboveTheTable_data();
  void aboveTheTable();
};

// If a check fails here, Qt Test runs none of the tests. That is wanted: the expected texts hold
// "+0,437500" and "U redu", and the label sizes depend on the font, so a wrong locale, translation
// or font would otherwise show up as many unrelated failures.
void MainWindowTest::initTestCase() {
  QVERIFY2(QLocale::system().decimalPoint() == u",", "run with LC_ALL=hr_HR.UTF-8");
  // As the program does at start-up: the standard buttons speak Croatian.
  QVERIFY(InstallToolkitTranslation(*QCoreApplication::instance()));
  // QFontInfo names the font really used after matching, whereas QFont would just repeat the
  // family asked for. A substitute font is therefore caught here.
  QVERIFY(QFontInfo(QFont(QStringLiteral("Liberation Sans"))).family() ==
          u"Liberation Sans");  // fonts-liberation
}

// Checks the window as it stands before any action. Other tests build on these values: with f1
// 1500, df 500 and fs 8000 the upper limit fs/2 - df is 3500.
void MainWindowTest::startState() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  TfrmMain& w = wizard.window;

  QCOMPARE(w.windowTitle(), QStringLiteral("Korvena v1.0"));
  // Size, minimum and maximum are all the same, which is what keeps the user from resizing the
  // window; the fixed coordinates in controls_data count on it.
  QCOMPARE(w.size(), QSize(421, 283));
  QCOMPARE(w.minimumSize(), QSize(421, 283));
  QCOMPARE(w.maximumSize(), QSize(421, 283));
  QCOMPARE(w.pos(), QPoint(192, 114));
  QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  QVERIFY(w.windowFlags() & Qt::WindowSystemMenuHint);
  // value(0) returns an invalid size when the icon has no sizes, so a missing icon fails the
  // comparison instead of reading past the end of the list.
  QCOMPARE(w.windowIcon().availableSizes().value(0), QSize(32, 32));
  QCOMPARE(w.font().family(), QStringLiteral("Liberation Sans"));
  QCOMPARE(w.font().pixelSize(), 11);
  QVERIFY(Control<QLabel>(w, "lblNaslov")->font().bold());
  ReportView* box = wizard.Box();
  QCOMPARE(box->font().family(), QStringLiteral("Liberation Mono"));
  QCOMPARE(box->font().pixelSize(), 11);

  QCOMPARE(w.CurrentStep(), 1);
  QCOMPARE(wizard.FrontPanel(), QStringLiteral("boxKorak1"));
  QVERIFY(Control<FlatButton>(w, "btnNaprijed")->isEnabled());
  QVERIFY(!Control<FlatButton>(w, "btnNazad")->isEnabled());
  QCOMPARE(Control<QLabel>(w, "lblKorak1")->text(), kIntroduction);
  QVERIFY(Control<QLabel>(w, "lblKorak1")->wordWrap());
  QVERIFY(Control<QRadioButton>(w, "rbTip1")->isChecked());
  QCOMPARE(Control<SpinEdit>(w, "seF1")->text(), QStringLiteral("1500"));
  QCOMPARE(Control<SpinEdit>(w, "seF2")->text(), QStringLiteral("2500"));
  QCOMPARE(Control<SpinEdit>(w, "seDF")->text(), QStringLiteral("500"));
  QCOMPARE(Control<SpinEdit>(w, "seFS")->text(), QStringLiteral("8000"));
  QCOMPARE(Control<SpinEdit>(w, "seSlabljenje")->text(), QStringLiteral("50"));
  QCOMPARE(box->LineCount(), 0);
  QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(box->frameStyle(), QFrame::Panel | QFrame::Sunken);

  // Without a focus policy these buttons take no focus on a click and are no stops for Tab, which
  // is what lets tabOrder expect the edit fields alone. An "&" in a caption would give the button
  // a shortcut, and the second check rules that out.
  for (const char* name : {"btnNaprijed", "btnNazad", "btnIzlaz", "btnNoviFilter", "btnCopy"}) {
    const FlatButton* button = Control<FlatButton>(w, name);
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(button->shortcut().isEmpty());
  }

  const QStatusBar* status = Control<QStatusBar>(w, "sbMain");
  QVERIFY(!status->isSizeGripEnabled());
  auto* credit = status->findChild<QLabel*>(QStringLiteral("sbMainPanel0"));
  auto* spare = status->findChild<QLabel*>(QStringLiteral("sbMainPanel1"));
  // findChild returns null when no child has the name; both pointers are checked before the lines
  // below use them.
  QVERIFY(credit && spare);
  QCOMPARE(credit->width(), 300);
  QVERIFY(!credit->text().isEmpty());
  QCOMPARE(spare->width(), 50);
  QVERIFY(spare->text().isEmpty());
}

// The row's name is the object name that controls() looks up, so it must be spelled as in the
// window. The rectangle is relative to the parent given in the row, not to the window.
void MainWindowTest::controls_data() {
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("geometry");
  QTest::addColumn<QString>("caption");
  // One-line labels grow to their text; every other control keeps its size.
  QTest::addColumn<bool>("mayGrow");

  // Takes plain string literals and decodes them as UTF-8, which keeps letters such as "š" and "ž"
  // in the captions whole. The strings are copied into the row during the call, so a caption may
  // come from a temporary.
  const auto row = [](const char* name, const char* parent, QRect geometry, const char* caption,
                      bool mayGrow = false) {
    QTest::newRow(name) << QString::fromUtf8(parent) << geometry << QString::fromUtf8(caption)
                        << mayGrow;
  };
  row("shOkvir", "frmMain", {7, 7, 123, 211}, "");
  row("imgLogo", "frmMain", {8, 8, 121, 209}, "");
  row("bvlLinija", "frmMain", {8, 216, 409, 10}, "");
  row("btnNaprijed", "frmMain", {336, 232, 81, 22}, "Naprijed");
  row("btnNazad", "frmMain", {256, 232, 79, 22}, "Nazad");
  row("btnIzlaz", "frmMain", {8, 232, 79, 22}, "Izlaz");
  row("lblNaslov", "frmMain", {144, 8, 220, 13}, "Projektovanje FIR filtra, metod prozora", true);
  row("btnNoviFilter", "frmMain", {144, 232, 79, 22}, "Novi filter");
  // The five step panels share one rectangle, so position alone cannot tell which step is seen.
  // The tests ask FrontPanel() for that.
  row("boxKorak1", "frmMain", {144, 32, 273, 185}, "Korak: 1  (Uvod)");
  row("boxKorak2", "frmMain", {144, 32, 273, 185}, "Korak: 2  (Tip filtera)");
  row("boxKorak3", "frmMain", {144, 32, 273, 185}, "Korak: 3  (Frekvencije)");
  row("boxKorak4", "frmMain", {144, 32, 273, 185}, "Korak: 4  (Slabljenje)");
  row("boxKorak5", "frmMain", {144, 32, 273, 185}, "Korak: 5  (Rješenje)");
  row("sbMain", "frmMain", {0, 264, 421, 19}, "");
  // toUtf8() makes a temporary that lives until this call ends; row() has copied the text by then.
  row("lblKorak1", "boxKorak1", {8, 24, 257, 153}, kIntroduction.toUtf8().constData());
  row("lblKorak2", "boxKorak2", {8, 24, 120, 13}, "Molimo izaberite tip filtera:", true);
  row("rbTip1", "boxKorak2", {16, 48, 113, 17}, "NF filter");
  row("rbTip2", "boxKorak2", {16, 64, 113, 17}, "VF filter");
  row("rbTip3", "boxKorak2", {16, 80, 177, 17}, "Filter propusnik opsega");
  row("rbTip4", "boxKorak2", {16, 96, 153, 17}, "Filter nepropusnik opsega");
  row("lblKorak3GF", "boxKorak3", {8, 24, 101, 13}, "Granična frekvencija:", true);
  row("lblKorak3f1", "boxKorak3", {16, 48, 18, 13}, "f1 =", true);
  row("seF1", "boxKorak3", {40, 40, 65, 22}, "1500");
  row("lblKorak3F1HZ", "boxKorak3", {112, 48, 13, 13}, "Hz", true);
  row("lblKorak3f2", "boxKorak3", {144, 48, 18, 13}, "f2 =", true);
  row("seF2", "boxKorak3", {168, 40, 65, 22}, "2500");
  row("lblKorak3F2HZ", "boxKorak3", {240, 48, 13, 13}, "Hz", true);
  row("lblKorak3DF", "boxKorak3", {8, 80, 73, 13}, "Širina tranzicije:", true);
  row("lblKorak3dff", "boxKorak3", {16, 104, 18, 13}, "df =", true);
  row("seDF", "boxKorak3", {40, 96, 65, 22}, "500");
  row("lblKorak3dfHZ", "boxKorak3", {112, 104, 13, 13}, "Hz", true);
  row("lblKorak3Fs", "boxKorak3", {8, 136, 119, 13}, "Frekvencija uzorkovanja:", true);
  row("lblKorak3fss", "boxKorak3", {16, 160, 17, 13}, "fs =", true);
  row("seFS", "boxKorak3", {40, 152, 65, 22}, "8000");
  row("lblKorak3FsHZ", "boxKorak3", {112, 160, 13, 13}, "Hz", true);
  row("pbOpsezi", "boxKorak3", {136, 64, 130, 116}, "");
  row("Label1", "boxKorak4", {8, 24, 177, 13}, "Izaberiti slabljenje nepropusnog dijela:", true);
  row("seSlabljenje", "boxKorak4", {16, 48, 41, 22}, "50");
  row("Label2", "boxKorak4", {64, 56, 13, 13}, "dB", true);
  // The report box below ends at y = 24 + 129 = 153, two pixels above this button, and both end at
  // x = 265 (146 + 119 and 8 + 257).
  row("btnCopy", "boxKorak5", {146, 155, 119, 22}, "Copy to Clipboard");
  row("txtRjesenje", "boxKorak5", {8, 24, 257, 129}, "");
  // Sits on the panel's title line, at y 0 to 19, and ends at x = 181 + 84 = 265, flush with the
  // report box and the copy button.
  row("btnPostupak", "boxKorak5", {181, 0, 84, 20}, "Postupak");
}

// Checks one control of a window that has not been shown, so positions and captions must be set by
// construction alone. The parent is compared first, because the position means nothing against
// another parent.
void MainWindowTest::controls() {
  QFETCH(QString, parent);
  QFETCH(QRect, geometry);
  QFETCH(QString, caption);
  QFETCH(bool, mayGrow);

  TfrmMain w;
  // The tag of the current row is the control's object name. An unknown name gives null and fails
  // at the next check.
  auto* control = w.findChild<QWidget*>(QString::fromUtf8(QTest::currentDataTag()));
  QVERIFY(control);
  QCOMPARE(control->parentWidget()->objectName(), parent);
  QCOMPARE(Caption(control), caption);
  QCOMPARE(control->pos(), geometry.topLeft());
  // A label that may grow has to be at least as large as the table says and at most 30 pixels
  // wider; a label with 220 in its row may be up to 250 wide. There is no upper bound for the
  // height.
  if (mayGrow) {
    QVERIFY(control->width() >= geometry.width() && control->height() >= geometry.height());
    QVERIFY(control->width() <= geometry.width() + 30);
    // expandedTo takes the larger width and the larger height of the two sizes, so the result
    // equals the present size only if the hint exceeds it in neither direction. With a size of 220
    // x 13 and a hint of 225 x 13 it gives 225 x 13, and the check fails because the text would be
    // cut.
    QVERIFY(control->size().expandedTo(control->sizeHint()) == control->size());
  } else {
    QCOMPARE(control->size(), geometry.size());
  }
}

// Two of the points lie in overlaps, so that the order of the widgets decides. (8, 8) is inside
// both shOkvir and imgLogo; (20, 216) is on the last row of imgLogo (8 + 209 - 1 = 216) and on the
// first of bvlLinija.
void MainWindowTest::stacking_data() {
  QTest::addColumn<QPoint>("point");
  QTest::addColumn<QString>("control");
  QTest::newRow("frame edge") << QPoint(7, 7) << "shOkvir";
  QTest::newRow("logo over frame") << QPoint(8, 8) << "imgLogo";
  QTest::newRow("bevel over logo") << QPoint(20, 216) << "bvlLinija";
  // x = 400 is to the right of the two status panels, which are 300 and 50 wide, so the bar itself
  // is hit and not a label in it.
  QTest::newRow("status bar") << QPoint(400, 275) << "sbMain";
}

void MainWindowTest::stacking() {
  QFETCH(QPoint, point);
  QFETCH(QString, control);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // childAt finds the topmost visible child at the point, so the window has to be shown first. It
  // returns null where the window has no child.
  QWidget* hit = wizard.window.childAt(point);
  QVERIFY(hit);
  QCOMPARE(hit->objectName(), control);
}

// The actions are short codes for the driver: N is Next, B is Back, R is the new filter button,
// and "field=text" types into a field. The rows give the step the window believes it is in and the
// panel in front separately, because the two can differ.
void MainWindowTest::stateTable_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<int>("step");
  QTest::addColumn<QString>("panel");
  QTest::addColumn<QStringList>("messages");

  const QStringList none;
  // Four times Next from step 1, with the default values, which every check on the way accepts.
  const QStringList toStep5{"N", "N", "N", "N"};
  QTest::newRow("created") << QStringList{} << 1 << "boxKorak1" << none;
  QTest::newRow("1 next") << QStringList{"N"} << 2 << "boxKorak2" << none;
  QTest::newRow("2 next") << QStringList{"N", "N"} << 3 << "boxKorak3" << none;
  QTest::newRow("3 next, accepted") << QStringList{"N", "N", "N"} << 4 << "boxKorak4" << none;
  // 3600 is above 8000 / 2 - 500 = 3500, so Next shows one message and stays.
  QTest::newRow("3 next, refused")
      << QStringList{"N", "N", "seF1=3600", "N"} << 3 << "boxKorak3" << QStringList{kF1AboveLimit};
  QTest::newRow("4 next") << toStep5 << 5 << "boxKorak5" << none;
  QTest::newRow("5 next is disabled") << toStep5 + QStringList{"N"} << 5 << "boxKorak5" << none;
  QTest::newRow("5 back, accepted") << toStep5 + QStringList{"B"} << 4 << "boxKorak4" << none;
  // The fields lie behind the report; only the keyboard reaches them.
  QTest::newRow("5 back, refused")
      << toStep5 + QStringList{"seF1=3600", "B"} << 3 << "boxKorak5" << QStringList{kF1AboveLimit};
  // The refused Back has left the step at 3 while panel 5 is still in front. Next therefore checks
  // the frequencies again, finds 1500 in order and goes to step 4, not past 5.
  QTest::newRow("5 back refused, then next checks again")
      << toStep5 + QStringList{"seF1=3600", "B", "seF1=1500", "N"} << 4 << "boxKorak4"
      << QStringList{kF1AboveLimit};
  QTest::newRow("4 back") << QStringList{"N", "N", "N", "B"} << 3 << "boxKorak3" << none;
  QTest::newRow("3 back") << QStringList{"N", "N", "B"} << 2 << "boxKorak2" << none;
  QTest::newRow("2 back") << QStringList{"N", "B"} << 1 << "boxKorak1" << none;
  QTest::newRow("1 back is disabled") << QStringList{"B"} << 1 << "boxKorak1" << none;
  QTest::newRow("new filter at 5") << toStep5 + QStringList{"R"} << 1 << "boxKorak1" << none;
  QTest::newRow("new filter at 3") << QStringList{"N", "N", "R"} << 1 << "boxKorak1" << none;
  QTest::newRow("new filter at 1") << QStringList{"R"} << 1 << "boxKorak1" << none;
}

// Plays the row's actions in a new window and compares the state they end in.
void MainWindowTest::stateTable() {
  QFETCH(QStringList, actions);
  QFETCH(int, step);
  QFETCH(QString, panel);
  QFETCH(QStringList, messages);

  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(actions);
  QCOMPARE(wizard.window.CurrentStep(), step);
  QCOMPARE(wizard.FrontPanel(), panel);
  // Both buttons follow the step and not the panel. In the row "5 back, refused" the step is 3
  // with panel 5 in front, and Next has to be enabled there.
  QCOMPARE(Control<FlatButton>(wizard.window, "btnNaprijed")->isEnabled(), step < 5);
  QCOMPARE(Control<FlatButton>(wizard.window, "btnNazad")->isEnabled(), step > 1);
  // The driver's window collects its messages in this list, so a refusal does not stop the test in
  // a modal box. messageBoxes covers the real boxes.
  QCOMPARE(wizard.messages, messages);
}

void MainWindowTest::exitClosesWindow() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play({"N", "N", "X"});
  QVERIFY(!wizard.window.isVisible());
}

// The last two rows enter step 3 twice with different kinds, so they fail if the f2 controls are
// set on the first visit alone.
void MainWindowTest::f2ControlsFollowKind_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<bool>("enabled");
  QTest::newRow("NF filter") << QStringList{"N", "N"} << false;
  QTest::newRow("VF filter") << QStringList{"N", "rbTip2", "N"} << false;
  QTest::newRow("propusnik") << QStringList{"N", "rbTip3", "N"} << true;
  QTest::newRow("nepropusnik") << QStringList{"N", "rbTip4", "N"} << true;
  QTest::newRow("band, then back to NF")
      << QStringList{"N", "rbTip3", "N", "B", "rbTip1", "N"} << false;
  QTest::newRow("NF, then band") << QStringList{"N", "N", "B", "rbTip4", "N"} << true;
}

void MainWindowTest::f2ControlsFollowKind() {
  QFETCH(QStringList, actions);
  QFETCH(bool, enabled);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(actions);
  // Makes sure the actions ended at step 3, where the kind chosen in step 2 has taken effect.
  QCOMPARE(wizard.FrontPanel(), QStringLiteral("boxKorak3"));
  QCOMPARE(Control<SpinEdit>(wizard.window, "seF2")->isEnabled(), enabled);
  QCOMPARE(Control<QLabel>(wizard.window, "lblKorak3f2")->isEnabled(), enabled);
  QCOMPARE(Control<QLabel>(wizard.window, "lblKorak3F2HZ")->isEnabled(), enabled);
  // These three fields are needed for all four kinds, so no row may find one of them disabled.
  QVERIFY(Control<SpinEdit>(wizard.window, "seF1")->isEnabled() &&
          Control<SpinEdit>(wizard.window, "seDF")->isEnabled() &&
          Control<SpinEdit>(wizard.window, "seFS")->isEnabled());
}

// The first entry of an order is the field that is clicked and the last is the same field again,
// which shows that Tab goes round within the step. With a low-pass seF2 is disabled and Tab passes
// over it.
void MainWindowTest::tabOrder_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<QStringList>("order");
  QTest::newRow("NF filter skips f2")
      << QStringList{"N", "N"} << QStringList{"seF1", "seDF", "seFS", "seF1"};
  QTest::newRow("band kind") << QStringList{"N", "rbTip3", "N"}
                             << QStringList{"seF1", "seF2", "seDF", "seFS", "seF1"};
}

void MainWindowTest::tabOrder() {
  QFETCH(QStringList, actions);
  QFETCH(QStringList, order);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(actions);
  // The click gives seF1 the focus as the starting point; the position near the left edge is
  // inside the field's 65 x 22 pixels.
  QTest::mouseClick(Control<SpinEdit>(wizard.window, "seF1"), Qt::LeftButton, {}, QPoint(5, 10));
  QStringList visited{QApplication::focusWidget()->objectName()};
  // Starts at 1 because the click has already provided the first entry: an order of four names
  // takes three presses of Tab. The key goes to whichever widget has the focus at that moment.
  for (int i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  QCOMPARE(visited, order);
}

// Fields that a row does not set keep their defaults: f1 1500, f2 2500, df 500, fs 8000. The upper
// limit for an edge is then 8000 / 2 - 500 = 3500, and an edge exactly on the limit is accepted.
void MainWindowTest::refusals_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<int>("step");  // where the wizard stays or arrives
  QTest::newRow("NF, f1 above fs/2-df")
      << QStringList{"N", "N", "seF1=3600", "N"} << QStringList{kF1AboveLimit} << 3;
  QTest::newRow("NF, f1 at fs/2-df")
      << QStringList{"N", "N", "seF1=3500", "N"} << QStringList{} << 4;
  // df itself is 500, so 499 is the largest whole f1 that breaks the rule.
  QTest::newRow("VF, f1 below df")
      << QStringList{"N", "rbTip2", "N", "seF1=499", "N"} << QStringList{kF1BelowDf} << 3;
  // A high-pass whose pass band would start above fs/2.
  QTest::newRow("VF, f1 above fs/2-df")
      << QStringList{"N", "rbTip2", "N", "seF1=3501", "N"} << QStringList{kF1AboveLimit} << 3;
  QTest::newRow("VF, f1 at fs/2-df")
      << QStringList{"N", "rbTip2", "N", "seF1=3500", "N"} << QStringList{} << 4;
  // With fs 1000 and df 500 the limit is 1000 / 2 - 500 = 0. 450 is below df and above 0, so both
  // rules break, and both messages come in this order from a single Next.
  QTest::newRow("VF, f1 below df and above fs/2-df")
      << QStringList{"N", "rbTip2", "N", "seFS=1000", "seF1=450", "N"}
      << QStringList{kF1BelowDf, kF1AboveLimit} << 3;
  // 3000 is above f2 = 2000, 3000 is below df = 3500, and 2000 is above 8000 / 2 - 3500 = 500. A
  // band kind has its upper limit checked on f2, so f1 gets no message about that limit although
  // it exceeds 500 too.
  QTest::newRow("propusnik, three rules in order")
      << QStringList{"N", "rbTip3", "N", "seF1=3000", "seF2=2000", "seDF=3500", "N"}
      << QStringList{kF1AboveF2, kF1BelowDf, kF2AboveLimit} << 3;
  QTest::newRow("nepropusnik, f2 above fs/2-df")
      << QStringList{"N", "rbTip4", "N", "seF2=3501", "N"} << QStringList{kF2AboveLimit} << 3;
  // f2 = 1 would break the rules of a band kind, being below f1; a low-pass must not look at it.
  QTest::newRow("NF ignores f2") << QStringList{"N", "N", "seF2=1", "N"} << QStringList{} << 4;
  // f2 is emptied while a band kind has it enabled, then the kind changes to a low-pass. The field
  // stays empty, and its text may no longer cause a refusal.
  QTest::newRow("NF ignores the text of f2")
      << QStringList{"N", "rbTip3", "N", "seF2=", "B", "rbTip1", "N", "N"} << QStringList{} << 4;
  // A typed value is read as typed, before the field brings it into range.
  QTest::newRow("df typed as 0") << QStringList{"N", "N", "seDF=0", "N"} << QStringList{kOutOfRange}
                                 << 3;
  // Text that is no whole number is refused, never read as a number.
  QTest::newRow("df 12,5") << QStringList{"N", "N", "seDF=12,5", "N"} << QStringList{kOutOfRange}
                           << 3;
  QTest::newRow("df cleared") << QStringList{"N", "N", "seDF=", "N"} << QStringList{kOutOfRange}
                              << 3;
  QTest::newRow("fs a lone sign") << QStringList{"N", "N", "seFS=-", "N"}
                                  << QStringList{kOutOfRange} << 3;
  // The counterpart of the row in which a low-pass ignores the empty field: a band kind needs f2,
  // so the same empty text is refused.
  QTest::newRow("propusnik, f2 cleared")
      << QStringList{"N", "rbTip3", "N", "seF2=", "N"} << QStringList{kOutOfRange} << 3;
  // The attenuation is checked on the way to step 5, against its own range.
  QTest::newRow("attenuation 90") << QStringList{"N", "N", "N", "seSlabljenje=90", "N"}
                                  << QStringList{} << 5;
  QTest::newRow("attenuation 120")
      << QStringList{"N", "N", "N", "seSlabljenje=120", "N"} << QStringList{} << 5;
  QTest::newRow("attenuation 200")
      << QStringList{"N", "N", "N", "seSlabljenje=200", "N"} << QStringList{} << 5;
  QTest::newRow("attenuation 201 typed") << QStringList{"N", "N", "N", "seSlabljenje=201", "N"}
                                         << QStringList{kAttenuationOutOfRange} << 4;
  // Refused whole, never cut to its first characters (100).
  QTest::newRow("attenuation 1000 typed") << QStringList{"N", "N", "N", "seSlabljenje=1000", "N"}
                                          << QStringList{kAttenuationOutOfRange} << 4;
  QTest::newRow("attenuation 0 typed") << QStringList{"N", "N", "N", "seSlabljenje=0", "N"}
                                       << QStringList{kAttenuationOutOfRange} << 4;
  QTest::newRow("attenuation cleared") << QStringList{"N", "N", "N", "seSlabljenje=", "N"}
                                       << QStringList{kAttenuationOutOfRange} << 4;
  QTest::newRow("attenuation 5,") << QStringList{"N", "N", "N", "seSlabljenje=5,", "N"}
                                  << QStringList{kAttenuationOutOfRange} << 4;
}

// Compares the complete list of messages, so an extra one fails the test as much as a missing one.
void MainWindowTest::refusals() {
  QFETCH(QStringList, actions);
  QFETCH(QStringList, messages);
  QFETCH(int, step);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(actions);
  QCOMPARE(wizard.messages, messages);
  QCOMPARE(wizard.window.CurrentStep(), step);
  // Here step and panel agree in every row, because each refusal comes from Next. A refused Back,
  // where they differ, is left to stateTable.
  QCOMPARE(wizard.FrontPanel(), QStringLiteral("boxKorak%1").arg(step));
  QCOMPARE(Control<FlatButton>(wizard.window, "btnNaprijed")->isEnabled(), step < 5);
  QVERIFY(Control<FlatButton>(wizard.window, "btnNazad")->isEnabled());
}

// A message box has to close on either key. One that stayed open would be recorded again at the
// next tick of the timer in messageBoxes.
void MainWindowTest::messageBoxes_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Enter") << int(Qt::Key_Return);
  QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void MainWindowTest::messageBoxes() {
  QFETCH(int, key);
  TfrmMain w;  // with its own modal message boxes
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QTest::mouseClick(Control<FlatButton>(w, "btnNaprijed"), Qt::LeftButton);
  // Clicks near the left end of the radio button, where its indicator is; rbTip3 itself is 177
  // pixels wide.
  QTest::mouseClick(Control<QRadioButton>(w, "rbTip3"), Qt::LeftButton, {}, QPoint(6, 8));
  QTest::mouseClick(Control<FlatButton>(w, "btnNaprijed"), Qt::LeftButton);
  // The same three values as the row "propusnik, three rules in order" in refusals_data, so that a
  // single Next brings up three boxes one after another.
  Control<SpinEdit>(w, "seF1")->setText(QStringLiteral("3000"));
  Control<SpinEdit>(w, "seF2")->setText(QStringLiteral("2000"));
  Control<SpinEdit>(w, "seDF")->setText(QStringLiteral("3500"));

  // Holds copies of what a box showed, because the boxes are gone by the time the comparisons run.
  struct Seen {
    QString title, text;
    QMessageBox::Icon icon;
    QStringList buttons;
    bool buttonIcon;
    bool minimise;
    bool modal;
    QPoint offCentre;
  };
  QList<Seen> seen;
  QTimer reader;
  reader.setInterval(10);
  // Runs while the click on Next further down is still waiting: the event loop of the modal box
  // delivers the timer's ticks. Each tick handles the box then open, records it and closes it with
  // the key, after which the window can show the next one.
  connect(&reader, &QTimer::timeout, &w, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // There may be no modal box yet, or one that is not visible and so may not have its final
    // position; the next tick, 10 ms later, looks again.
    if (!box || !box->isVisible()) return;
    QStringList buttons;
    bool buttonIcon = false;
    for (QAbstractButton* button : box->buttons()) {
      buttons << button->text();
      buttonIcon = buttonIcon || !button->icon().isNull();
    }
    // minimise is true if the box asks for a minimise button, and also if it lacks
    // CustomizeWindowHint, since the platform's default title bar buttons would then apply.
    seen.append({box->windowTitle(), box->text(), box->icon(), buttons, buttonIcon,
                 box->windowFlags().testFlag(Qt::WindowMinimizeButtonHint) ||
                     !box->windowFlags().testFlag(Qt::CustomizeWindowHint),
                 box->isModal(),
                 box->frameGeometry().center() - box->screen()->geometry().center()});
    // Comes last, because the key closes the box and nothing may be read from it afterwards.
    QTest::keyClick(box, Qt::Key(key));
  });
  // The timer has to run before the click, as the click does not return until the last box is
  // closed.
  reader.start();
  QTest::mouseClick(Control<FlatButton>(w, "btnNaprijed"), Qt::LeftButton);
  reader.stop();

  // Checked before the loop, which reads entries 0 to 2.
  QCOMPARE(seen.size(), 3);
  const QStringList expected{kF1AboveF2, kF1BelowDf, kF2AboveLimit};
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(seen[i].text, expected[i]);
    QCOMPARE(seen[i].title, QStringLiteral("Korvena"));
    QCOMPARE(seen[i].icon, QMessageBox::NoIcon);
    QCOMPARE(seen[i].buttons, QStringList{QStringLiteral("U redu")});
    QVERIFY2(!seen[i].buttonIcon, "OK is a word only");
    QVERIFY2(!seen[i].minimise, "nothing to minimise");
    QVERIFY(seen[i].modal);
    // Centres of even-sized rectangles differ by rounding.
    QVERIFY2(qAbs(seen[i].offCentre.x()) <= 1 && qAbs(seen[i].offCentre.y()) <= 1,
             "centred on the screen");
  }
  QCOMPARE(w.CurrentStep(), 3);
}

// The default request gives N = Trunc(3.3 * 8000 / 500 + 1) = Trunc(53.8) = 53 coefficients, h[0]
// to h[52]. h[26] is the middle one and the largest: 2 * (1500 + 500 / 2) / 8000 = 0.4375.
void MainWindowTest::defaultReport() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Next(4);
  // EngineReport builds the expected text from the request alone, without the window, so the
  // comparison covers how the fields were read and how the report is shown.
  QCOMPARE(wizard.Report(), EngineReport(DefaultRequest()));
  // The system's decimal separator, and the 53 coefficients of the
  // Hamming design.
  QVERIFY(wizard.Report().contains(QStringLiteral("\n  h[26] = +0,437500\n")));
  ReportView* box = wizard.Box();
  // 14 lines of the report are not coefficients, and each of the 53 coefficients has a line of its
  // own. The long reports further down are counted the same way.
  QCOMPARE(box->LineCount(), 14 + 53);

  // Second character of the first line selected; the view at the top.
  QCOMPARE(box->Anchor(), (ReportView::Position{0, 1}));
  QCOMPARE(box->Cursor(), (ReportView::Position{0, 2}));
  QCOMPARE(box->verticalScrollBar()->value(), 0);
  QCOMPARE(box->TopLine(), 0);

  // Entering step 5 again designs again and brings the view back up.
  QScrollBar* bar = box->verticalScrollBar();
  // Scrolls to the end first. The check that the value is above 0 shows that there was something
  // to scroll; without it the later comparison with 0 would prove nothing.
  bar->setValue(bar->maximum());
  QVERIFY(bar->value() > 0);
  wizard.Play({"B", "N"});
  QCOMPARE(bar->value(), 0);
  QCOMPARE(box->TopLine(), 0);
  QCOMPARE(wizard.Report(), EngineReport(DefaultRequest()));
}

// The report box takes the focus only from the user: entering step 5 leaves
// the start-of-report selection hidden (drawn in the box's own colours).
void MainWindowTest::reportBoxWaitsForTheUser() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  TfrmMain& w = wizard.window;
  // 50 is the default already. It is typed in order to put the focus into the field, from which
  // the step change could pass it on to the report box.
  wizard.Play({"N", "N", "N", "seSlabljenje=50"});
  QVERIFY(Control<SpinEdit>(w, "seSlabljenje")->hasFocus());
  wizard.Next();
  QCOMPARE(w.CurrentStep(), 5);
  ReportView* box = wizard.Box();
  QVERIFY(!box->hasFocus());
  // The selection must exist and yet not be visible, so both are checked; either check alone would
  // pass with a missing selection or with a visible one.
  QVERIFY(box->HasSelection());
  QVERIFY2(!ShowsHighlight(box), "the selection is hidden");

  // A click puts the focus there, and a selection shows.
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  QVERIFY(box->hasFocus());
  // Shift+Right extends the selection by one character from where the click put the cursor, which
  // leaves something highlighted to find.
  QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
  QVERIFY(ShowsHighlight(box));
  // Back and Next again leave it alone once more.
  wizard.Play({"B", "seSlabljenje=60", "N"});
  // 60 dB instead of 50 makes the new report differ from the old one, so the next check shows that
  // step 5 really designed again.
  QVERIFY(!box->hasFocus());
  QVERIFY(wizard.Report().contains(QStringLiteral("Slabljenje : 60 dB")));
}

// The new filter button goes back to step 1 and nothing more: the chosen kind, the fields and the
// last report stay until step 5 is entered again.
void MainWindowTest::newFilterKeepsValuesAndReport() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  TfrmMain& w = wizard.window;
  wizard.Play({"N", "rbTip2", "N", "seF1=1000", "seDF=400", "N", "seSlabljenje=30", "N", "R"});
  QCOMPARE(w.CurrentStep(), 1);
  QVERIFY(Control<FlatButton>(w, "btnNaprijed")->isEnabled());
  QVERIFY(!Control<FlatButton>(w, "btnNazad")->isEnabled());

  // Repeats the values typed above. F2 keeps its default, because that field was not touched.
  korvena::DesignRequest first = DefaultRequest();
  first.Kind = korvena::FilterKind::HighPass;
  first.F1 = 1000;
  first.Df = 400;
  first.Attenuation = 30;
  const QString oldReport = EngineReport(first);
  QCOMPARE(wizard.Report(), oldReport);

  wizard.Next();
  QVERIFY(Control<QRadioButton>(w, "rbTip2")->isChecked());
  // Only the kind changes on the second pass. The kept values satisfy the band-stop rules as well:
  // 400 <= 1000 < 2500 <= 8000 / 2 - 400 = 3600.
  wizard.Play({"rbTip4", "N"});
  QCOMPARE(Control<SpinEdit>(w, "seF1")->text(), QStringLiteral("1000"));
  QCOMPARE(Control<SpinEdit>(w, "seF2")->text(), QStringLiteral("2500"));
  QCOMPARE(Control<SpinEdit>(w, "seDF")->text(), QStringLiteral("400"));
  QCOMPARE(Control<SpinEdit>(w, "seFS")->text(), QStringLiteral("8000"));
  wizard.Next();
  QCOMPARE(Control<SpinEdit>(w, "seSlabljenje")->text(), QStringLiteral("30"));
  QCOMPARE(wizard.Report(), oldReport);  // until step 5 is entered again

  wizard.Next();
  // Starts from the first request, so that F1, Df and the attenuation are expected to carry over
  // from the first pass.
  korvena::DesignRequest second = first;
  second.Kind = korvena::FilterKind::BandStop;
  QCOMPARE(wizard.Report(), EngineReport(second));
  QVERIFY(wizard.messages.isEmpty());
}

void MainWindowTest::copyToClipboard() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // Empties the clipboard, so that text from an earlier test cannot pass for this copy.
  QApplication::clipboard()->clear();
  wizard.Play({"N", "rbTip3", "N", "N", "seSlabljenje=60", "N", "C"});

  korvena::DesignRequest request = DefaultRequest();
  request.Kind = korvena::FilterKind::BandPass;
  request.Attenuation = 60;
  // The last argument asks for a line end after the last line too, which the button's copy has and
  // a copied selection does not; compare boxCopiesPlainText.
  const QByteArray expected = EngineReport(request, QStringLiteral("\r\n"), true).toUtf8();
  QVERIFY(expected.endsWith("+0,000000\r\n"));
  // Compares the raw bytes of text/plain, so a lost CR or another encoding is noticed.
  QCOMPARE(QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")), expected);

  // The whole report stays selected.
  ReportView* box = wizard.Box();
  // The selection runs from the first character to the end of the last line. LineCount() - 1 is
  // the last line, since lines count from 0.
  QCOMPARE(box->Anchor(), (ReportView::Position{0, 0}));
  QCOMPARE(box->Cursor(),
           (ReportView::Position{box->LineCount() - 1,
                                 static_cast<int>(box->LineText(box->LineCount() - 1).size())}));
}

void MainWindowTest::boxCopiesPlainText() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Next(4);
  ReportView* box = wizard.Box();
  // The click gives the box the focus, and Ctrl+A then makes a selection of the user's own.
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  // Plain text must be the sole format offered; a second one, such as HTML, could make a program
  // that pastes prefer formatted text.
  QCOMPARE(copied->formats(), QStringList{QStringLiteral("text/plain")});
  // Every line, CR LF between them: the selection ends with the last line.
  QCOMPARE(copied->text(), EngineReport(DefaultRequest(), QStringLiteral("\r\n")));
}

// Ctrl+C and the menu's Copy in the report box copy the selection the user
// made; with none (the start-of-report selection is the program's), the
// whole report as "Copy to Clipboard" copies it.
void MainWindowTest::copyWithoutTheUsersSelection_data() {
  QTest::addColumn<QStringList>("keys");  // typed in the box before the copy
  QTest::addColumn<bool>("menu");         // the context menu's Copy, not Ctrl+C
  QTest::addColumn<bool>("backAndNext");  // step 4 and 5 again before the copy
  QTest::addColumn<QString>("copied");    // empty: the whole report
  const QStringList none;
  // From the start of the report, three times Shift+Right selects its first three characters,
  // "Spe".
  const QStringList chosen{"Ctrl+Home", "Shift+Right", "Shift+Right", "Shift+Right"};
  QTest::newRow("nothing chosen, Ctrl+C") << none << false << false << QString();
  QTest::newRow("nothing chosen, menu") << none << true << false << QString();
  // Moving the cursor is not choosing: the program's selection is given up, none of the user's
  // replaces it, and the whole report is copied.
  QTest::newRow("cursor moved, Ctrl+C") << QStringList{"Down"} << false << false << QString();
  QTest::newRow("chosen, Ctrl+C") << chosen << false << false << QStringLiteral("Spe");
  QTest::newRow("chosen, menu") << chosen << true << false << QStringLiteral("Spe");
  // A new report discards the user's selection, so the copy that follows takes the whole report
  // again.
  QTest::newRow("chosen, then a new report") << chosen << false << true << QString();
}

void MainWindowTest::copyWithoutTheUsersSelection() {
  QFETCH(QStringList, keys);
  QFETCH(bool, menu);
  QFETCH(bool, backAndNext);
  QFETCH(QString, copied);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Next(4);
  ReportView* box = wizard.Box();
  // Set from code and not by a click, which could move the cursor and so disturb the
  // start-of-report selection that the "nothing chosen" rows are about.
  box->setFocus(Qt::TabFocusReason);
  for (const QString& key : keys) {
    // Turns a name such as "Shift+Right" into a key and its modifiers; the rows use one
    // combination per string, hence index 0.
    const QKeySequence sequence(key);
    QTest::keyClick(box, sequence[0].key(), sequence[0].keyboardModifiers());
  }
  if (backAndNext) wizard.Play({"B", "N"});
  // A marker text: if the copy did nothing, "before" would still be there and the comparison would
  // fail.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  if (menu) {
    // The caller owns the menu, so the unique_ptr deletes it. The copy entry is expected first,
    // and enabled even if the user has selected nothing.
    const std::unique_ptr<QMenu> actions(box->createStandardContextMenu());
    QVERIFY(actions->actions().at(0)->isEnabled());
    actions->actions().at(0)->trigger();
  } else {
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
  }
  // Read into a byte array at once, because the click on the button below replaces the clipboard's
  // content.
  const QByteArray text = QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain"));
  if (!copied.isEmpty()) {
    QCOMPARE(text, copied.toUtf8());
    return;
  }
  // Exactly what the button copies.
  wizard.Play({"C"});
  const QByteArray button =
      QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain"));
  // Checks the button's copy against the engine first, then the box's copy against the button's,
  // so a failure shows which of the two is wrong.
  QCOMPARE(button, EngineReport(DefaultRequest(), QStringLiteral("\r\n"), true).toUtf8());
  QCOMPARE(text, button);
}

void MainWindowTest::fieldsReadAsTyped_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("reportLine");
  QTest::addColumn<QString>("textAfter");  // once the field has lost the focus

  const QStringList toStep4{"N", "N", "N"};
  QTest::newRow("attenuation of 3 digits")
      << toStep4 + QStringList{"seSlabljenje=120", "N"} << "seSlabljenje"
      << "  Slabljenje : 120 dB"
      << "120";
  // The sign is accepted when the number is read, giving 1200, but the field still shows "+1200"
  // afterwards: a value in range is not rewritten.
  QTest::newRow("f1 with a plus sign") << QStringList{"N", "N", "seF1=+1200", "N", "N"} << "seF1"
                                       << "  Granično f1: 1200 Hz"
                                       << "+1200";
}

void MainWindowTest::fieldsReadAsTyped() {
  QFETCH(QStringList, actions);
  QFETCH(QString, field);
  QFETCH(QString, reportLine);
  QFETCH(QString, textAfter);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play(actions);
  QCOMPARE(wizard.window.CurrentStep(), 5);
  // Splits the report so that a whole line has to match and a longer line containing the text does
  // not count. On failure the complete report is printed.
  QVERIFY2(wizard.Report().split(u'\n').contains(reportLine), qPrintable(wizard.Report()));
  QCOMPARE(Control<SpinEdit>(wizard.window, field)->text(), textAfter);
}

// The fields take 1 to 100000000. Each one is tried one above, exactly at the top and one below
// the range: 100000001 becomes 100000000, 100000000 stays, and 0 becomes 1.
void MainWindowTest::frequencyRanges_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("after");  // once Tab has moved on
  for (const char* field : {"seF1", "seF2", "seDF", "seFS"}) {
    QTest::addRow("%s above", field) << field << "100000001"
                                     << "100000000";
    QTest::addRow("%s at the top", field) << field << "100000000"
                                          << "100000000";
    QTest::addRow("%s below", field) << field << "0"
                                     << "1";
  }
}

void MainWindowTest::frequencyRanges() {
  QFETCH(QString, field);
  QFETCH(QString, typed);
  QFETCH(QString, after);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // A band kind is chosen because seF2 is disabled for the others and could not be typed into.
  wizard.Play({"N", "rbTip3", "N", field + u'=' + typed});
  auto* spin = Control<SpinEdit>(wizard.window, field);
  // While the field has the focus the text stays as typed. The correction comes on leaving it,
  // which is what the Tab below brings about.
  QCOMPARE(spin->text(), typed);
  QTest::keyClick(spin, Qt::Key_Tab);
  QVERIFY(!spin->hasFocus());
  QCOMPARE(spin->text(), after);
}

// The longest report the fields allow shows at once, from its top, and its
// end is a Ctrl+End away.
void MainWindowTest::longestReportShowsAtOnce() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // Kaiser with Df 1 Hz at Fs 100 MHz: N = Trunc(5.71 / 1e-8 + 1), made odd.
  wizard.Play({"N", "N", "seFS=100000000", "seDF=1", "N", "seSlabljenje=80", "N"});
  // The extreme values are accepted without a message: f1 1500 and df 1 are far within fs / 2 =
  // 50000000.
  QVERIFY(wizard.messages.isEmpty());
  QCOMPARE(wizard.window.CurrentStep(), 5);
  ReportView* box = wizard.Box();
  // 5.71 / 1e-8 + 1 = 571000001 is odd already and stays as it is. With the other 14 lines the
  // total is 571000015, which still fits an int.
  QCOMPARE(box->LineCount(), 14 + 571000001);
  QCOMPARE(box->LineText(11), QStringLiteral("  Broj koeficijenata: 571000001"));
  QCOMPARE(box->TopLine(), 0);
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
  // The last line's index is one less than the count: 14 + 571000001 - 1.
  QCOMPARE(box->Cursor().line, 14 + 571000000);
  QCOMPARE(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
  // The top line may lie less than one page above the last line's index, so the last line is
  // within the page shown.
  QVERIFY(box->TopLine() > 14 + 571000000 - box->PageRows());
  QVERIFY(!QApplication::overrideCursor());
}

// Copying a report of more lines than the clipboard takes says so and copies
// nothing; the button and Ctrl+C alike.
void MainWindowTest::copyTooLongIsRefused() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // A refused copy must leave this text alone; it is checked at the end, after both attempts.
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  // Hamming, N = Trunc(3.3 / 3e-7 + 1) = 11000001.
  wizard.Play({"N", "N", "seFS=10000000", "seDF=3", "N", "N", "C"});
  ReportView* box = wizard.Box();
  QCOMPARE(box->LineCount(), 14 + 11000001);
  // The button has been tried by the "C" above. From here the same report goes through the box:
  // focus, select all, Ctrl+C.
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
  const QString refusal = QStringLiteral(
      "Izvještaj je predug za međuspremnik (11000015 redova; kopira se najviše 10000015). U "
      "datoteku ga zapisuje „Izvoz…“ u prozoru „Odziv filtra“ !");
  // One refusal from the button and one from Ctrl+C, with the same wording. The count in it,
  // 11000015, is 14 + 11000001.
  QCOMPARE(wizard.messages, (QStringList{refusal, refusal}));
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

// A copy of more than a million lines makes its text on a worker, once, and
// every paste gets it whole.
void MainWindowTest::longCopyOnAWorker() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // Hamming, N = Trunc(3.3 * 30303030 / 100 + 1) = 1000001.
  wizard.Play({"N", "N", "seFS=30303030", "seDF=100", "N", "N", "C"});
  QCOMPARE(wizard.Box()->LineCount(), 14 + 1000001);
  // Ties the test to the box's own threshold. If kMaxLazyCopiedLines were raised past this report,
  // the test would fail here instead of quietly trying the way short copies take.
  QVERIFY(wizard.Box()->LineCount() > ReportView::kMaxLazyCopiedLines);
  korvena::DesignRequest request = DefaultRequest();
  request.Fs = 30303030;
  request.Df = 100;
  const QByteArray expected = EngineReport(request, QStringLiteral("\r\n"), true).toUtf8();
  const QMimeData* copied = QApplication::clipboard()->mimeData();
  // Asks for the content twice, once as raw bytes and once as text, as two separate pastes would;
  // both have to be complete.
  QCOMPARE(copied->data(QStringLiteral("text/plain")), expected);
  QCOMPARE(copied->text().toUtf8(), expected);
  // A wait cursor still set after the work would show here.
  QVERIFY(!QApplication::overrideCursor());
}

// "Prekini" during a long copy leaves the clipboard as it was.
void MainWindowTest::longCopyStops() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  QApplication::clipboard()->setText(QStringLiteral("kept"));
  // Hamming, N = Trunc(3.3 / 3.3e-7 + 1) = 10000001 at Fs 100 MHz and Df 33 Hz.
  wizard.Play({"N", "N", "seFS=100000000", "seDF=33", "N", "N"});
  // 14 + 10000001 = 10000015 lines is exactly the most that copyTooLongIsRefused names, so this
  // copy is accepted and runs long enough to be stopped.
  QCOMPARE(wizard.Box()->LineCount(), 14 + 10000001);
  // Has to exist before the copy starts, because Play does not return until the copy has ended; it
  // presses "Prekini" in the meantime.
  const StopWhenShown stop;
  wizard.Play({"C"});
  // Without this the test could not tell a stopped copy from one that failed to start, since both
  // leave "kept" on the clipboard.
  QVERIFY(stop.Clicked());
  // Stopping is the user's own choice, so no message follows it, unlike the refusal of a report
  // that is too long.
  QVERIFY(wizard.messages.isEmpty());
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
  QVERIFY(!QApplication::overrideCursor());
}

// An empty message means that the design is not refused. The counts tried are 1 and 571000001, the
// longest that longestReportShowsAtOnce reaches.
void MainWindowTest::designRefusal_data() {
  QTest::addColumn<int>("count");  // -1: no N
  QTest::addColumn<QString>("message");
  QTest::newRow("1") << 1 << QString();
  QTest::newRow("571000001") << 571000001 << QString();
  QTest::newRow("no N") << -1
                        << QStringLiteral(
                               "Broj koeficijenata se ne može izračunati; provjerite širinu "
                               "tranzicije i frekvenciju uzorkovanja !");
}

void MainWindowTest::designRefusal() {
  QFETCH(int, count);
  QFETCH(QString, message);
  // Stays empty for -1, which is how a plan without a coefficient count is passed on. In the other
  // rows the plans differ in the count alone.
  std::optional<korvena::DesignPlan> plan;
  if (count >= 0) plan = korvena::DesignPlan{korvena::WindowKind::Hamming, count, 0.2, 0.3};
  QCOMPARE(DesignRefusal(plan), message);
}

// Above the table's last bound the table's design is the rectangular window:
// step 5 shows it, and the status bar says the table has no window for it.
void MainWindowTest::aboveTheTable_data() {
  // 90 dB is the last value the table covers and 91 the first beyond it; 200 is the top of the
  // field's range.
  QTest::addColumn<int>("attenuationDb");
  QTest::addColumn<QString>("window");
  QTest::addColumn<bool>("said");
  QTest::newRow("90 dB") << 90 << "Kaizer" << false;
  QTest::newRow("91 dB") << 91 << "Pravougaona" << true;
  QTest::newRow("200 dB") << 200 << "Pravougaona" << true;
}

void MainWindowTest::aboveTheTable() {
  QFETCH(int, attenuationDb);
  QFETCH(QString, window);
  QFETCH(bool, said);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play({"N", "N", "N", QStringLiteral("seSlabljenje=%1").arg(attenuationDb), "N"});
  QCOMPARE(wizard.window.CurrentStep(), 5);
  korvena::DesignRequest request = DefaultRequest();
  request.Attenuation = attenuationDb;
  // The report has to equal the engine's as it stands: the remark about the table belongs to the
  // status bar and must not appear in the report.
  QCOMPARE(wizard.Report(), EngineReport(request));
  QVERIFY(wizard.Report().contains(QStringLiteral("Prozorska funckija: ") + window));
  const QStatusBar* status = Control<QStatusBar>(wizard.window, "sbMain");
  const QString line = QStringLiteral("Tablica prozora nema prozor za više od 90 dB.");
  // At 90 dB the status bar must be empty, so the remark is checked for being absent as well as
  // for being there.
  QCOMPARE(status->currentMessage(), said ? line : QString());
  // Measures the text in the status bar's own font; a line wider than the bar would be cut off.
  QVERIFY2(status->fontMetrics().horizontalAdvance(line) < status->width(), "the line fits");
  // Another step clears it.
  wizard.Play({"B"});
  QVERIFY(status->currentMessage().isEmpty());
}

// The kinds with a single edge say of f2 that it is not used; the band kinds name a lower and an
// upper edge.
void MainWindowTest::edgeTipsFollowTheKind_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("f1");
  QTest::addColumn<QString>("f2");
  QTest::newRow("low-pass") << "rbTip1"
                            << "Granica propusnog opsega"
                            << "Ne koristi se";
  QTest::newRow("high-pass") << "rbTip2"
                             << "Granica nepropusnog opsega"
                             << "Ne koristi se";
  QTest::newRow("band-pass") << "rbTip3"
                             << "Donja granica propusnog opsega"
                             << "Gornja granica propusnog opsega";
  QTest::newRow("band-stop") << "rbTip4"
                             << "Donja granica nepropusnog opsega"
                             << "Gornja granica nepropusnog opsega";
}

// Step 3's edges say which band they bound for the kind chosen in step 2,
// after the kind changes too: the pass band of a low-pass or band-pass, the
// stop band of a high-pass or band-stop.
void MainWindowTest::edgeTipsFollowTheKind() {
  QFETCH(QString, kind);
  QFETCH(QString, f1);
  QFETCH(QString, f2);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // Another kind first, then back to step 2 for this one.
  wizard.Play({"N", kind == u"rbTip4" ? "rbTip1" : "rbTip4", "N", "B", kind, "N"});
  QCOMPARE(wizard.window.CurrentStep(), 3);
  // Compares just the beginning, so a tip may go on with further text after naming the edge.
  QVERIFY(Control<SpinEdit>(wizard.window, "seF1")->toolTip().startsWith(f1));
  QVERIFY(Control<SpinEdit>(wizard.window, "seF2")->toolTip().startsWith(f2));
  // The tips of df and fs do not depend on the kind, so it is enough that they exist.
  QVERIFY(!Control<SpinEdit>(wizard.window, "seDF")->toolTip().isEmpty());
  QVERIFY(!Control<SpinEdit>(wizard.window, "seFS")->toolTip().isEmpty());
}

// Supplies main() with the QApplication that the widgets need. The .moc include after it is
// required because the class with Q_OBJECT is declared in a .cpp file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
