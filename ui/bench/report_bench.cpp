// From the click on Next at step 4 to the report shown in the box, for a
// report of N coefficients; runs on the offscreen platform.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <cstdlib>

#include "controls.h"
#include "main.h"
#include "spin_edit.h"

namespace {

double PeakMemoryMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

// Hamming (50 dB) with Df 100 Hz: N = Trunc(3.3 * Fs / 100 + 1).
void NextToReport(benchmark::State& state) {
  const auto fs = static_cast<std::int32_t>(state.range(0));
  TfrmMain window;
  QStringList messages;
  window.SetMessageDisplay([&messages](const QString& text) { messages << text; });
  window.show();
  window.btnNaprijed->click();
  window.btnNaprijed->click();
  window.seFS->setText(QString::number(fs));
  window.seDF->setText(QStringLiteral("100"));
  window.btnNaprijed->click();
  if (window.CurrentStep() != 4) {
    state.SkipWithError("step 3 refused the request");
    return;
  }
  QApplication::processEvents();

  for (auto _ : state) {
    window.btnNaprijed->click();
    QApplication::processEvents();  // lays out and paints the box
    state.PauseTiming();
    if (window.CurrentStep() != 5) {
      state.SkipWithError(qPrintable(messages.value(0, QStringLiteral("no report"))));
      break;
    }
    window.btnNazad->click();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["N"] = window.txtRjesenje->document()->blockCount() - 14;
  state.counters["peak_MiB"] = PeakMemoryMiB();
}

}  // namespace

BENCHMARK(NextToReport)
    ->ArgName("fs")
    ->Arg(3030300)   // N = 100,000
    ->Arg(30303030)  // N = 1,000,000
    ->Unit(benchmark::kMillisecond)
    ->MinTime(8.0)  // a few rounds at N = 1,000,000: each replaces the last report
    ->UseRealTime();

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
