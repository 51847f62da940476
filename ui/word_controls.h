// The taps' form under the response plot: "Cijeli brojevi od" ticked for the
// integers of a word, its length of 2 to 32 bits, and its scaling ("bez
// skaliranja" or "skaliranje 2^k"); the length and scaling mean something
// with integers only. A small widget of its own: it shows a WordChoice and
// says when the user chose another.
#pragma once

#include <QWidget>

#include "export_file.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

// The taps' form the last response dialog showed, kept while the program
// runs: the next dialog opens with it.
WordChoice& LastWordChoice();

class WordControls : public QWidget {
  Q_OBJECT

 public:
  explicit WordControls(QWidget* parent = nullptr);

  // The form the controls show.
  WordChoice Choice() const;
  // Shows choice, saying nothing.
  void Show(const WordChoice& choice);

 signals:
  // The user changed a control; choice is what they show now.
  void chosen(const WordChoice& choice);

 private:
  // Each control's object name is its name here.
  QCheckBox* chkCijeli;     // "Cijeli brojevi": the taps as integers of a word
  QSpinBox* sbRijec;        // the word's length, 2 to 32 bits
  QComboBox* cbSkaliranje;  // "bez skaliranja" or "skaliranje 2^k"
};
