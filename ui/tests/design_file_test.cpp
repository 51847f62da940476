// Opening and saving design files (.korvena) in the real window: through
// Ctrl+O and the toolkit's file dialog, the program's file argument and a
// dropped file; Ctrl+S and "Spremi dizajn…" write files that read back.
// Runs with LC_ALL=hr_HR.UTF-8, so the system's decimal separator is ",".
#include "korvena/design_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "korvena/file_input.h"
#include "long_task.h"
#include "main.h"
#include "response_dialog.h"
#include "wizard_driver.h"

namespace {

// What korvena-report prints for arguments, and whether it ended well.
QString RunReportTool(const QStringList& arguments, bool* ok = nullptr) {
  QProcess tool;
  tool.start(QStringLiteral(KORVENA_REPORT), arguments);
  // -1 waits without a limit; the default gives up after 30 seconds and the output would be read
  // before it is complete.
  const bool ended = tool.waitForFinished(-1);
  // The exit code means something only after a normal exit, so a crash is ruled out first. Callers
  // that pass no pointer notice a failure by the text they get or by the file that is not there.
  if (ok != nullptr)
    *ok = ended && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  return QString::fromUtf8(tool.readAllStandardOutput());
}

// The report korvena-report prints for the design file at path, with ","
// as the window shows it, lines joined by '\n'.
QString ReportOfFile(const QString& path) {
  QString report = RunReportTool({QStringLiteral("--design"), path,
                                  QStringLiteral("--decimal-separator"), QStringLiteral(",")});
  // Takes off one newline only: the text is compared whole with the wizard's report, so a further
  // empty line at the end would still show as a difference.
  if (report.endsWith(u'\n')) report.chop(1);
  return report;
}

// A file that cannot be opened reads as empty, which the callers' next check of the content then
// fails on.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How the design file is opened.
enum class Way { Dialog, Argument, Drop };

// Opens path in the wizard's window the way given: Ctrl+O with the file
// typed in the toolkit's file dialog, the program's arguments, or a drop of
// its URL on the window.
void Open(Wizard& wizard, Way way, const QString& path) {
  switch (way) {
    case Way::Dialog: {
      // Set up before the key press, because the dialog opens and closes within it: the check
      // right after expects it to have run already.
      const OnceModal<QFileDialog> choose([&](QFileDialog& chooser) {
        chooser.selectFile(path);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(&chooser, "accept");
      });
      QTest::keyClick(&wizard.window, Qt::Key_O, Qt::ControlModifier);
      // QVERIFY leaves only the function it stands in. A failure here marks the test as failed,
      // but the caller goes on after Open.
      QVERIFY(choose.Ran());
      break;
    }
    // The list starts with the program's name, as the arguments of a process do, so the file is
    // its second entry.
    case Way::Argument: wizard.window.OpenArguments({QStringLiteral("korvena"), path}); break;
    case Way::Drop: {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(path)});
      const QPoint at(200, 100);
      // Qt gives a drop only to a widget that accepted the drag before it. Events sent by hand
      // skip that rule, so the test sends the enter event first and checks the answer itself.
      QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&wizard.window, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      // sendEvent returns after the window has handled the event, so the event and its data can
      // live on the stack.
      QApplication::sendEvent(&wizard.window, &drop);
      break;
    }
  }
}

// The fields of steps 2 to 4 as the user sees them.
QStringList Fields(const TfrmMain& window) {
  // Collects the name of the checked radio button, then the fields' texts rather than their
  // values, so that an edit left as typed would show. Fields that the kind does not use are listed
  // too: a low-pass with F1 1200 gives rbTip1, 1200, 2500, 400, 8000, 45.
  QStringList fields;
  for (const char* radio : {"rbTip1", "rbTip2", "rbTip3", "rbTip4"}) {
    if (Control<QRadioButton>(window, radio)->isChecked()) fields << QString::fromLatin1(radio);
  }
  for (const char* field : {"seF1", "seF2", "seDF", "seFS", "seSlabljenje"}) {
    fields << Control<SpinEdit>(window, field)->text();
  }
  return fields;
}

}  // namespace

// Makes the type usable as a column of test data. The macro has to stand outside any namespace,
// hence after the closing brace above.
Q_DECLARE_METATYPE(std::optional<korvena::DesignRequest>)

class DesignFileTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs the private slots as tests in this order, and calls a slot ending in _data first
  // to fill the rows of the test it is named after.
  void opensDesign_data();
  void opensDesign();
  void refusedFileLeavesTheWizard_data();
  void refusedFileLeavesTheWizard();
  void readOffTheWindowsThread_data();
  void readOffTheWindowsThread();
  void savesTheMetDesignWithCtrlS();
  void roundTrip_data();
  void roundTrip();
  void savesFromTheResponseDialog();
  void metDesignGoesWithItsRequest_data();
  void metDesignGoesWithItsRequest();

 private:
  // Shared by all tests and rows of the run and removed with the object. Rows write the same names
  // again, so a file left by an earlier row can still be there.
  QTemporaryDir folder_;
};

void DesignFileTest::opensDesign_data() {
  QTest::addColumn<QStringList>("request");  // korvena-report's options of the design
  QTest::addColumn<QStringList>("fields");   // the fields after opening
  QTest::addColumn<int>("way");

  const QStringList table{"--kind", "lp",   "--fs", "8000",  "--f1",
                          "1200",   "--df", "400",  "--att", "45"};
  const QStringList kaiser{"--kind", "bp",   "--fs", "8000",  "--f1", "1000",     "--f2",
                           "2000",   "--df", "300",  "--att", "60",   "--window", "kaiser"};
  const QStringList shortest{"--kind", "hp",  "--fs",  "9000", "--f1",  "2000",
                             "--df",   "600", "--att", "53",   "--meet"};
  // The options of the low-pass and of the high-pass name no F2; 2500 is what the wizard starts
  // with, and opening the file has to leave it there.
  const QStringList tableFields{"rbTip1", "1200", "2500", "400", "8000", "45"};
  const QStringList kaiserFields{"rbTip3", "1000", "2000", "300", "8000", "60"};
  const QStringList shortestFields{"rbTip2", "2000", "2500", "600", "9000", "53"};
  // Each of the three designs is opened in each of the three ways, nine rows in all.
  for (const auto& [way, name] :
       {std::pair{Way::Dialog, "Ctrl+O"}, std::pair{Way::Argument, "argument"},
        std::pair{Way::Drop, "drop"}}) {
    QTest::addRow("table, %s", name) << table << tableFields << int(way);
    QTest::addRow("adjustable Kaiser, %s", name) << kaiser << kaiserFields << int(way);
    QTest::addRow("shortest, %s", name) << shortest << shortestFields << int(way);
  }
}

void DesignFileTest::opensDesign() {
  QFETCH(QStringList, request);
  QFETCH(QStringList, fields);
  QFETCH(int, way);
  const QString path = folder_.filePath(QStringLiteral("opened.korvena"));
  bool written = false;
  RunReportTool(request + QStringList{"--format", "korvena", "--output", path}, &written);
  QVERIFY(written);
  // The expected text comes from the command-line tool reading the same file, so the window is
  // held against a second reader and not against itself.
  const QString expected = ReportOfFile(path);
  // Guards against a tool that printed nothing: without a real report here, the comparisons below
  // would say little.
  QVERIFY(expected.contains(u"Rješenje"));

  Wizard wizard;
  QVERIFY(wizard.Ready());
  Open(wizard, static_cast<Way>(way), path);
  QCOMPARE(wizard.messages, QStringList());
  QCOMPARE(wizard.window.CurrentStep(), 5);
  QCOMPARE(wizard.FrontPanel(), QStringLiteral("boxKorak5"));
  QCOMPARE(wizard.Report(), expected);
  QCOMPARE(Fields(wizard.window), fields);
  // Back and Next with the fields unchanged show the file's design again.
  wizard.Play({"B", "N"});
  QCOMPARE(wizard.window.CurrentStep(), 5);
  QCOMPARE(wizard.Report(), expected);
}

void DesignFileTest::refusedFileLeavesTheWizard_data() {
  QTest::addColumn<QString>("name");     // in the temporary folder
  QTest::addColumn<QByteArray>("text");  // written there; empty: none is made
  QTest::addColumn<QString>("message");  // empty: ReadDesignFile's of text

  QString valid;
  {
    const QString path = folder_.filePath(QStringLiteral("valid.korvena"));
    RunReportTool({"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "50",
                   "--format", "korvena", "--output", path});
    valid = QString::fromUtf8(ReadAll(path));
  }
  // Makes sure the text to be replaced is there. If the file were laid out differently, replace()
  // would change nothing and the "newer version" row would hold a valid file.
  QVERIFY(valid.contains(u"\"version\": 1,"));
  QString newer = valid;
  newer.replace(QStringLiteral("\"version\": 1,"), QStringLiteral("\"version\": 2,"));
  QString changed = valid;
  // 55 is as well formed as 53, so the file still parses; it can be refused only by comparing the
  // count with the design the request leads to.
  changed.replace(QStringLiteral("\"count\": 53"), QStringLiteral("\"count\": 55"));
  QVERIFY(changed != valid);
  QTest::newRow("newer version") << "v2.korvena" << newer.toUtf8() << QString();
  QTest::newRow("count not the design's") << "n.korvena" << changed.toUtf8() << QString();
  QTest::newRow("not JSON") << "text.korvena" << QByteArray("h = [0.5 0.5]\n") << QString();
  QTest::newRow("missing file") << "none.korvena" << QByteArray()
                                << QStringLiteral("Nije pročitano: %1 (%2)")
                                       .arg(folder_.filePath(QStringLiteral("none.korvena")),
                                            QString::fromLocal8Bit(std::strerror(ENOENT)));
  // On Linux a folder can be opened for reading, and only the read fails, with EISDIR. The row
  // therefore takes another path through the reader than the missing file, which fails on opening.
  QTest::newRow("a folder") << "." << QByteArray()
                            << QStringLiteral("Nije pročitano: %1 (%2)")
                                   .arg(folder_.filePath(QStringLiteral(".")),
                                        QString::fromLocal8Bit(std::strerror(EISDIR)));
}

void DesignFileTest::refusedFileLeavesTheWizard() {
  QFETCH(QString, name);
  QFETCH(QByteArray, text);
  QFETCH(QString, message);
  const QString path = folder_.filePath(name);
  if (!text.isEmpty()) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  if (message.isEmpty()) {
    // The expected words are taken from the reader itself, so the test checks that the window
    // passes them on unchanged. It also proves that the text really is one the reader refuses.
    const korvena::DesignFileRead read = korvena::ReadDesignFile(text.toStdString());
    QVERIFY(!read.file);
    message = QString::fromStdString(read.error);
  }

  for (const Way way : {Way::Dialog, Way::Argument}) {
    // A new window for each way, so the one message expected below cannot be left over from the
    // way before.
    Wizard wizard;
    QVERIFY(wizard.Ready());
    // Step 5 of a band-pass whose fields differ from every file's.
    wizard.Play({"N", "rbTip3", "N", "seF1=1100", "seF2=2100", "N", "seSlabljenje=41", "N"});
    QCOMPARE(wizard.window.CurrentStep(), 5);
    // Report and fields are noted before the file is opened; a refused file has to leave both
    // exactly so, with the wizard still in step 5.
    const QString report = wizard.Report();
    const QStringList fields = Fields(wizard.window);
    // The file dialog chooses existing files only.
    if (way == Way::Dialog && text.isEmpty()) continue;
    Open(wizard, way, path);
    QCOMPARE(wizard.messages, QStringList{message});
    QCOMPARE(wizard.window.CurrentStep(), 5);
    QCOMPARE(wizard.FrontPanel(), QStringLiteral("boxKorak5"));
    QCOMPARE(wizard.Report(), report);
    QCOMPARE(Fields(wizard.window), fields);
  }
}

void DesignFileTest::readOffTheWindowsThread_data() {
  // Makes what to open; returns its path.
  QTest::addColumn<std::function<QString(const QString& folder)>>("make");
  QTest::addColumn<bool>("stop");        // "Prekini" once the progress shows
  QTest::addColumn<QString>("message");  // the one shown; empty: none
  QTest::addColumn<int>("step");         // the wizard's step afterwards

  // The ordinary case beside the two awkward ones: the file is read on the worker as well, no
  // message comes and the wizard goes to step 5.
  QTest::newRow("design file") << std::function([](const QString& folder) {
    const QString path = folder + QStringLiteral("/short.korvena");
    RunReportTool({"--kind", "lp", "--fs", "8000", "--f1", "1500", "--df", "500", "--att", "50",
                   "--format", "korvena", "--output", path});
    return path;
  }) << false << QString() << 5;
  // Endless: refused at the cap instead of filling memory.
  QTest::newRow("/dev/zero") << std::function([](const QString&) {
    return QStringLiteral("/dev/zero");
  }) << false
                             << QStringLiteral("Nije pročitano: /dev/zero (veće od %1 MiB)")
                                    .arg(korvena::kMaxReadBytes >> 20)
                             << 1;
  // Never written to: only "Prekini" ends the wait, and the wizard stays.
  QTest::newRow("FIFO without a writer") << std::function([](const QString& folder) {
    const QString path = folder + QStringLiteral("/silent.korvena");
    ::mkfifo(QFile::encodeName(path).constData(), 0600);
    return path;
  }) << true << QString() << 1;
}

// Whatever the path leads to, the window's thread never reads it: the read
// runs on a worker, capped, and "Prekini" ends it even while nothing comes.
void DesignFileTest::readOffTheWindowsThread() {
  QFETCH(std::function<QString(const QString&)>, make);
  QFETCH(bool, stop);
  QFETCH(QString, message);
  QFETCH(int, step);
  QTemporaryDir scratch;
  QVERIFY(scratch.isValid());
  const QString path = make(scratch.path());

  QList<QThread*> readers;
  // The watcher notes the thread it is called on, which tells afterwards how often file work began
  // and where.
  fileWorkWatcher = [&readers] { readers << QThread::currentThread(); };
  Wizard wizard;
  QVERIFY(wizard.Ready());
  {
    // Made before Open, which comes back only when the read is over, so the click on "Prekini" has
    // to happen while Open waits. Rows that are not stopped get no stopper at all.
    std::optional<StopWhenShown> stopper;
    if (stop) stopper.emplace();
    Open(wizard, Way::Argument, path);
    if (stopper) QVERIFY(stopper->Clicked());
  }
  // Taken off as soon as the read is over: the watcher refers to readers, which is local to this
  // function, while the watcher itself is global.
  fileWorkWatcher = nullptr;
  // Exactly one piece of file work, and not on the window's thread; a second entry would mean that
  // the file was read twice.
  QCOMPARE(readers.size(), 1);
  QVERIFY(readers.front() != QThread::currentThread());
  QCOMPARE(wizard.messages, message.isEmpty() ? QStringList() : QStringList{message});
  QCOMPARE(wizard.window.CurrentStep(), step);
  // A wait cursor set for the read has to be gone again, whether the read ended, was refused or
  // was stopped.
  QVERIFY(!QApplication::overrideCursor());
  if (stop) {
    // The stopped read holds the FIFO open no longer: a writer finds no reader.
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    // Opening a FIFO for writing without blocking fails with ENXIO while nobody has it open for
    // reading. A worker still waiting on it would let the open succeed, and the value compared
    // would be 0.
    QCOMPARE(writer < 0 ? errno : 0, ENXIO);
    if (writer >= 0) ::close(writer);
  }
}

void DesignFileTest::savesTheMetDesignWithCtrlS() {
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // The default request at 53 dB: Hamming's 53 taps fall short of it.
  wizard.Play({"N", "N", "N", "seSlabljenje=53", "N"});
  const QString table = wizard.Report();
  // Prepared before btnOdziv is clicked, since the response dialog runs within that click.
  // "Postigni" is pressed first and the dialog closed after it, so step 5 shows the met design
  // when the click returns.
  const OnceModal<ResponseDialog> respond([](ResponseDialog& dialog) {
    QTest::mouseClick(Control<QPushButton>(dialog, "btnPostigni"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(dialog, "btnZatvori"), Qt::LeftButton);
  });
  wizard.Click(Control<FlatButton>(wizard.window, "btnOdziv"));
  QVERIFY(respond.Ran());
  const QString met = wizard.Report();
  // Proves that "Postigni" changed the design. Were the two reports equal, the rest could pass
  // with the table's design saved by mistake.
  QVERIFY(met != table);

  const QString path = folder_.filePath(QStringLiteral("met.korvena"));
  const OnceModal<QFileDialog> choose([&](QFileDialog& chooser) {
    QCOMPARE(chooser.nameFilters(), QStringList{QStringLiteral("Korvena dizajn (*.korvena)")});
    chooser.selectFile(path);
    QMetaObject::invokeMethod(&chooser, "accept");
  });
  // A window's shortcuts work only while it is active, and the dialog just closed had taken that
  // from it.
  wizard.window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&wizard.window));
  QTest::keyClick(&wizard.window, Qt::Key_S, Qt::ControlModifier);
  QVERIFY(choose.Ran());
  QCOMPARE(wizard.messages, QStringList());
  QCOMPARE(Control<QStatusBar>(wizard.window, "sbMain")->currentMessage(),
           QStringLiteral("Zapisano: %1").arg(path));

  const QByteArray text = ReadAll(path);
  // Looks at the raw text as well, so the option is known to be written out and not merely filled
  // in by the reader.
  QVERIFY(text.contains("\"shortest\": true"));
  const korvena::DesignFileRead read = korvena::ReadDesignFile(text.toStdString());
  QVERIFY2(read.file, read.error.c_str());
  QVERIFY(read.file->options.shortest);
  QCOMPARE(ReportOfFile(path), met);

  // Opened again in a new window, the file shows the met design.
  Wizard again;
  QVERIFY(again.Ready());
  again.window.OpenArguments({QStringLiteral("korvena"), path});
  QCOMPARE(again.Report(), met);

  // Ctrl+S does nothing before step 5.
  again.Click(Control<FlatButton>(again.window, "btnNoviFilter"));
  // Should a file dialog open after all, it is rejected at once, so the test fails on the check
  // below instead of hanging in the dialog.
  const OnceModal<QFileDialog> none([](QFileDialog& chooser) { chooser.reject(); });
  QTest::keyClick(&again.window, Qt::Key_S, Qt::ControlModifier);
  QVERIFY(!none.Ran());
}

void DesignFileTest::savesFromTheResponseDialog() {
  // The file's name, and whether "Postigni" runs with 16-bit integers first.
  struct Row {
    const char* name;
    bool meet;
  };
  for (const Row row : {Row{"table.korvena", false}, Row{"word.korvena", true}}) {
    Wizard wizard;
    QVERIFY(wizard.Ready());
    wizard.Play({"N", "N", "N", "seSlabljenje=53", "N"});
    const QString path = folder_.filePath(QString::fromLatin1(row.name));
    QString said;
    const OnceModal<ResponseDialog> respond([&](ResponseDialog& dialog) {
      // The box is ticked before the button is pressed, so the design is met with the integers and
      // not with the doubles.
      if (row.meet) {
        Control<QCheckBox>(dialog, "chkCijeli")->setChecked(true);
        QTest::mouseClick(Control<QPushButton>(dialog, "btnPostigni"), Qt::LeftButton);
      }
      // The file dialog opens on top of the response dialog, so its handler is set up inside the
      // handler of the outer one.
      const OnceModal<QFileDialog> choose([&](QFileDialog& chooser) {
        chooser.selectFile(path);
        QMetaObject::invokeMethod(&chooser, "accept");
      });
      QTest::mouseClick(Control<QPushButton>(dialog, "btnSpremiDizajn"), Qt::LeftButton);
      // Read while the dialog is still open, because the label belongs to it; the comparison waits
      // until the wizard has control again.
      said = Control<QLabel>(dialog, "lblDizajn")->text();
      QTest::mouseClick(Control<QPushButton>(dialog, "btnZatvori"), Qt::LeftButton);
    });
    wizard.Click(Control<FlatButton>(wizard.window, "btnOdziv"));
    QVERIFY(respond.Ran());
    QCOMPARE(said, QStringLiteral("Zapisano: %1").arg(path));
    const korvena::DesignFileRead read = korvena::ReadDesignFile(ReadAll(path).toStdString());
    QVERIFY2(read.file, read.error.c_str());
    // The row without "Postigni" must save neither option, the other one both. The word's length
    // is not touched in the dialog, so 16 is what it opened with.
    QCOMPARE(read.file->options.shortest, row.meet);
    QCOMPARE(read.file->options.integers.has_value(), row.meet);
    if (row.meet) QCOMPARE(read.file->options.integers->bits, 16);
    QCOMPARE(ReportOfFile(path), wizard.Report());
  }
}

// The design "Postigni" met stays in step 5 while the request is the one it
// was met for; any one field changed, step 5 shows the table's design of the
// new request.
void DesignFileTest::metDesignGoesWithItsRequest_data() {
  QTest::addColumn<QStringList>("change");  // from step 5 back to step 5
  QTest::addColumn<std::optional<korvena::DesignRequest>>(
      "changed");  // empty: the met design stays
  // Band-pass at 53 dB: every field of the request counts, F2 too.
  const korvena::DesignRequest met{korvena::FilterKind::BandPass, 8000, 1500, 2500, 500, 53};
  // Returns a copy of the met request with the one field changed that the member pointer names,
  // and leaves met as it is. For F1 and 1501 that is a band-pass with 8000, 1501, 2500, 500 and
  // 53.
  const auto with = [&met](auto field, auto value) {
    std::optional<korvena::DesignRequest> request = met;
    (*request).*field = value;
    return request;
  };
  // Goes back two steps and forward again without an edit: leaving step 5 alone must not cost the
  // met design.
  QTest::newRow("unchanged") << QStringList{"B", "B", "N", "N"}
                             << std::optional<korvena::DesignRequest>();
  // The number of "B" follows from where the field is: one step back for the attenuation, two for
  // the frequencies, three for the kind. As many "N" lead back to step 5.
  QTest::newRow("kind") << QStringList{"B", "B", "B", "rbTip4", "N", "N", "N"}
                        << with(&korvena::DesignRequest::Kind, korvena::FilterKind::BandStop);
  QTest::newRow("Fs") << QStringList{"B", "B", "seFS=8001", "N", "N"}
                      << with(&korvena::DesignRequest::Fs, 8001);
  QTest::newRow("F1") << QStringList{"B", "B", "seF1=1501", "N", "N"}
                      << with(&korvena::DesignRequest::F1, 1501);
  QTest::newRow("F2") << QStringList{"B", "B", "seF2=2501", "N", "N"}
                      << with(&korvena::DesignRequest::F2, 2501);
  // Like the other numbers, changed by one only, so even the smallest difference in the request
  // has to drop the met design.
  QTest::newRow("Df") << QStringList{"B", "B", "seDF=501", "N", "N"}
                      << with(&korvena::DesignRequest::Df, 501);
  QTest::newRow("attenuation") << QStringList{"B", "seSlabljenje=54", "N"}
                               << with(&korvena::DesignRequest::Attenuation, 54);
}

void DesignFileTest::metDesignGoesWithItsRequest() {
  QFETCH(QStringList, change);
  using Changed = std::optional<korvena::DesignRequest>;
  QFETCH(Changed, changed);
  Wizard wizard;
  QVERIFY(wizard.Ready());
  // With the kind and the attenuation set and the frequencies left as the wizard starts, this
  // gives the request that the rows vary.
  wizard.Play({"N", "rbTip3", "N", "N", "seSlabljenje=53", "N"});
  const QString table = wizard.Report();
  const OnceModal<ResponseDialog> respond([](ResponseDialog& dialog) {
    QTest::mouseClick(Control<QPushButton>(dialog, "btnPostigni"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(dialog, "btnZatvori"), Qt::LeftButton);
  });
  wizard.Click(Control<FlatButton>(wizard.window, "btnOdziv"));
  QVERIFY(respond.Ran());
  const QString met = wizard.Report();
  QVERIFY(met != table);

  wizard.Play(change);
  QCOMPARE(wizard.window.CurrentStep(), 5);
  QCOMPARE(wizard.messages, QStringList());
  // A changed request has to show what the engine reports for it without further options; the
  // unchanged one has to show the met report again.
  QCOMPARE(wizard.Report(), changed ? EngineReport(*changed) : met);
}

// Every kind of design the window shows, written by korvena-report, opened in
// the window and saved with Ctrl+S, reads back as the same request, options,
// plan and taps; the response dialog opens in the file's word.
void DesignFileTest::roundTrip_data() {
  QTest::addColumn<QStringList>("options");  // korvena-report's, after the request
  // Kept apart from the options because the test needs the number twice, for the tool's command
  // line and for the comparison with the saved request.
  QTest::addColumn<int>("attenuationDb");
  const QString lowPass = QStringLiteral("--kind lp --fs 8000 --f1 1500 --df 500");
  // Hanning's N 50 raised to 51.
  QTest::newRow("table, made odd")
      << QStringList{"--kind", "hp", "--fs", "8000", "--f1", "1500", "--df", "500"} << 30;
  QTest::newRow("table, kept even")
      << QStringList{"--kind", "hp", "--fs", "8000", "--f1", "1500", "--df", "500", "--keep-even"}
      << 30;
  QTest::newRow("table, above 90 dB") << lowPass.split(u' ') << 120;
  QTest::newRow("named Hanning") << lowPass.split(u' ') + QStringList{"--window", "hanning"} << 70;
  QTest::newRow("named Blackman") << QStringList{"--kind", "bs",   "--fs",     "8000",
                                                 "--f1",   "1500", "--f2",     "2500",
                                                 "--df",   "300",  "--window", "blackman"}
                                  << 40;
  QTest::newRow("Kaiser by the formulas")
      << lowPass.split(u' ') + QStringList{"--window", "kaiser"} << 60;
  // Here beta is given and not worked out from the attenuation, so 5.5 itself has to survive the
  // file and the window.
  QTest::newRow("Kaiser with beta")
      << QStringList{"--kind", "bp",   "--fs", "8000",     "--f1",   "1000",   "--f2",
                     "2000",   "--df", "300",  "--window", "kaiser", "--beta", "5.5"}
      << 50;
  QTest::newRow("Kaiser at 120 dB")
      << lowPass.split(u' ') + QStringList{"--window", "kaiser"} << 120;
  QTest::newRow("shortest") << lowPass.split(u' ') + QStringList{"--meet"} << 53;
  QTest::newRow("shortest, 16 bits unscaled")
      << lowPass.split(u' ') + QStringList{"--meet", "--bits", "16", "--scale", "none"} << 60;
  // With the row above, both scalings the response dialog offers are covered, and a word of
  // another length than 16 bits.
  QTest::newRow("shortest, 14 bits pow2")
      << lowPass.split(u' ') + QStringList{"--meet", "--bits", "14", "--scale", "pow2"} << 60;
}

void DesignFileTest::roundTrip() {
  QFETCH(QStringList, options);
  QFETCH(int, attenuationDb);
  const QString written = folder_.filePath(QStringLiteral("written.korvena"));
  const QString saved = folder_.filePath(QStringLiteral("saved.korvena"));
  // The rows share this name. Without the removal, a Ctrl+S that wrote nothing could pass on the
  // file of the row before.
  QFile::remove(saved);
  bool ok = false;
  RunReportTool(options + QStringList{"--att", QString::number(attenuationDb), "--format",
                                      "korvena", "--output", written},
                &ok);
  QVERIFY(ok);
  const korvena::DesignFileRead before = korvena::ReadDesignFile(ReadAll(written).toStdString());
  QVERIFY2(before.file, before.error.c_str());

  // The session's word differs from every file's.
  const WordChoice session{true, 12, korvena::Scaling::Pow2};
  // The word choice outlives any one window, so it is set before the wizard is made and put back
  // at the end of the test.
  LastWordChoice() = session;
  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.window.OpenArguments({QStringLiteral("korvena"), written});
  QCOMPARE(wizard.messages, QStringList());
  QCOMPARE(wizard.window.CurrentStep(), 5);
  QCOMPARE(wizard.Report(), ReportOfFile(written));

  const auto& integers = before.file->options.integers;
  // A file with integers brings its own word, one without leaves the session's. The 14-bit row
  // thus expects 14 bits with Pow2, and the plain "shortest" row the session's 12 bits with Pow2,
  // ticked in both.
  const WordChoice word = integers ? WordChoice{true, *integers} : session;
  WordChoice shown;
  // Reads the word from the dialog's controls, as the user would see it. The first entry of the
  // list stands for no scaling, the other for Pow2.
  const OnceModal<ResponseDialog> respond([&](ResponseDialog& dialog) {
    shown.integers = Control<QCheckBox>(dialog, "chkCijeli")->isChecked();
    shown.word.bits = Control<QSpinBox>(dialog, "sbRijec")->value();
    shown.word.scaling = Control<QComboBox>(dialog, "cbSkaliranje")->currentIndex() == 0
                             ? korvena::Scaling::None
                             : korvena::Scaling::Pow2;
    QTest::mouseClick(Control<QPushButton>(dialog, "btnZatvori"), Qt::LeftButton);
  });
  wizard.Click(Control<FlatButton>(wizard.window, "btnOdziv"));
  QVERIFY(respond.Ran());
  QVERIFY(shown == word);

  const OnceModal<QFileDialog> choose([&](QFileDialog& chooser) {
    chooser.selectFile(saved);
    QMetaObject::invokeMethod(&chooser, "accept");
  });
  wizard.window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&wizard.window));
  QTest::keyClick(&wizard.window, Qt::Key_S, Qt::ControlModifier);
  QVERIFY(choose.Ran());
  QCOMPARE(wizard.messages, QStringList());

  // Had nothing been saved, the text would be empty and the check below would fail with the
  // reader's own reason.
  const korvena::DesignFileRead after = korvena::ReadDesignFile(ReadAll(saved).toStdString());
  QVERIFY2(after.file, after.error.c_str());
  const korvena::DesignFile& a = *before.file;
  const korvena::DesignFile& b = *after.file;
  QCOMPARE(b.request.Kind, a.request.Kind);
  QCOMPARE(b.request.Fs, a.request.Fs);
  QCOMPARE(b.request.F1, a.request.F1);
  // F2 has a meaning only for the band kinds, so for a low-pass or a high-pass it is not compared.
  if (korvena::IsBandKind(a.request.Kind)) QCOMPARE(b.request.F2, a.request.F2);
  QCOMPARE(b.request.Df, a.request.Df);
  // Compared with the row's own number too: an attenuation the tool had written wrongly would be
  // equal in both files and go unnoticed.
  QCOMPARE(b.request.Attenuation, attenuationDb);
  QCOMPARE(b.request.Attenuation, a.request.Attenuation);
  QCOMPARE(b.options.parity, a.options.parity);
  QCOMPARE(b.options.window, a.options.window);
  QCOMPARE(b.options.beta, a.options.beta);
  QVERIFY(b.options.integers == a.options.integers);
  QCOMPARE(b.options.shortest, a.options.shortest);
  QCOMPARE(b.plan.window, a.plan.window);
  QCOMPARE(b.plan.count, a.plan.count);
  QCOMPARE(b.plan.fc1, a.plan.fc1);
  QCOMPARE(b.plan.fc2, a.plan.fc2);
  QCOMPARE(b.plan.beta, a.plan.beta);
  // Plain == over all the taps leaves no tolerance for digits lost on the way through the file and
  // the window.
  QVERIFY(b.taps == a.taps);
  // korvena-report takes the saved file and states the same design.
  QCOMPARE(ReportOfFile(saved), ReportOfFile(written));
  // Puts the default word back, so that the choice made for this row does not reach whatever runs
  // next.
  LastWordChoice() = WordChoice{};
}

// Supplies main() with the application object that widgets need. As the Q_OBJECT class is defined
// in a .cpp, its moc output has to be included after it.
QTEST_MAIN(DesignFileTest)
#include "design_file_test.moc"
