// The integer spin field. Runs with LC_ALL=C.UTF-8: the decimal separator
// is ".".
#include "spin_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace {

// Two fields in a window: the attenuation-like "narrow" one (1 to 90, at most
// two characters) and a frequency-like "wide" one (1 to 100000000).
class Fields {
 public:
  // The host member is declared before the two pointers, so it is already constructed when its
  // address is passed here. Both fields are its children and are deleted with it, so nothing here
  // frees them.
  Fields() : narrow(new SpinEdit(1, 90, 50, &host)), wide(new SpinEdit(1, 100000000, 1500, &host)) {
    narrow->setMaxLength(2);
    auto* layout = new QVBoxLayout(&host);
    layout->addWidget(narrow);
    layout->addWidget(wide);
    host.show();
    host.activateWindow();
  }
  // Activation is asynchronous, so each test that uses a window waits on this first; until the
  // window is active, its fields cannot hold the keyboard focus.
  bool Ready() { return QTest::qWaitForWindowActive(&host); }

  static void Focus(SpinEdit* field) {
    // A real click moves the focus as a user would, so the other field sees a genuine focus loss.
    // The focus loss tests depend on that.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, field->height() / 2));
  }
  // Focuses the field, selects its text and clears it.
  static void Clear(SpinEdit* field) {
    Focus(field);
    // Both fields start with a number in them, so typed keys would otherwise mix with 50 or 1500.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
  }

  QWidget host;
  SpinEdit* narrow;
  SpinEdit* wide;
};

}  // namespace

// Qt Test runs the private slots: initTestCase first, then each test once per row of the _data
// slot that shares its name. The window tests build their own Fields for every row, so no text or
// focus carries over.
class SpinEditTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void typing_data();
  void typing();
  void value_data();
  void value();
  void focusLoss_data();
  void focusLoss();
  void switchingWindowsKeepsText();
  void stepping_data();
  void stepping();
  void arrowClickFocusesField();
  void arrowRepeats();
  void paste_data();
  void paste();
};

void SpinEditTest::initTestCase() {
  // The "1.5" and "1,5" typing rows hold only with this separator, so a wrong locale stops the run
  // here instead of failing them confusingly.
  QVERIFY2(QLocale::system().decimalPoint() == u".", "run with LC_ALL=C.UTF-8");
}

void SpinEditTest::typing_data() {
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("refused");
  QTest::newRow("digits") << "123"
                          << "123" << 0;
  QTest::newRow("signs") << "+-7"
                         << "+-7" << 0;
  QTest::newRow("decimal separator") << "1.5"
                                     << "1.5" << 0;
  // The a and the B are each dropped with one signal, while the digits around them still go in:
  // "12" and 2 refusals.
  QTest::newRow("letters") << "1a2B"
                           << "12" << 2;
  QTest::newRow("other separator") << "1,5"
                                   << "15" << 1;
  // The blank, $, e and * make the 4 refusals; e gets no exception as an exponent.
  QTest::newRow("blank and symbols") << "1 $e*2"
                                     << "12" << 4;
  QTest::newRow("Enter") << "1\r2"
                         << "12" << 1;
  // Backspace edits and is not counted as refused: "12" becomes "1", then "13".
  QTest::newRow("Backspace") << "12\b3"
                             << "13" << 0;
  // Digits of other scripts are not read as numbers: refused like letters.
  QTest::newRow("Arabic-Indic digit") << QString::fromUtf8("1\u06632") << "12" << 1;
  QTest::newRow("full-width digit") << QString::fromUtf8("\uff157") << "7" << 1;
}

void SpinEditTest::typing() {
  QFETCH(QString, keys);
  QFETCH(QString, text);
  QFETCH(int, refused);
  Fields fields;
  QVERIFY(fields.Ready());
  Fields::Clear(fields.wide);
  // The spy is created after Clear, so the keys used for clearing cannot enter the count.
  QSignalSpy refusals(fields.wide, &SpinEdit::keyRefused);
  // keyClicks sends Latin-1 only; other characters go as the text of an
  // unnamed key, as an input method would send them.
  for (const QChar key : keys) {
    if (key.unicode() < 0x80) {
      QTest::keyClick(fields.wide, key.toLatin1());
    } else {
      QTest::sendKeyEvent(QTest::Click, fields.wide, Qt::Key_unknown, QString(key), {});
    }
  }
  QCOMPARE(fields.wide->text(), text);
  QCOMPARE(refusals.count(), refused);
}

void SpinEditTest::value_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");
  QTest::newRow("in range") << "45" << 45;
  // Value() does not clamp: 95 is returned as it stands although the field's maximum is 90.
  QTest::newRow("above range, as typed") << "95" << 95;
  QTest::newRow("below range, as typed") << "-3" << -3;
  QTest::newRow("plus sign") << "+7" << 7;
  QTest::newRow("leading zeros") << "007" << 7;
  // Text that cannot be read as an integer gives 1, the minimum of the field under test, not its
  // initial 50.
  QTest::newRow("empty") << "" << 1;
  QTest::newRow("letters") << "abc" << 1;
  QTest::newRow("decimal") << "12.5" << 1;
  QTest::newRow("two signs") << "+-7" << 1;
  QTest::newRow("sign only") << "-" << 1;
  QTest::newRow("largest 32-bit") << "2147483647" << std::numeric_limits<int>::max();
  // One past the largest int counts as unreadable and gives 1; it must not wrap round to a
  // negative number.
  QTest::newRow("past 32 bits") << "2147483648" << 1;
  QTest::newRow("smallest 32-bit") << "-2147483648" << std::numeric_limits<int>::min();
  QTest::newRow("below 32 bits") << "-2147483649" << 1;
}

void SpinEditTest::value() {
  QFETCH(QString, text);
  QFETCH(int, value);
  SpinEdit field(1, 90, 50);
  // setText bypasses the key filter, which is how "abc" gets into the field.
  field.setText(text);
  QCOMPARE(field.Value(), value);
}

void SpinEditTest::focusLoss_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("after");
  QTest::newRow("above range") << "95"
                               << "90";
  QTest::newRow("below range") << "0"
                               << "1";
  QTest::newRow("negative") << "-40"
                            << "1";
  QTest::newRow("in range") << "45"
                            << "45";
  // Text whose number is in range is not rewritten, so the plus sign survives.
  QTest::newRow("plus sign kept") << "+45"
                                  << "+45";
  QTest::newRow("not a number") << "abc"
                                << "abc";
  QTest::newRow("empty") << ""
                         << "";
  // This text is unreadable as an int and stays, whereas 2147483647 in the next row is readable
  // and is clamped to 90.
  QTest::newRow("past 32 bits") << "2147483648"
                                << "2147483648";
  QTest::newRow("largest 32-bit") << "2147483647"
                                  << "90";
}

void SpinEditTest::focusLoss() {
  QFETCH(QString, text);
  QFETCH(QString, after);
  Fields fields;
  QVERIFY(fields.Ready());
  Fields::Focus(fields.narrow);
  fields.narrow->setMaxLength(32767);  // room for the long texts
  fields.narrow->setText(text);
  QCOMPARE(fields.narrow->text(), text);  // as typed while the field has the focus
  Fields::Focus(fields.wide);
  QVERIFY(fields.wide->hasFocus());
  QCOMPARE(fields.narrow->text(), after);
}

// Leaving for another window must not clamp the text; only moving to another field does. So 95
// survives the round trip and turns into 90 at the last click.
void SpinEditTest::switchingWindowsKeepsText() {
  Fields fields;
  QVERIFY(fields.Ready());
  Fields::Clear(fields.narrow);
  QTest::keyClicks(fields.narrow, "95");
  QWidget other;
  other.show();
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  QCOMPARE(fields.narrow->text(), QStringLiteral("95"));
  fields.host.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&fields.host));
  QVERIFY(fields.narrow->hasFocus());
  Fields::Focus(fields.wide);
  QCOMPARE(fields.narrow->text(), QStringLiteral("90"));
}

void SpinEditTest::stepping_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("up");
  QTest::addColumn<QString>("after");
  QTest::newRow("up") << "50" << true << "51";
  QTest::newRow("down") << "50" << false << "49";
  QTest::newRow("up at the maximum") << "90" << true << "90";
  QTest::newRow("down at the minimum") << "1" << false << "1";
  QTest::newRow("up from above the range") << "95" << true << "90";
  // The step comes before the clamp: 95 goes to 94, then to 90. Clamping first would give 89.
  QTest::newRow("down from above the range") << "95" << false << "90";
  QTest::newRow("down from below the range") << "0" << false << "1";
  // Unreadable text counts as 1, so one step up gives 2.
  QTest::newRow("up from text") << "abc" << true << "2";
  // Adding 1 to this value does not fit in an int, yet the result must still be the maximum.
  QTest::newRow("up from the largest 32-bit") << "2147483647" << true << "90";
  QTest::newRow("down from the smallest 32-bit") << "-2147483648" << false << "1";
}

void SpinEditTest::stepping() {
  QFETCH(QString, text);
  QFETCH(bool, up);
  QFETCH(QString, after);
  Fields fields;
  QVERIFY(fields.Ready());
  // With the limit of two characters, "2147483647" would be cut to "21" and the row would test
  // another number.
  fields.narrow->setMaxLength(32767);

  // With the key, then with the arrow button.
  fields.narrow->setText(text);
  Fields::Focus(fields.narrow);
  QTest::keyClick(fields.narrow, up ? Qt::Key_Up : Qt::Key_Down);
  QCOMPARE(fields.narrow->text(), after);

  fields.narrow->setText(text);
  // The arrow must step from the text as it stands. If pressing it clamped 95 first, stepping down
  // would give 89 instead of 90.
  QTest::mouseClick(up ? fields.narrow->UpButton() : fields.narrow->DownButton(), Qt::LeftButton);
  QCOMPARE(fields.narrow->text(), after);
}

void SpinEditTest::arrowClickFocusesField() {
  Fields fields;
  QVERIFY(fields.Ready());
  Fields::Clear(fields.narrow);
  QTest::keyClicks(fields.narrow, "95");
  // One click has three effects: wide takes the focus, steps from 1500 to 1501, and makes narrow
  // clamp its pending 95.
  QTest::mouseClick(fields.wide->UpButton(), Qt::LeftButton);
  QVERIFY(fields.wide->hasFocus());
  QCOMPARE(fields.wide->text(), QStringLiteral("1501"));
  QCOMPARE(fields.narrow->text(), QStringLiteral("90"));  // it lost the focus
}

// The arrows step at once when pressed and leave the repeating to the
// toolkit's auto-repeat: 400 ms before the first repeat, then every 100 ms.
// Its timing is the toolkit's to keep; the settings are ours.
void SpinEditTest::arrowRepeats() {
  Fields fields;
  QVERIFY(fields.Ready());
  for (QToolButton* arrow : {fields.wide->UpButton(), fields.wide->DownButton()}) {
    QVERIFY(arrow->autoRepeat());
    QCOMPARE(arrow->autoRepeatDelay(), 400);
    QCOMPARE(arrow->autoRepeatInterval(), 100);
  }
  QToolButton* up = fields.wide->UpButton();
  // Press and release are sent separately so that the value can be checked while the button is
  // still down.
  QTest::mousePress(up, Qt::LeftButton);
  QCOMPARE(fields.wide->Value(), 1501);  // at once
  QTest::mouseRelease(up, Qt::LeftButton);
  // The release must not add a second step, which would give 1502.
  QCOMPARE(fields.wide->Value(), 1501);
}

void SpinEditTest::paste_data() {
  QTest::addColumn<bool>("narrow");
  QTest::addColumn<QString>("clipboard");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");
  QTest::newRow("number") << false << "12345"
                          << "12345" << 12345;
  // Pasting is not filtered as typing is: the letters go in, and the value falls back to 1.
  QTest::newRow("letters") << false << "abc"
                           << "abc" << 1;
  QTest::newRow("cut to two characters") << true << "12345"
                                         << "12" << 12;
  // The cut leaves "-4", which is below the range but is not clamped while the field keeps the
  // focus.
  QTest::newRow("negative, cut") << true << "-40"
                                 << "-4" << -4;
}

void SpinEditTest::paste() {
  QFETCH(bool, narrow);
  QFETCH(QString, clipboard);
  QFETCH(QString, text);
  QFETCH(int, value);
  Fields fields;
  QVERIFY(fields.Ready());
  SpinEdit* field = narrow ? fields.narrow : fields.wide;
  QApplication::clipboard()->setText(clipboard);
  Fields::Focus(field);
  QSignalSpy refusals(field, &SpinEdit::keyRefused);
  // Selecting everything makes the paste replace the old text; otherwise narrow, already full with
  // "50", would have no room.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(field->text(), text);
  QCOMPARE(field->Value(), value);
  // Neither the shortcuts nor pasted letters or cut characters count as refused keys.
  QCOMPARE(refusals.count(), 0);
}

QTEST_MAIN(SpinEditTest)
#include "spin_edit_test.moc"
