// Work that can take longer than a moment, run off the window's thread.
//
// The work runs on a worker thread while the window's thread only shows: the
// busy cursor at once and, once the work has taken kProgressDelayMs, a
// window-modal progress dialog with "Prekini", which asks the work to stop.
// The windows keep painting and answering throughout; what the user does
// reaches the progress dialog only, as with any modal dialog.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "korvena/progress.h"

class QWidget;

// How long work runs before its progress dialog shows, in milliseconds.
inline constexpr int kProgressDelayMs = 300;

// Runs work on a worker thread and returns once it has ended: true when it
// ran to its end, false when the user stopped it (the work then left its
// results unmade, so the caller changes nothing). work reports how far it is
// through its Progress and looks there whether to stop. An exception thrown
// by work is thrown again here.
bool RunLongTask(QWidget* parent, const QString& label,
                 const std::function<void(korvena::Progress& progress)>& work);

// Where work on count items runs (RunSizedTask): here at once up to
// busyBeyond, here under the busy cursor up to workerBeyond, on a worker
// beyond.
struct TaskSizes {
  std::int32_t busyBeyond = 0;
  std::int32_t workerBeyond = 0;
};

// Runs work on count items where sizes put it: on a worker through
// RunLongTask, which shows label, or on this thread with its progress
// unheard. False when the user stopped it.
bool RunSizedTask(QWidget* parent, std::int32_t count, TaskSizes sizes, const QString& label,
                  const std::function<void(korvena::ProgressPart progress)>& work);

// Called, when set, on the thread that reads or writes a file for the window,
// just before it does: the tests see there that it is never the window's
// thread. Set it before the work starts.
inline std::function<void()> fileWorkWatcher;

// Tells fileWorkWatcher, if any, that file work starts on this thread.
inline void NoteFileWork() {
  if (fileWorkWatcher) fileWorkWatcher();
}
