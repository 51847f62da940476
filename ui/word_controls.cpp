#include "word_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <iterator>

#include "korvena/fixed_point.h"

namespace {

// The scaling list's entries, in this order.
constexpr korvena::Scaling kScalings[] = {korvena::Scaling::None, korvena::Scaling::Pow2};

// The word's length field: Enter takes the number typed and leaves the
// dialog open, rather than pressing its default button too.
class WordSpin : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    QSpinBox::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) event->accept();
  }
};

}  // namespace

WordChoice& LastWordChoice() {
  static WordChoice last;
  return last;
}

WordControls::WordControls(QWidget* parent) : QWidget(parent) {
  // Floating point unless "Cijeli brojevi" is ticked.
  chkCijeli = new QCheckBox(QStringLiteral("Cijeli brojevi od"), this);
  chkCijeli->setObjectName(QStringLiteral("chkCijeli"));
  chkCijeli->setToolTip(QStringLiteral("Bez kvačice koeficijenti su brojevi s pomičnim zarezom."));
  sbRijec = new WordSpin(this);
  sbRijec->setObjectName(QStringLiteral("sbRijec"));
  sbRijec->setRange(korvena::kMinWordBits, korvena::kMaxWordBits);
  sbRijec->setSuffix(QStringLiteral(" bita"));
  // A number typed counts once it is whole: Enter, or the focus leaving.
  sbRijec->setKeyboardTracking(false);
  cbSkaliranje = new QComboBox(this);
  cbSkaliranje->setObjectName(QStringLiteral("cbSkaliranje"));
  for (const korvena::Scaling scaling : kScalings) {
    cbSkaliranje->addItem(scaling == korvena::Scaling::None ? QStringLiteral("bez skaliranja")
                                                            : QStringLiteral("skaliranje 2^k"));
  }
  const auto changed = [this] {
    const WordChoice choice = Choice();
    Show(choice);
    emit chosen(choice);
  };
  connect(chkCijeli, &QCheckBox::toggled, this, changed);
  connect(sbRijec, &QSpinBox::valueChanged, this, changed);
  connect(cbSkaliranje, &QComboBox::currentIndexChanged, this, changed);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(chkCijeli);
  row->addWidget(sbRijec);
  row->addWidget(cbSkaliranje);
  row->addStretch();
  // As tall as its controls, as a row of them in the dialog's own layout.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

WordChoice WordControls::Choice() const {
  const int scaling =
      std::clamp(cbSkaliranje->currentIndex(), 0, static_cast<int>(std::size(kScalings)) - 1);
  return WordChoice{chkCijeli->isChecked(), {sbRijec->value(), kScalings[scaling]}};
}

void WordControls::Show(const WordChoice& choice) {
  const QSignalBlocker quietBox(chkCijeli);
  const QSignalBlocker quietBits(sbRijec);
  const QSignalBlocker quietScaling(cbSkaliranje);
  chkCijeli->setChecked(choice.integers);
  sbRijec->setValue(choice.word.bits);
  const auto scaling = std::find(std::begin(kScalings), std::end(kScalings), choice.word.scaling);
  cbSkaliranje->setCurrentIndex(static_cast<int>(scaling - std::begin(kScalings)));
  // The word's controls mean something with integers only.
  sbRijec->setEnabled(choice.integers);
  cbSkaliranje->setEnabled(choice.integers);
}
