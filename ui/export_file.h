// Writing a design's export (korvena/export.h) to a file from the window.
#pragma once

#include <QList>
#include <QString>

#include "korvena/design.h"
#include "korvena/export.h"

// One entry of the save dialog's list of types.
struct ExportChoice {
  korvena::ExportFormat format;
  QString filter;     // "C zaglavlje, Q15 (*.h)"
  QString extension;  // "h", added to a name typed without one
};

// Every format, in the order the save dialog lists them.
const QList<ExportChoice>& ExportChoices();

// Writes the export of request, designed by plan, to path, which is replaced
// only once all of it is written. Returns an empty string, or why it failed.
QString WriteExportFile(const QString& path, korvena::ExportFormat format,
                        const korvena::DesignRequest& request, const korvena::DesignPlan& plan);
