// "Izvoz…" of the response dialog writing to every kind of target, through the
// real dialogs as a user does: the file is replaced whole or left as it was,
// and the dialog says "Zapisano" only once every byte is on disk.
// Runs with LC_ALL=hr_HR.UTF-8: the system's reasons are Croatian.
#include "korvena/export.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "export_file.h"
#include "korvena/file_output.h"
#include "long_task.h"
#include "main.h"
#include "response_dialog.h"
#include "wizard_driver.h"

namespace {

// The default request at 53 dB: Hamming, 53 taps, short of its request, so
// that the dialog offers everything.
korvena::DesignRequest Request53() {
  korvena::DesignRequest request = DefaultRequest();
  request.Attenuation = 53;
  return request;
}

QByteArray ExpectedCsv() {
  const korvena::DesignRequest request = Request53();
  korvena::LineCollector lines;
  korvena::WriteExport(korvena::ExportFormat::Csv, request, *korvena::PlanDesign(request), nullptr,
                       lines);
  QByteArray csv;
  for (const std::string& line : lines.lines) {
    csv.append(line.data(), static_cast<qsizetype>(line.size())).append('\n');
  }
  return csv;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The names in folder that the file writer's temporaries take.
QStringList Temporaries(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral(".korvena-*")},
                                QDir::Files | QDir::Hidden | QDir::System);
}

mode_t ModeOf(const QString& path) {
  struct stat status {};
  ::stat(QFile::encodeName(path).constData(), &status);
  return status.st_mode;
}

// While it lives, the calling thread (and the threads it starts) cannot
// write past permission bits even as root, so that a read-only folder is
// read-only for the tests that CI runs as root.
class WithoutOverride {
 public:
  WithoutOverride() {
    ::syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
      lowered[capability / 32].effective &= ~(1u << (capability % 32));
    }
    ::syscall(SYS_capset, &header_, lowered);
  }
  ~WithoutOverride() { ::syscall(SYS_capset, &header_, saved_); }
  WithoutOverride(const WithoutOverride&) = delete;
  WithoutOverride& operator=(const WithoutOverride&) = delete;

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2]{};
};

// The file size limit of the process, lowered to `bytes` while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

// Opens "Odziv filtra", picks the type in "Izvoz…"'s dialog, types path,
// confirms replacing a file that exists, and returns what the response
// dialog says after; with stop, clicks "Prekini" once the writing shows its
// progress.
QString ExportThroughDialogs(Wizard& wizard, const QString& filter, const QString& path,
                             bool stop = false) {
  QString said;
  const OnceModal<ResponseDialog> respond([&](ResponseDialog& dialog) {
    const OnceModal<QFileDialog> choose([&](QFileDialog& chooser) {
      auto* types = chooser.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      for (int i = 0; i < types->count() && types->currentText() != filter; ++i) {
        QTest::keyClick(types, Qt::Key_Down);
      }
      chooser.selectFile(path);
      // "… already exists. Do you want to replace it?"
      const OnceModal<QMessageBox> replace(
          [](QMessageBox& question) { question.button(QMessageBox::Yes)->click(); });
      QMetaObject::invokeMethod(&chooser, "accept");
    });
    std::optional<StopWhenShown> stopper;
    if (stop) stopper.emplace();
    QTest::mouseClick(Control<QPushButton>(dialog, "btnIzvoz"), Qt::LeftButton);
    const QLabel* written = Control<QLabel>(dialog, "lblIzvoz");
    said = written->isHidden() ? QString() : written->text();
    QTest::mouseClick(Control<QPushButton>(dialog, "btnZatvori"), Qt::LeftButton);
  });
  QTest::mouseClick(Control<FlatButton>(wizard.window, "btnOdziv"), Qt::LeftButton);
  return said;
}

}  // namespace

class ExportTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void everyKindOfTarget_data();
  void everyKindOfTarget();
  void writesThroughToDevices();
  void stoppedLeavesTheFileAsItWas();
  void stoppedWhileAFifoHasNoReader();
};

void ExportTest::initTestCase() {
  // As the program does at start-up.
  korvena::InstallWriteCleanup();
}

void ExportTest::everyKindOfTarget_data() {
  // Makes the target in folder; returns the path to type.
  QTest::addColumn<std::function<QString(const QString& folder)>>("make");
  QTest::addColumn<QString>("landsIn");  // where the bytes end up, relative to the folder
  QTest::addColumn<int>("mode");         // its permission bits afterwards; 0: not checked
  QTest::addColumn<int>("error");        // 0: written; otherwise the system's reason shown
  QTest::addColumn<bool>("readOnlyFolder");
  QTest::addColumn<rlim_t>("sizeLimit");  // RLIM_INFINITY: none

  const auto existing = [](mode_t mode) {
    return [mode](const QString& folder) {
      const QString path = folder + QStringLiteral("/fir.csv");
      QFile file(path);
      file.open(QIODevice::WriteOnly);
      file.write("old\n");
      file.close();
      ::chmod(QFile::encodeName(path).constData(), mode);
      return path;
    };
  };
  const auto fresh = [](const QString& name) {
    return [name](const QString& folder) { return folder + u'/' + name; };
  };
  QTest::newRow("new file") << std::function(fresh(QStringLiteral("fir.csv"))) << "fir.csv"
                            << int(0666 & ~022) << 0 << false << RLIM_INFINITY;
  QTest::newRow("private file keeps 0600")
      << std::function(existing(0600)) << "fir.csv" << 0600 << 0 << false << RLIM_INFINITY;
  QTest::newRow("script keeps 0755")
      << std::function(existing(0755)) << "fir.csv" << 0755 << 0 << false << RLIM_INFINITY;
  QTest::newRow("link to a file") << std::function([](const QString& folder) {
    QFile(folder + QStringLiteral("/real.csv")).open(QIODevice::WriteOnly);
    ::chmod(QFile::encodeName(folder + QStringLiteral("/real.csv")).constData(), 0640);
    QFile::link(QStringLiteral("real.csv"), folder + QStringLiteral("/link.csv"));
    return folder + QStringLiteral("/link.csv");
  }) << "real.csv" << 0640 << 0 << false
                                  << RLIM_INFINITY;
  QTest::newRow("dangling link") << std::function([](const QString& folder) {
    QFile::link(QStringLiteral("made.csv"), folder + QStringLiteral("/link.csv"));
    return folder + QStringLiteral("/link.csv");
  }) << "made.csv" << 0 << 0 << false
                                 << RLIM_INFINITY;
  QTest::newRow("250-byte name") << std::function(
                                        fresh(QString(246, u'k') + QStringLiteral(".csv")))
                                 << QString(246, u'k') + QStringLiteral(".csv") << 0 << 0 << false
                                 << RLIM_INFINITY;
  QTest::newRow("file size limit")
      << std::function(existing(0644)) << "fir.csv" << 0644 << EFBIG << false << rlim_t{1024};
  QTest::newRow("missing folder") << std::function(fresh(QStringLiteral("missing/fir.csv"))) << ""
                                  << 0 << ENOENT << false << RLIM_INFINITY;
  QTest::newRow("read-only folder") << std::function(fresh(QStringLiteral("fir.csv"))) << "" << 0
                                    << EACCES << true << RLIM_INFINITY;
}

void ExportTest::everyKindOfTarget() {
  QFETCH(std::function<QString(const QString&)>, make);
  QFETCH(QString, landsIn);
  QFETCH(int, mode);
  QFETCH(int, error);
  QFETCH(bool, readOnlyFolder);
  QFETCH(rlim_t, sizeLimit);
  QTemporaryDir scratch;
  QVERIFY(scratch.isValid());
  const QString folder = scratch.path();
  const mode_t umaskWas = ::umask(022);
  const QString path = make(folder);
  const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  const QByteArray oldContent = landsIn.isEmpty() ? QByteArray() : ReadAll(folder + u'/' + landsIn);

  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play({"N", "N", "N", "seSlabljenje=53", "N"});
  QString said;
  {
    if (readOnlyFolder) ::chmod(QFile::encodeName(folder).constData(), 0555);
    std::optional<WithoutOverride> asUser;
    if (readOnlyFolder) asUser.emplace();
    const FileSizeLimit limit(sizeLimit);
    said = ExportThroughDialogs(wizard, QStringLiteral("CSV (*.csv)"), path);
  }
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  ::umask(umaskWas);

  const QString shown = QDir::toNativeSeparators(path);
  QVERIFY(Temporaries(folder).isEmpty());
  if (error == 0) {
    QCOMPARE(said, QStringLiteral("Zapisano: %1").arg(shown));
    QCOMPARE(ReadAll(folder + u'/' + landsIn), ExpectedCsv());
    if (mode != 0) QCOMPARE(int(ModeOf(folder + u'/' + landsIn) & 07777), mode);
    QVERIFY(QFileInfo(folder + u'/' + landsIn).isFile());
    // A link stays a link.
    if (QFileInfo(path).fileName() != landsIn) QVERIFY(QFileInfo(path).isSymLink());
  } else {
    QCOMPARE(said, QStringLiteral("Nije zapisano: %1 (%2)").arg(shown, SystemReason(error)));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    if (!landsIn.isEmpty()) QCOMPARE(ReadAll(folder + u'/' + landsIn), oldContent);
  }
}

// A FIFO and a device are written straight through: no temporary, no
// rename, the FIFO still a FIFO, /dev/null still a device, and /dev/full's
// "no space" said.
void ExportTest::writesThroughToDevices() {
  QTemporaryDir scratch;
  QVERIFY(scratch.isValid());
  const QString fifo = scratch.filePath(QStringLiteral("pipe.csv"));
  QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
  // The reading end opens first, so that the writer's open does not wait, and
  // a writing end of our own keeps the FIFO open until the bytes are read.
  // The CSV is far shorter than the FIFO's buffer.
  const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
  QVERIFY(reader >= 0);
  const int keep = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
  QVERIFY(keep >= 0);

  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play({"N", "N", "N", "seSlabljenje=53", "N"});
  const QString said = ExportThroughDialogs(wizard, QStringLiteral("CSV (*.csv)"), fifo);
  ::close(keep);
  QByteArray received;
  char buffer[4096];
  for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
    received.append(buffer, got);
  ::close(reader);
  QCOMPARE(said, QStringLiteral("Zapisano: %1").arg(QDir::toNativeSeparators(fifo)));
  QCOMPARE(received, ExpectedCsv());
  QVERIFY(S_ISFIFO(ModeOf(fifo)));
  QVERIFY(Temporaries(scratch.path()).isEmpty());

  // A device's name has no suffix, which the save dialog would add: these
  // go to the writer the dialog hands its choice to.
  const korvena::DesignRequest request = Request53();
  const korvena::DesignPlan plan = *korvena::PlanDesign(request);
  const ExportChoice& csv = ExportChoices().at(5);
  QCOMPARE(csv.filter, QStringLiteral("CSV (*.csv)"));
  const ExportOutcome toNull =
      WriteExportFile(QStringLiteral("/dev/null"), csv, request, plan, ",");
  QVERIFY(toNull.written);
  QVERIFY(S_ISCHR(ModeOf(QStringLiteral("/dev/null"))));
  const ExportOutcome toFull =
      WriteExportFile(QStringLiteral("/dev/full"), csv, request, plan, ",");
  QVERIFY(!toFull.written && !toFull.stopped);
  QCOMPARE(toFull.reason, SystemReason(ENOSPC));
}

// "Prekini" while a long export is written: the file keeps what it held, no
// temporary is left, and the dialog says so.
void ExportTest::stoppedLeavesTheFileAsItWas() {
  QTemporaryDir scratch;
  QVERIFY(scratch.isValid());
  const QString path = scratch.filePath(QStringLiteral("long.csv"));
  QFile old(path);
  QVERIFY(old.open(QIODevice::WriteOnly));
  old.write("old\n");
  old.close();

  Wizard wizard;
  QVERIFY(wizard.Ready());
  // Hamming, N = Trunc(3.3 / 3.3e-7 + 1) = 10000001 at Fs 100 MHz and Df 33
  // Hz: beyond the analysis, and seconds of writing.
  wizard.Play({"N", "N", "seFS=100000000", "seDF=33", "N", "N"});
  const QString said = ExportThroughDialogs(wizard, QStringLiteral("CSV (*.csv)"), path, true);
  QCOMPARE(said,
           QStringLiteral("Nije zapisano: %1 (prekinuto)").arg(QDir::toNativeSeparators(path)));
  QCOMPARE(ReadAll(path), QByteArray("old\n"));
  QVERIFY(Temporaries(scratch.path()).isEmpty());
  QVERIFY(!QApplication::overrideCursor());
}

// "Izvoz…" to a FIFO nobody reads: the writer waits for a reader off the
// window's thread, "Prekini" gives control back at once, and a reader that
// comes afterwards gets nothing at all.
void ExportTest::stoppedWhileAFifoHasNoReader() {
  QTemporaryDir scratch;
  QVERIFY(scratch.isValid());
  const QString fifo = scratch.filePath(QStringLiteral("pipe.csv"));
  QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
  QList<QThread*> writers;
  fileWorkWatcher = [&writers] { writers << QThread::currentThread(); };

  Wizard wizard;
  QVERIFY(wizard.Ready());
  wizard.Play({"N", "N", "N", "seSlabljenje=53", "N"});
  const QString said = ExportThroughDialogs(wizard, QStringLiteral("CSV (*.csv)"), fifo, true);
  fileWorkWatcher = nullptr;
  QCOMPARE(said,
           QStringLiteral("Nije zapisano: %1 (prekinuto)").arg(QDir::toNativeSeparators(fifo)));
  QCOMPARE(writers.size(), 1);
  QVERIFY(writers.front() != QThread::currentThread());

  // A reader now: no writer holds the FIFO, and nothing comes, even after a
  // while in which a writer still waiting would have opened it and written.
  QCOMPARE(BytesAFifoGives(fifo), ssize_t{0});
  QVERIFY(S_ISFIFO(ModeOf(fifo)));
  QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(ExportTest)
#include "export_test.moc"
