// How soon the window answers while long work runs: each long task is started
// through the window as a user starts it, and a timer on the window's thread
// that asks to run every 5 ms records the longest wait between two of its
// runs, the longest time any event would have waited to be answered.
// Tasks: copying 10,000,001 coefficients, "Odziv filtra" at 1,980,001,
// "Postigni traženo slabljenje" at about 900,000, "Izvoz…" of 2,310,001, and
// the response dialog's every view and "Cijeli brojevi" at 2,000,001.
// Run (offscreen): build/ui/bench/korvena_ui_latency_bench
// Run in a real X server: xvfb-run -a env QT_QPA_PLATFORM=xcb
// build/ui/bench/korvena_ui_latency_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>

#include "controls.h"
#include "main.h"
#include "response_dialog.h"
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

// The window's thread's CPU time, in ms.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The longest wait between runs of a 5 ms timer while it lives, in ms, and
// the CPU time the window's thread spent in it: on a loaded machine the
// wait can be far longer than the work.
class LongestWait {
 public:
  LongestWait() {
    tick_.setInterval(5);
    QObject::connect(&tick_, &QTimer::timeout, [this] {
      const qint64 wait = clock_.restart();
      const double cpu = ThreadCpuMs();
      if (wait > longest_) {
        longest_ = wait;
        longestCpu_ = cpu - cpu_;
      }
      cpu_ = cpu;
    });
    clock_.start();
    cpu_ = ThreadCpuMs();
    tick_.start();
  }
  double Ms() const { return static_cast<double>(longest_); }
  double CpuMs() const { return longestCpu_; }

 private:
  QTimer tick_;
  QElapsedTimer clock_;
  qint64 longest_ = 0;
  double cpu_ = 0;
  double longestCpu_ = 0;
};

// Runs `act` whenever a modal window of type T is active, until it returns true.
template <typename T>
class WhenModal {
 public:
  explicit WhenModal(std::function<bool(T&)> act) : act_(std::move(act)) {
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
          modal && act_(*modal)) {
        poll_.stop();
      }
    });
    poll_.start();
  }

 private:
  std::function<bool(T&)> act_;
  QTimer poll_;
};

// The window at step 5 with a low-pass of the given sampling frequency,
// transition and attenuation, and the buttons that start its long tasks.
class AtStep5 {
 public:
  AtStep5(const char* fs, const char* df, const char* attenuationDb, const char* f1 = nullptr) {
    window.SetMessageDisplay([](const QString&) {});
    window.show();
    auto* next = Find<FlatButton>(window, "btnNaprijed");
    next->click();
    next->click();
    Find<SpinEdit>(window, "seFS")->setText(QString::fromLatin1(fs));
    if (f1 != nullptr) Find<SpinEdit>(window, "seF1")->setText(QString::fromLatin1(f1));
    Find<SpinEdit>(window, "seDF")->setText(QString::fromLatin1(df));
    next->click();
    Find<SpinEdit>(window, "seSlabljenje")->setText(QString::fromLatin1(attenuationDb));
    next->click();
    QApplication::processEvents();
  }
  TfrmMain window;
  FlatButton* const copy = Find<FlatButton>(window, "btnCopy");
  FlatButton* const response = Find<FlatButton>(window, "btnOdziv");
};

void Report(benchmark::State& state, const LongestWait& wait, const QElapsedTimer& task) {
  state.counters["longest_wait_ms"] = wait.Ms();
  state.counters["its_cpu_ms"] = wait.CpuMs();
  state.counters["task_s"] = static_cast<double>(task.elapsed()) / 1000;
}

// Copy to Clipboard of 10,000,001 coefficients (Hamming, Df 33 Hz at 100 MHz).
void Copy(benchmark::State& state) {
  AtStep5 wizard("100000000", "33", "50");
  for (auto _ : state) {
    QElapsedTimer task;
    task.start();
    const LongestWait wait;
    wizard.copy->click();
    Report(state, wait, task);
  }
}
BENCHMARK(Copy)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// "Odziv filtra" at 1,980,001 coefficients (Hamming, Df 1 Hz at 600 kHz),
// closed once it shows.
void Response(benchmark::State& state) {
  AtStep5 wizard("600000", "1", "50");
  for (auto _ : state) {
    QElapsedTimer task;
    task.start();
    const LongestWait wait;
    const WhenModal<ResponseDialog> close([](ResponseDialog& dialog) {
      Find<QPushButton>(dialog, "btnZatvori")->click();
      return true;
    });
    wizard.response->click();
    Report(state, wait, task);
  }
}
BENCHMARK(Response)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// "Postigni traženo slabljenje" for 53 dB at about 900,000 coefficients
// (Hamming, Df 10 Hz at 2,727,272 Hz), from the click on "Odziv filtra".
void Meet(benchmark::State& state) {
  AtStep5 wizard("2727272", "10", "53");
  for (auto _ : state) {
    QElapsedTimer task;
    task.start();
    const LongestWait wait;
    const WhenModal<ResponseDialog> meet([](ResponseDialog& dialog) {
      auto* meet = Find<QPushButton>(dialog, "btnPostigni");
      if (!meet->isHidden()) meet->click();
      Find<QPushButton>(dialog, "btnZatvori")->click();
      return true;
    });
    wizard.response->click();
    Report(state, wait, task);
  }
}
BENCHMARK(Meet)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// "Izvoz…" of a CSV of 2,310,001 coefficients (Hamming, Df 1 Hz at 700 kHz).
void Export(benchmark::State& state) {
  AtStep5 wizard("700000", "1", "50");
  QTemporaryDir folder;
  for (auto _ : state) {
    QElapsedTimer task;
    task.start();
    const LongestWait wait;
    bool asked = false;
    const WhenModal<QDialog> drive([&](QDialog& modal) {
      if (auto* chooser = qobject_cast<QFileDialog*>(&modal)) {
        chooser->setDirectory(folder.path());
        auto* types = chooser->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        types->setCurrentIndex(types->findText(QStringLiteral("CSV (*.csv)")));
        chooser->selectFile(QStringLiteral("long.csv"));
        QMetaObject::invokeMethod(chooser, "accept", Qt::QueuedConnection);
        return false;
      }
      auto* dialog = qobject_cast<ResponseDialog*>(&modal);
      if (dialog == nullptr) return false;
      if (!asked) {
        asked = true;
        QMetaObject::invokeMethod(Find<QPushButton>(*dialog, "btnIzvoz"), "click",
                                  Qt::QueuedConnection);
        return false;
      }
      // Written once the dialog says where.
      if (Find<QLabel>(*dialog, "lblIzvoz")->isHidden()) return false;
      Find<QPushButton>(*dialog, "btnZatvori")->click();
      return true;
    });
    wizard.response->click();
    Report(state, wait, task);
    state.counters["MB"] =
        static_cast<double>(QFileInfo(folder.filePath(QStringLiteral("long.csv"))).size()) / 1e6;
  }
}
BENCHMARK(Export)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The response dialog at 2,000,001 coefficients (Kaiser, F1 1 MHz, Df 500 Hz
// at 100 MHz, 80 dB): "Odziv filtra" until the dialog shows, then each view
// from "Amplituda" to "Odziv na skok" and back to "Amplituda [dB]", then
// "Cijeli brojevi" ticked; the longest wait of each part and of all.
void ResponseViews(benchmark::State& state) {
  AtStep5 wizard("100000000", "500", "80", "1000000");
  for (auto _ : state) {
    QElapsedTimer task;
    task.start();
    const LongestWait wait;
    std::optional<LongestWait> opening(std::in_place);
    double openMs = 0;
    double viewsMs = 0;
    double wordMs = 0;
    double openCpuMs = 0;
    double viewsCpuMs = 0;
    double wordCpuMs = 0;
    const WhenModal<ResponseDialog> drive([&](ResponseDialog& dialog) {
      openMs = opening->Ms();
      openCpuMs = opening->CpuMs();
      opening.reset();
      auto* tabs = Find<QTabBar>(dialog, "tabPrikaz");
      {
        const LongestWait views;
        for (int view = 1; view <= tabs->count(); ++view) {
          tabs->setCurrentIndex(view % tabs->count());
          QApplication::processEvents();
        }
        viewsMs = views.Ms();
        viewsCpuMs = views.CpuMs();
      }
      {
        const LongestWait word;
        Find<QCheckBox>(dialog, "chkCijeli")->click();
        QApplication::processEvents();
        wordMs = word.Ms();
        wordCpuMs = word.CpuMs();
      }
      Find<QPushButton>(dialog, "btnZatvori")->click();
      return true;
    });
    wizard.response->click();
    Report(state, wait, task);
    state.counters["open_longest_wait_ms"] = openMs;
    state.counters["views_longest_wait_ms"] = viewsMs;
    state.counters["word_longest_wait_ms"] = wordMs;
    state.counters["open_its_cpu_ms"] = openCpuMs;
    state.counters["views_its_cpu_ms"] = viewsCpuMs;
    state.counters["word_its_cpu_ms"] = wordCpuMs;
  }
}
BENCHMARK(ResponseViews)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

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
