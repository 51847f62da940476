// Parts of the response dialog on their own: where work of a size runs, and
// the taps' form controls. Runs with LC_ALL=C.UTF-8 on the offscreen platform.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QThread>

#include "core_dialog.h"
#include "export_file.h"
#include "long_task.h"
#include "word_controls.h"

// Drives RunSizedTask, WordControls and CoreDialog directly, without the response dialog around
// them. A _data method fills a table, and Qt Test runs the method of the same name without the
// suffix once per row, where QFETCH reads the columns by name and type. Controls are looked up by
// object name and worked with simulated keys and clicks or set by value, so an object renamed in a
// widget fails the lookup here. LastCoreDetails() is state that outlives a dialog, and the tests
// of offered defaults empty it first. The declaration below lets WordChoice travel in a QVariant,
// both as a table column and as a recorded signal argument.
Q_DECLARE_METATYPE(WordChoice)

class ResponsePartsTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test finds the tests through the meta-object, so they must stay private slots.
  void sizedTaskRunsWhereItsSizeSays_data();
  void sizedTaskRunsWhereItsSizeSays();
  void wordControlsSayWhatTheUserChose_data();
  void wordControlsSayWhatTheUserChose();
  void wordControlsShowQuietly();
  void coreDialogOffersTheFilesName_data();
  void coreDialogOffersTheFilesName();
  void coreDialogWaitsForANameTheFilesTake_data();
  void coreDialogWaitsForANameTheFilesTake();
  void coreDialogsOutputFollowsItsInput();
};

void ResponsePartsTest::sizedTaskRunsWhereItsSizeSays_data() {
  QTest::addColumn<int>("count");
  QTest::addColumn<bool>("here");  // on the window's thread
  QTest::addColumn<bool>("busy");  // under the busy cursor, when here
  // Busy beyond 10 items, on a worker beyond 20.
  QTest::newRow("small") << 10 << true << false;
  QTest::newRow("just busy") << 11 << true << true;
  // With the row of 21, this pins the limit as exclusive: 20 is not beyond 20, so the work stays
  // on the window's thread.
  QTest::newRow("busy at the worker's size") << 20 << true << true;
  // Busy is false here because the task leaves ranBusy at its initial value when it runs on a
  // worker.
  QTest::newRow("on a worker") << 21 << false << false;
}

void ResponsePartsTest::sizedTaskRunsWhereItsSizeSays() {
  QFETCH(int, count);
  QFETCH(bool, here);
  QFETCH(bool, busy);
  QWidget window;
  bool ranHere = false;
  bool ranBusy = false;
  // The task writes the two flags by reference, from another thread for 21 items, so they may be
  // read only after the call has returned with the work over.
  const bool ended = RunSizedTask(&window, count, TaskSizes{10, 20}, QStringLiteral("Rad"),
                                  [&](korvena::ProgressPart progress) {
                                    ranHere = QThread::currentThread() == qApp->thread();
                                    // The cursor is the window's thread's to read.
                                    if (ranHere) ranBusy = QApplication::overrideCursor();
                                    progress.Set(1);
                                  });
  QVERIFY(ended);
  QCOMPARE(ranHere, here);
  QCOMPARE(ranBusy, busy);
  // The busy cursor must be gone again after the 11 and 20 item rows, or it would stay over the
  // whole application.
  QVERIFY(!QApplication::overrideCursor());
}

void ResponsePartsTest::wordControlsSayWhatTheUserChose_data() {
  QTest::addColumn<WordChoice>("shown");
  QTest::addColumn<QString>("action");
  QTest::addColumn<WordChoice>("chosen");
  // The length and scaling are kept even while integers is false, so ticking and unticking lead
  // from one of these two values exactly to the other.
  const WordChoice doubles{false, 16, korvena::Scaling::Pow2};
  const WordChoice word16{true, 16, korvena::Scaling::Pow2};
  QTest::newRow("tick") << doubles << "tick" << word16;
  QTest::newRow("untick") << word16 << "tick" << doubles;
  // The word before the space picks the action, and what follows it, "12", is typed into the spin
  // box.
  QTest::newRow("bits") << word16 << "bits 12" << WordChoice{true, {12, korvena::Scaling::Pow2}};
  QTest::newRow("scaling") << word16 << "scaling" << WordChoice{true, {16, korvena::Scaling::None}};
}

// One user's change, one choice said, and the word's length and scaling
// usable with integers only.
void ResponsePartsTest::wordControlsSayWhatTheUserChose() {
  QFETCH(WordChoice, shown);
  QFETCH(QString, action);
  QFETCH(WordChoice, chosen);
  WordControls controls;
  controls.Show(shown);
  controls.show();
  auto* integers = controls.findChild<QCheckBox*>(QStringLiteral("chkCijeli"));
  auto* bits = controls.findChild<QSpinBox*>(QStringLiteral("sbRijec"));
  auto* scaling = controls.findChild<QComboBox*>(QStringLiteral("cbSkaliranje"));
  QVERIFY(integers && bits && scaling);
  // Spying starts after Show, so only the user's change is counted.
  QSignalSpy said(&controls, &WordControls::chosen);
  if (action == u"tick") {
    // Six pixels from the left edge at mid-height lands on the check box's indicator; the middle
    // of a widget wider than its text could miss the clickable part.
    QTest::mouseClick(integers, Qt::LeftButton, {}, QPoint(6, integers->height() / 2));
  } else if (action == u"scaling") {
    // Up takes the entry before the current one, so the row expects None to stand just above Pow2
    // in the list.
    QTest::keyClick(scaling, Qt::Key_Up);
  } else {
    // Selecting everything first makes the digits replace the old length instead of adding to it.
    QTest::keyClick(bits, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(bits, action.section(u' ', 1));
    QTest::keyClick(bits, Qt::Key_Return);
  }
  // Typing "12" passes through "1", yet a single choice must be said for the whole edit.
  QCOMPARE(said.size(), 1);
  QCOMPARE(said.front().front().value<WordChoice>(), chosen);
  QCOMPARE(controls.Choice(), chosen);
  QCOMPARE(bits->isEnabled(), chosen.integers);
  QCOMPARE(scaling->isEnabled(), chosen.integers);
}

// Showing a form, as the dialog does when a measure is stopped, says nothing.
void ResponsePartsTest::wordControlsShowQuietly() {
  WordControls controls;
  QSignalSpy said(&controls, &WordControls::chosen);
  const WordChoice word{true, 9, korvena::Scaling::None};
  controls.Show(word);
  QCOMPARE(controls.Choice(), word);
  controls.Show(WordChoice{});
  QCOMPARE(controls.Choice(), WordChoice{});
  QCOMPARE(said.size(), 0);
}

void ResponsePartsTest::coreDialogOffersTheFilesName_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<bool>("bench");
  QTest::addColumn<QString>("offered");
  QTest::newRow("core") << "/tmp/hum.v" << false << "hum";
  // The same path is used in the next row: "_tb" is dropped only when the dialog is told that the
  // file is a bench.
  QTest::newRow("its bench") << "/tmp/hum_tb.vhd" << true << "hum";
  QTest::newRow("a core named so") << "/tmp/hum_tb.vhd" << false << "hum_tb";
  // "2nd order" starts with a digit and contains a space, so the fallback name is offered.
  QTest::newRow("not a name") << "/tmp/2nd order.v" << false << "korvena_fir";
  QTest::newRow("a name the files use") << "/tmp/clk.v" << false << "korvena_fir";
}

// The name offered is the file's, which Verilator wants the module's to be.
void ResponsePartsTest::coreDialogOffersTheFilesName() {
  QFETCH(QString, path);
  QFETCH(bool, bench);
  QFETCH(QString, offered);
  // Emptied before the dialog is built, so that nothing an earlier test left there can bear on
  // what is offered.
  LastCoreDetails() = {};
  CoreDialog dialog({12, korvena::Scaling::None}, path, bench);
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("txtNaziv"));
  QVERIFY(name);
  QCOMPARE(name->text(), offered);
  QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblRijec"))->text(),
           QStringLiteral("Koeficijenti: cijeli brojevi od 12 bita, bez skaliranja (iz kontrola "
                          "ispod grafika)."));
}

void ResponsePartsTest::coreDialogWaitsForANameTheFilesTake_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("problem");
  QTest::newRow("a name") << "hum_50Hz"
                          << "";
  QTest::newRow("empty") << ""
                         << "Naziv počinje slovom, a dalje ima slova, cifre i pojedinačne "
                            "podvlake (_), ne na kraju.";
  QTest::newRow("two underscores") << "hum__50"
                                   << "Naziv počinje slovom, a dalje ima slova, cifre i "
                                      "pojedinačne podvlake (_), ne na kraju.";
  // VHDL ignores case, so the capital does not save the name; the message quotes it as typed.
  QTest::newRow("VHDL") << "Process"
                        << "„Process“ je rezervisana riječ VHDL-a.";
  QTest::newRow("Verilog") << "wire"
                           << "„wire“ je ključna riječ Veriloga ili SystemVeriloga.";
  QTest::newRow("C") << "goto"
                     << "„goto“ je ključna riječ C-a ili C++-a.";
  QTest::newRow("the files'") << "rst"
                              << "„rst“ je naziv koji generisani fajlovi već koriste.";
}

// A name the files cannot take is said so, and "U redu" waits.
void ResponsePartsTest::coreDialogWaitsForANameTheFilesTake() {
  QFETCH(QString, typed);
  QFETCH(QString, problem);
  CoreDialog dialog({16, korvena::Scaling::Pow2}, QStringLiteral("/tmp/fir.v"), false);
  // A child's isVisible() is false until its window is shown, so the check of the message needs
  // this.
  dialog.show();
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("txtNaziv"));
  auto* why = dialog.findChild<QLabel*>(QStringLiteral("lblNaziv"));
  auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("btnJezgro"));
  QVERIFY(name && why && buttons);
  name->selectAll();
  QTest::keyClicks(name, typed);
  // Typing an empty string sends no keys, so Backspace deletes the selected name instead.
  if (typed.isEmpty()) QTest::keyClick(name, Qt::Key_Backspace);
  QCOMPARE(name->text(), typed);
  QCOMPARE(why->isVisible(), !problem.isEmpty());
  QCOMPARE(why->text(), problem);
  QCOMPARE(buttons->button(QDialogButtonBox::Ok)->isEnabled(), problem.isEmpty());
  if (problem.isEmpty()) QCOMPARE(QString::fromStdString(dialog.Details().name), typed);
}

// W is X until the user sets it, and stays then.
void ResponsePartsTest::coreDialogsOutputFollowsItsInput() {
  LastCoreDetails() = {};
  CoreDialog dialog({16, korvena::Scaling::Pow2}, QStringLiteral("/tmp/fir.v"), false);
  auto* input = dialog.findChild<QSpinBox*>(QStringLiteral("sbUlaz"));
  auto* output = dialog.findChild<QSpinBox*>(QStringLiteral("sbIzlaz"));
  QVERIFY(input && output);
  QCOMPARE(input->value(), 16);
  QCOMPARE(output->value(), 16);
  QCOMPARE(input->maximum(), 32);
  QCOMPARE(output->maximum(), 64);
  input->setValue(12);
  QCOMPARE(output->value(), 12);
  // An output width that merely follows the input is left unset in the details, not given as 12.
  QVERIFY(!dialog.Details().outputBits);
  // Setting 20 ends the following: the input's later change to 10 must leave the output alone, and
  // the details then carry 20 explicitly.
  output->setValue(20);
  input->setValue(10);
  QCOMPARE(output->value(), 20);
  const korvena::ExportDetails details = dialog.Details();
  QCOMPARE(details.inputBits, 10);
  QCOMPARE(details.outputBits, std::optional<std::int32_t>(20));
  QCOMPARE(details.name, std::string("fir"));
}

// Supplies main with a QApplication, which the widgets need; the moc output is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ResponsePartsTest)
#include "response_parts_test.moc"
