#include "long_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <exception>
#include <optional>
#include <thread>

#include "controls.h"

namespace {

// The progress bar's steps.
constexpr int kSteps = 1000;
// How often the window's thread looks at the work's progress, in milliseconds.
constexpr int kPollMs = 40;

}  // namespace

bool RunLongTask(QWidget* parent, const QString& label,
                 const std::function<void(korvena::Progress& progress)>& work) {
  korvena::Progress progress;
  std::atomic<bool> done{false};
  std::exception_ptr failure;
  std::optional<BusyCursor> busy(std::in_place);

  QProgressDialog dialog(label, QStringLiteral("Prekini"), 0, kSteps, parent);
  dialog.setObjectName(QStringLiteral("dlgNapredak"));
  dialog.setWindowTitle(QStringLiteral("Korvena"));
  dialog.setWindowModality(Qt::WindowModal);
  // The dialog is shown here, once the work has taken kProgressDelayMs, and
  // hidden by its own "Prekini" only.
  dialog.setMinimumDuration(std::numeric_limits<int>::max());
  dialog.setAutoClose(false);
  dialog.setAutoReset(false);
  QObject::connect(&dialog, &QProgressDialog::canceled, [&] { progress.RequestStop(); });

  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  poll.setInterval(kPollMs);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (progress.StopRequested()) return;
    dialog.setValue(static_cast<int>(std::lround(progress.Fraction() * (kSteps - 1))));
    if (!dialog.isVisible() && clock.elapsed() >= kProgressDelayMs) {
      // The button of the dialog takes clicks: the arrow shows over it.
      busy.reset();
      dialog.show();
    }
  });
  poll.start();

  std::thread worker([&] {
    try {
      work(progress);
    } catch (...) {
      failure = std::current_exception();
    }
    done.store(true, std::memory_order_release);
    // Wakes the loop below at once rather than at the next poll.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
  });
  while (!done.load(std::memory_order_acquire)) {
    // Once the dialog shows, it takes the user's input and the window
    // behind it refuses it; until then input waits for the work to end.
    QCoreApplication::processEvents(
        QEventLoop::WaitForMoreEvents |
        (dialog.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents));
  }
  worker.join();
  poll.stop();
  if (failure) std::rethrow_exception(failure);
  return !progress.StopRequested();
}

bool RunSizedTask(QWidget* parent, std::int32_t count, TaskSizes sizes, const QString& label,
                  const std::function<void(korvena::ProgressPart progress)>& work) {
  if (count > sizes.workerBeyond) {
    return RunLongTask(parent, label, [&](korvena::Progress& progress) {
      work(korvena::ProgressPart(&progress));
    });
  }
  std::optional<BusyCursor> busy;
  if (count > sizes.busyBeyond) busy.emplace();
  work({});
  return true;
}
