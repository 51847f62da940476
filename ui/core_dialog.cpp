/*
 * Asks for the sample widths and the design name of an export and remembers the accepted answers.
 * AskCoreDetails runs the dialog modally and stores its Details() in the one static object behind
 * LastCoreDetails(), from which the next dialog takes its opening values; a cancel leaves that
 * object as it was. Offered and typed names go through the same NameProblemText check. The flag
 * outputChosen_ links the two widths: it decides whether the output follows the input and whether
 * Details() reports an output width at all.
 */
#include "core_dialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "dialog_parts.h"
#include "korvena/fir_core.h"

namespace {

std::string ToStd(const QString& text) { return text.toUtf8().toStdString(); }

QSpinBox* MakeBitsField(QWidget* parent, const char* name, int most) {
  auto* field = new QSpinBox(parent);
  field->setObjectName(QString::fromLatin1(name));
  // Later setValue calls are clamped to this range, so a remembered width outside it is pulled to
  // the nearest limit.
  field->setRange(korvena::kMinSampleBits, most);
  field->setSuffix(QStringLiteral(" bita"));
  return field;
}

}  // namespace

korvena::ExportDetails& LastCoreDetails() {
  static korvena::ExportDetails last;
  return last;
}

QString NameProblemText(const QString& name) {
  const QString quoted = QStringLiteral("„%1“").arg(name);
  // There is no default case: a problem value without a case of its own reaches the final return,
  // and the empty text counts as a usable name.
  switch (korvena::CheckDesignName(ToStd(name))) {
    case korvena::NameProblem::None: return {};
    case korvena::NameProblem::NotAnIdentifier:
      return QStringLiteral(
          "Naziv počinje slovom, a dalje ima slova, cifre i pojedinačne podvlake (_), ne na "
          "kraju.");
    case korvena::NameProblem::VhdlKeyword:
      return QStringLiteral("%1 je rezervisana riječ VHDL-a.").arg(quoted);
    case korvena::NameProblem::VerilogKeyword:
      return QStringLiteral("%1 je ključna riječ Veriloga ili SystemVeriloga.").arg(quoted);
    case korvena::NameProblem::CKeyword:
      return QStringLiteral("%1 je ključna riječ C-a ili C++-a.").arg(quoted);
    case korvena::NameProblem::UsedInFiles:
      return QStringLiteral("%1 je naziv koji generisani fajlovi već koriste.").arg(quoted);
  }
  return {};
}

QString OfferedName(const QString& path, bool bench) {
  QString base = QFileInfo(path).completeBaseName();
  // For a bench, "fir_tb.vhd" gives "fir"; without the bench flag it stays "fir_tb". A file called
  // just "_tb.v" leaves nothing here, and the name used last is offered.
  if (bench && base.endsWith(QStringLiteral("_tb"))) base.chop(3);
  if (!base.isEmpty() && NameProblemText(base).isEmpty()) return base;
  return QString::fromStdString(LastCoreDetails().name);
}

CoreDialog::CoreDialog(korvena::IntegerWord word, const QString& path, bool bench, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("dlgJezgro"));
  setWindowTitle(bench ? QStringLiteral("Testna klupa FIR jezgra") : QStringLiteral("FIR jezgro"));
  const korvena::ExportDetails& last = LastCoreDetails();

  lblRijec = MakeLine(this, "lblRijec");
  lblRijec->setText(QStringLiteral("Koeficijenti: cijeli brojevi od %1 bita, %2 (iz kontrola "
                                   "ispod grafika).")
                        .arg(word.bits)
                        .arg(word.scaling == korvena::Scaling::None
                                 ? QStringLiteral("bez skaliranja")
                                 : QStringLiteral("skaliranje 2^k")));
  sbUlaz = MakeBitsField(this, "sbUlaz", korvena::kMaxSampleBits);
  sbUlaz->setToolTip(QStringLiteral("Širina ulaza in_sample, dvojni komplement."));
  sbUlaz->setValue(last.inputBits);
  sbIzlaz = MakeBitsField(this, "sbIzlaz", korvena::kMaxOutputBits);
  sbIzlaz->setToolTip(
      QStringLiteral("Širina izlaza out_sample; izlaz je na skali ulaza, zaokružen pola naviše "
                     "i ograničen na ovu širinu."));
  sbIzlaz->setValue(last.outputBits.value_or(last.inputBits));
  // Both widths are set before the signals are connected, so restoring them does not count as a
  // choice by the user. With 16 bits remembered and no output width, W opens at 16 and still
  // follows X; with a remembered output of 20 it stays at 20.
  outputChosen_ = last.outputBits.has_value();
  txtNaziv = new QLineEdit(OfferedName(path, bench), this);
  txtNaziv->setObjectName(QStringLiteral("txtNaziv"));
  txtNaziv->setToolTip(
      QStringLiteral("Naziv entiteta ili modula; Verilator traži da se fajl zove isto."));
  lblNaziv = MakeLine(this, "lblNaziv");
  QPalette red = lblNaziv->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  lblNaziv->setPalette(red);

  // W follows X until the user sets it.
  connect(sbUlaz, &QSpinBox::valueChanged, this, [this](int bits) {
    if (outputChosen_) return;
    // Without the blocker this setValue would emit valueChanged, set outputChosen_ and end the
    // following after the first change of X.
    const QSignalBlocker quiet(sbIzlaz);
    sbIzlaz->setValue(bits);
  });
  // Once set, the flag stays set for this dialog, even if W is brought back to the value of X.
  connect(sbIzlaz, &QSpinBox::valueChanged, this, [this] { outputChosen_ = true; });
  connect(txtNaziv, &QLineEdit::textChanged, this, &CoreDialog::Check);

  buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("btnJezgro"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Ulaz (X):"), sbUlaz);
  form->addRow(QStringLiteral("Izlaz (W):"), sbIzlaz);
  form->addRow(QStringLiteral("Naziv:"), txtNaziv);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblRijec);
  layout->addLayout(form);
  layout->addWidget(lblNaziv);
  layout->addWidget(buttons);
  // The textChanged signal reports only later edits, so the opening name is checked here, after
  // the label and buttons that Check() uses exist.
  Check();
}

void CoreDialog::Check() {
  const QString problem = NameProblemText(txtNaziv->text());
  lblNaziv->setText(problem);
  lblNaziv->setVisible(!problem.isEmpty());
  // QDialog does not press a disabled default button, so Enter cannot accept a refused name
  // either.
  buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

korvena::ExportDetails CoreDialog::Details() const {
  korvena::ExportDetails details;
  details.name = ToStd(txtNaziv->text());
  details.inputBits = sbUlaz->value();
  // An output width that merely followed X is left empty, so the next dialog opens with W
  // following again.
  if (outputChosen_) details.outputBits = sbIzlaz->value();
  return details;
}

std::optional<korvena::ExportDetails> AskCoreDetails(QWidget* parent, korvena::IntegerWord word,
                                                     const QString& path, bool bench) {
  CoreDialog dialog(word, path, bench, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  LastCoreDetails() = dialog.Details();
  return LastCoreDetails();
}
