// The files of the response dialog and of the window, each through the
// toolkit's own file dialog (which speaks its Croatian like the rest),
// starting in the folder last used: "Izvoz…" (the coefficients in an export
// format), "Spremi sliku…" (the plot as PNG or SVG), "Spremi dizajn…",
// opening a design file (.korvena), the signal "Probaj na signalu…" filters
// and the file "Spremi filtrirani signal…" writes of it. Each write runs on
// a worker with progress and "Prekini", and says what it did in one result
// line.
#pragma once

#include <QString>
#include <string>

#include "export_file.h"
#include "korvena/design.h"
#include "korvena/design_file.h"
#include "korvena/road.h"

class QLabel;
class QWidget;
class PlotView;

// The folder a file was last written to or opened from ("Izvoz…", "Spremi
// sliku…", "Spremi dizajn…", a design file or a signal opened, a filtered
// signal saved), kept while the program runs: the file choosers start
// there. Empty at first.
QString& LastFolder();

// The type of design files in the toolkit's file dialogs.
inline constexpr char kDesignFileFilter[] = "Korvena dizajn (*.korvena)";

// What writing a file said: "Zapisano: …" or "Nije zapisano: … (reason)";
// empty when the user chose no file.
struct FileResult {
  bool written = false;
  QString line;
};
// What writing a design file said.
using DesignSaving = FileResult;

// Shows result in line, red when nothing was written; nothing when the user
// chose no file.
void ShowResult(QLabel* line, const FileResult& result);

// Asks for a file and a format, starting in LastFolder, and writes there the
// export of request designed by plan, made with options, integers in word,
// figures in the given decimal separator (WriteExportFile).
FileResult ExportToFile(QWidget* parent, const korvena::DesignRequest& request,
                        const korvena::DesignPlan& plan, const korvena::DesignOptions& options,
                        const std::string& decimalSeparator, const WordChoice& word);

// Asks for a PNG or SVG file, starting in LastFolder, and writes plot there
// as shown; title names the SVG drawing.
FileResult SavePlotPicture(QWidget* parent, PlotView& plot, const QString& title);

// Asks for a design file to write with the toolkit's file dialog, starting in
// LastFolder, and writes the design of request by plan there, recording
// options as how it was made (WriteDesignFile), with progress and "Prekini".
DesignSaving SaveDesignFile(QWidget* parent, const korvena::DesignRequest& request,
                            const korvena::DesignPlan& plan, const korvena::DesignOptions& options);

// Asks for a design file to open with the toolkit's file dialog, starting in
// LastFolder; empty when the user chose none.
QString AskDesignFileToOpen(QWidget* parent);

// The types of signal files in the toolkit's file dialog that opens one.
inline constexpr char kSignalFileFilter[] = "Signal (*.wav *.flac *.aiff *.aif *.ogg *.csv *.txt)";

// Asks for a signal file to filter with the toolkit's file dialog, starting
// in LastFolder; empty when the user chose none.
QString AskSignalFileToOpen(QWidget* parent);

// Asks for a signal file to write with the toolkit's file dialog, starting
// in LastFolder, its type the one of the input at first, and writes there
// the signal in input filtered as order asks, in the kind the name's
// extension names (WriteSignalFile), with progress and "Prekini"; text with
// the given decimal separator. A file written with samples saturated to its
// PCM word says how many.
FileResult SaveFilteredSignal(QWidget* parent, const QString& input,
                              const korvena::DesignOrder& order,
                              const std::string& decimalSeparator);
