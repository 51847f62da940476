// "FIR jezgro": what "Izvoz…" asks before it writes the FPGA core or its
// bench. The coefficients' word comes from the response dialog's word
// controls and is shown; the dialog asks for the samples' words in and out
// (X and W) and the design's name, which names the entity or module and the
// file should be saved as (Verilator wants IDENT.v). A name the files cannot
// take is said so beside the field, and "U redu" waits for one they can.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>

#include "korvena/export.h"
#include "korvena/fixed_point.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The words and the name the last core was written with, kept while the
// program runs: the next dialog opens with them.
korvena::ExportDetails& LastCoreDetails();

// Why name cannot name a design, in the window's words; empty when it can.
QString NameProblemText(const QString& name);

// The name a core saved as path is offered: the file's base name (without
// a bench's "_tb") where it is one the files can take, else the name used
// last.
QString OfferedName(const QString& path, bool bench);

class CoreDialog : public QDialog {
  Q_OBJECT

 public:
  // For the taps in word (the dialog's word controls), the core to be saved
  // as path; a bench when bench is true.
  CoreDialog(korvena::IntegerWord word, const QString& path, bool bench, QWidget* parent = nullptr);

  // The words and the name chosen.
  korvena::ExportDetails Details() const;

 private:
  void Check();

  // Each control's object name is its name here.
  QLabel* lblRijec;     // the coefficients' word, from the word controls
  QSpinBox* sbUlaz;     // X, 2 to 32 bits
  QSpinBox* sbIzlaz;    // W, 2 to 64 bits: follows X until it is changed
  QLineEdit* txtNaziv;  // the design's name
  QLabel* lblNaziv;     // why the name cannot be used, or nothing
  QDialogButtonBox* buttons;
  bool outputChosen_ = false;
};

// Asks for the core's words and name; empty when the user cancelled.
std::optional<korvena::ExportDetails> AskCoreDetails(QWidget* parent, korvena::IntegerWord word,
                                                     const QString& path, bool bench);
