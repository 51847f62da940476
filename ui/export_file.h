// Writing a design's report or export (korvena/export.h) to a file from the
// window, through the program's one file writer (korvena/file_output.h).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "korvena/design.h"
#include "korvena/design_options.h"
#include "korvena/export.h"
#include "korvena/fixed_point.h"
#include "korvena/progress.h"

// The form of the taps the response dialog shows, measures and exports: the
// doubles, or the integers of a word (korvena::IntegerWord), which Q15 and
// Q31 take with their own 16 and 32 bits. The word is kept while the doubles
// are shown, for when integers are ticked again.
struct WordChoice {
  bool integers = false;  // false: the taps as doubles, floating point
  korvena::IntegerWord word;
  // The word when integers are chosen.
  std::optional<korvena::IntegerWord> Integers() const {
    return integers ? std::optional(word) : std::nullopt;
  }
  friend bool operator==(const WordChoice&, const WordChoice&) = default;
};

// One entry of the save dialog's list of types.
struct ExportChoice {
  std::optional<korvena::ExportFormat> format;  // empty: the report itself
  QString filter;                               // "C zaglavlje, Q15 (*.h)"
  QString extension;                            // "h", added to a name typed without one
};

// The report, then every export format, in the order the save dialog lists them.
const QList<ExportChoice>& ExportChoices();

// What writing a file said.
struct ExportOutcome {
  bool written = false;  // every byte is on disk under the file's name
  bool stopped = false;  // progress asked to stop: the file is as it was
  QString reason;        // why it is not written: the system's words
};

// Writes the design file (korvena::ExportFormat::Korvena) of request,
// designed by plan, to path, recording options as how the design was made:
// with options.integers, the integers of that word and what they attain, as
// the command line's --format korvena --bits does. The file is replaced only
// once all of it is written. Safe to call on a worker thread.
ExportOutcome WriteDesignFile(const QString& path, const korvena::DesignRequest& request,
                              const korvena::DesignPlan& plan,
                              const korvena::DesignOptions& options,
                              korvena::ProgressPart progress = {});

// Writes bytes (a picture) to path through the program's one file writer:
// replaced only once all of them are written; a failure or a stop through
// progress leaves it as it was. Safe to call on a worker thread.
ExportOutcome WriteBytesFile(const QString& path, const QByteArray& bytes,
                             korvena::ProgressPart progress = {});

// Writes what choice names for request, designed by plan, to path, as the
// engine's one road gives it (korvena/road.h): the report with CR LF line
// ends and the given decimal separator, as the clipboard takes it, or an
// export with LF. The file is replaced only once all of it is written; a
// failure or a stop leaves it as it was. An export that stores integers
// stores them in the word of `word`, and says what that word's integers
// attain; the others say what the doubles and the report's printed
// coefficients attain (korvena::ExportMeasures). The FPGA core and its bench
// take the integers of the word's length and scaling whether or not
// integers are chosen, and details' words and name, which names the other
// exports that hold one too. The design file among the exports is the one
// WriteDesignFile writes for options. progress hears how far the writing is
// and may stop it. Safe to call on a worker thread.
ExportOutcome WriteExportFile(const QString& path, const ExportChoice& choice,
                              const korvena::DesignRequest& request,
                              const korvena::DesignPlan& plan, const std::string& decimalSeparator,
                              const WordChoice& word = {},
                              const korvena::DesignOptions& options = {},
                              korvena::ProgressPart progress = {},
                              const korvena::ExportDetails& details = {});
