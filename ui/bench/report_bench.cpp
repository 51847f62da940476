// The report at step 5, on the offscreen platform: from the click on Next at
// step 4 to the report shown, with the memory the process holds then; Ctrl+End
// in the longest report; and the copy of a long report, from the click on
// "Copy to Clipboard" to its text read from the clipboard.
// Run: build/ui/bench/korvena_ui_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <cstdlib>

#include "controls.h"
#include "main.h"
#include "report_view.h"
#include "spin_edit.h"

namespace {

// The control of type T among root's children whose object name is name; the
// run ends with a fatal error that names it when there is none.
template <typename T>
T* Find(const QObject& root, const char* name) {
  T* control = root.findChild<T*>(QString::fromLatin1(name));
  if (control == nullptr) qFatal("no %s named %s", T::staticMetaObject.className(), name);
  return control;
}

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
double StatusMiB(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field)) {
      return line.mid(static_cast<qsizetype>(std::strlen(field)) + 1)
                 .trimmed()
                 .split(' ')[0]
                 .toDouble() /
             1024;
    }
  }
  return 0;
}

// The window at step 4 with a request of the given sampling frequency,
// transition and attenuation, and the controls the benchmarks use.
class AtStep4 {
 public:
  AtStep4(const char* fs, const char* df, const char* attenuationDb) {
    window.SetMessageDisplay([this](const QString& text) { messages << text; });
    window.show();
    next->click();
    next->click();
    Find<SpinEdit>(window, "seFS")->setText(QString::fromLatin1(fs));
    Find<SpinEdit>(window, "seDF")->setText(QString::fromLatin1(df));
    next->click();
    Find<SpinEdit>(window, "seSlabljenje")->setText(QString::fromLatin1(attenuationDb));
    QApplication::processEvents();
  }
  bool Ready() const { return window.CurrentStep() == 4; }

  TfrmMain window;
  QStringList messages;
  FlatButton* const next = Find<FlatButton>(window, "btnNaprijed");
  FlatButton* const back = Find<FlatButton>(window, "btnNazad");
  FlatButton* const copy = Find<FlatButton>(window, "btnCopy");
  ReportView* const box = Find<ReportView>(window, "txtRjesenje");
};

// N = 1001, 99999 (about the longest measured at step 5 for "Odziv filtra") and
// 1000001 (Hamming, Df 100 Hz), 110000001 (Hamming, Df 3 Hz at 100 MHz) and
// 571000001 (Kaiser, Df 1 Hz at 100 MHz).
const char* const kRequests[][3] = {
    {"30303", "100", "50"},   {"3030270", "100", "50"}, {"30303030", "100", "50"},
    {"100000000", "3", "50"}, {"100000000", "1", "80"},
};

void NextToReport(benchmark::State& state) {
  const auto& request = kRequests[state.range(0)];
  AtStep4 wizard(request[0], request[1], request[2]);
  if (!wizard.Ready()) {
    state.SkipWithError("step 3 refused the request");
    return;
  }
  for (auto _ : state) {
    wizard.next->click();
    QApplication::processEvents();  // lays out and paints the report
    state.PauseTiming();
    if (wizard.window.CurrentStep() != 5) {
      state.SkipWithError(qPrintable(wizard.messages.value(0, QStringLiteral("no report"))));
      break;
    }
    wizard.back->click();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  wizard.next->click();
  QApplication::processEvents();
  state.counters["N"] = static_cast<double>(wizard.box->LineCount() - 14);
  state.counters["rss_MiB"] = StatusMiB("VmRSS:");
  state.counters["peak_MiB"] = StatusMiB("VmHWM:");
}
BENCHMARK(NextToReport)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ctrl+End in the report of 571000001 coefficients, painted.
void CtrlEnd(benchmark::State& state) {
  AtStep4 wizard("100000000", "1", "80");
  wizard.next->click();
  ReportView* box = wizard.box;
  box->setFocus();
  QApplication::processEvents();
  std::int64_t reached = 0;
  for (auto _ : state) {
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    state.PauseTiming();
    reached = box->Cursor().line;
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["line"] = static_cast<double>(reached);
}
BENCHMARK(CtrlEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Copy to Clipboard" and the text read back, for 1000001 coefficients
// (Hamming, Df 100 Hz) and 10000001 (Hamming, Df 33 Hz at 100 MHz).
void Copy(benchmark::State& state) {
  const bool ten = state.range(0) == 1;
  AtStep4 wizard(ten ? "100000000" : "30303030", ten ? "33" : "100", "50");
  wizard.next->click();
  QApplication::processEvents();
  qsizetype bytes = 0;
  for (auto _ : state) {
    wizard.copy->click();
    bytes = QApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain")).size();
  }
  state.counters["N"] = static_cast<double>(wizard.box->LineCount() - 14);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_MiB"] = StatusMiB("VmHWM:");
}
BENCHMARK(Copy)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
