// The figures under the response plot: the requested and the attained
// attenuation, with integers the fewest bits that attain the request, the
// pass-band ripple and the delay (korvena/summary.h), and the warnings in
// red: the design (or its integers) falls short of the request, the report's
// printed coefficients fall short of it.
#pragma once

#include <QWidget>
#include <string>

#include "korvena/summary.h"

class QLabel;

class FiguresPanel : public QWidget {
  Q_OBJECT

 public:
  explicit FiguresPanel(QWidget* parent = nullptr);

  // Shows the lines of summary in the given decimal separator, and the
  // warning that the design falls short when fallsShort.
  void Show(const korvena::DesignSummary& summary, bool fallsShort, const std::string& separator);

 private:
  // Each line's object name is its name here.
  QLabel* lblTrazeno;              // "Traženo slabljenje: ..."
  QLabel* lblPostignuto;           // "Postignuto slabljenje: ..."
  QLabel* lblDuzinaRijeci;         // "Najmanja dužina riječi: ...", with integers only
  QLabel* lblValovitost;           // "Valovitost propusnog opsega: ..."
  QLabel* lblKasnjenje;            // "Kašnjenje: ..."
  QLabel* lblUpozorenje;           // red; hidden while the design (or the word's integers) attains
  QLabel* lblUpozorenjeIzvjestaj;  // red: the report's printed coefficients fall short
};
