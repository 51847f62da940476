// Writing a design's report or export (korvena/export.h) to a file from the
// window.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "korvena/design.h"
#include "korvena/export.h"

// One entry of the save dialog's list of types.
struct ExportChoice {
  std::optional<korvena::ExportFormat> format;  // empty: the report itself
  QString filter;                               // "C zaglavlje, Q15 (*.h)"
  QString extension;                            // "h", added to a name typed without one
};

// The report, then every export format, in the order the save dialog lists them.
const QList<ExportChoice>& ExportChoices();

// Told how many lines are written so far; returns false to stop writing.
using ExportProgress = std::function<bool(std::int64_t lines)>;

// Writes what choice names for request, designed by plan, to path: the report
// with CR LF line ends and the given decimal separator, as the clipboard takes
// it, or an export with LF. The file is replaced only once all of it is
// written. Returns an empty string, or why it failed or stopped.
QString WriteExportFile(const QString& path, const ExportChoice& choice,
                        const korvena::DesignRequest& request, const korvena::DesignPlan& plan,
                        const std::string& decimalSeparator, const ExportProgress& progress = {});
