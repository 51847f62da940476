// The toolkit's own words in Croatian under an English system locale: runs
// with LC_ALL=C.UTF-8.
#include "toolkit_language.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <memory>

#include "controls.h"
#include "main.h"
#include "message_box.h"
#include "report_view.h"
#include "spin_edit.h"
#include "wizard_driver.h"

namespace {

// The captions of a menu's actions, without their shortcuts.
QStringList Captions(QMenu* menu) {
  QStringList captions;
  for (const QAction* action : menu->actions()) {
    // The text before the tab is kept with its mnemonic, so "&Kopiraj\tCtrl+C" gives "&Kopiraj"; a
    // caption without a tab passes whole.
    if (!action->isSeparator()) captions << action->text().section(u'\t', 0, 0);
  }
  return captions;
}

}  // namespace

class ToolkitLanguageTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this slot before the others and skips them if it fails.
  void initTestCase();
  void contextMenus();
  void standardButtons();
};

void ToolkitLanguageTest::initTestCase() {
  // Under a Croatian locale the words could come from the system's language, so the later checks
  // would not prove that the installed translation supplies them.
  QVERIFY2(QLocale::system().language() == QLocale::C ||
               QLocale::system().language() == QLocale::English,
           "run with an English system locale, LC_ALL=C.UTF-8");
  QVERIFY2(InstallToolkitTranslation(*QCoreApplication::instance()),
           "qtbase_hr.qm is missing: install qt6-translations-l10n");
}

void ToolkitLanguageTest::contextMenus() {
  TfrmMain window;
  // The test owns the menu; declared after the window, it is destroyed before it.
  const std::unique_ptr<QMenu> report(
      Control<ReportView>(window, "txtRjesenje")->createStandardContextMenu());
  // The whole list is compared, so an extra, missing or reordered entry fails too.
  QCOMPARE(Captions(report.get()),
           (QStringList{QStringLiteral("&Kopiraj"), QStringLiteral("Odaberi sve")}));
  const std::unique_ptr<QMenu> field(
      Control<SpinEdit>(window, "seF1")->createStandardContextMenu());
  const QStringList fieldCaptions = Captions(field.get());
  // Only membership is checked here, and a failure prints the captions found.
  QVERIFY2(fieldCaptions.contains(QStringLiteral("&Zalijepi")),
           qPrintable(fieldCaptions.join(u',')));
  QVERIFY(fieldCaptions.contains(QStringLiteral("Odaberi sve")));
}

void ToolkitLanguageTest::standardButtons() {
  TfrmMain window;
  const auto box =
      CreateMessageBox(QStringLiteral("Frekvenicja f1 mora biti veca od df !"), &window);
  // A failed comparison returns from the test, so front() is never reached on an empty list.
  QCOMPARE(box->buttons().size(), 1);
  QCOMPARE(box->buttons().front()->text(), QStringLiteral("U redu"));
}

QTEST_MAIN(ToolkitLanguageTest)
#include "toolkit_language_test.moc"
