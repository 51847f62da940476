/*
 * Lays out seven text lines once and then only refills, shows or hides them. The constructor fixes
 * their order and the wording of both warnings, while Show turns a design's summary into the text
 * of the rest. Show can be called repeatedly, since it sets anew each text and visibility that
 * depends on the design.
 */
#include "figures_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include "dialog_parts.h"

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

FiguresPanel::FiguresPanel(QWidget* parent) : QWidget(parent) {
  lblTrazeno = MakeLine(this, "lblTrazeno");
  lblPostignuto = MakeLine(this, "lblPostignuto");
  lblDuzinaRijeci = MakeLine(this, "lblDuzinaRijeci");
  lblDuzinaRijeci->hide();
  lblValovitost = MakeLine(this, "lblValovitost");
  lblKasnjenje = MakeLine(this, "lblKasnjenje");
  lblUpozorenje = MakeLine(this, "lblUpozorenje");
  lblUpozorenje->setText(Text(korvena::kMsgAttenuationNotMet));
  QPalette warning = lblUpozorenje->palette();
  // This changes a copy, so nothing turns red until setPalette hands it back; the same copy then
  // serves the second warning.
  warning.setColor(QPalette::WindowText, Qt::red);
  lblUpozorenje->setPalette(warning);
  lblUpozorenjeIzvjestaj = MakeLine(this, "lblUpozorenjeIzvjestaj");
  lblUpozorenjeIzvjestaj->setText(Text(korvena::kMsgPrintedNotMet));
  lblUpozorenjeIzvjestaj->setPalette(warning);
  lblUpozorenjeIzvjestaj->hide();

  auto* lines = new QVBoxLayout(this);
  lines->setContentsMargins(0, 0, 0, 0);
  for (QLabel* line : {lblTrazeno, lblPostignuto, lblDuzinaRijeci, lblValovitost, lblKasnjenje,
                       lblUpozorenje, lblUpozorenjeIzvjestaj}) {
    lines->addWidget(line);
  }
}

void FiguresPanel::Show(const korvena::DesignSummary& summary, bool fallsShort,
                        const std::string& separator) {
  // Beside the design's attenuation, what its taps attain as integers: Q15's
  // and the printed report's for the doubles, or the chosen word's.
  lblTrazeno->setText(QString::fromStdString(korvena::RequestedLine(summary)));
  lblPostignuto->setText(QString::fromStdString(korvena::AttainedLine(summary, separator)));
  const std::string wordLine = korvena::WordLine(summary);
  lblDuzinaRijeci->setText(QString::fromStdString(wordLine));
  // An empty word line hides its label, because the layout gives a hidden widget no room and so
  // leaves no gap.
  lblDuzinaRijeci->setVisible(!wordLine.empty());
  lblValovitost->setText(QString::fromStdString(korvena::RippleLine(summary, separator)));
  lblKasnjenje->setText(QString::fromStdString(korvena::DelayLine(summary, separator)));
  lblUpozorenje->setVisible(fallsShort);
  lblUpozorenjeIzvjestaj->setVisible(summary.PrintedFallsShort());
}
