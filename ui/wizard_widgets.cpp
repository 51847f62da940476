/*
 * Builds each control as a child of parent, which then owns it, gives it name as its object name
 * and puts it at a fixed place without a layout.
 */
#include "wizard_widgets.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "spin_edit.h"

QFont PixelFont(const QString& family, bool bold) {
  QFont font(family);
  // Pixels rather than points keep the text's size in step with the fixed geometry, whatever the
  // screen's resolution in dots per inch.
  font.setPixelSize(kFontPixels);
  font.setBold(bold);
  return font;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                  bool wordWrap) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(wordWrap);
  // Width and height grow separately: 50 x 13 with a hint of 62 x 11 becomes 62 x 13. The hint
  // goes by the font the label has at this point, so one set later is not allowed for.
  if (!wordWrap) geometry.setSize(geometry.size().expandedTo(label->sizeHint()));
  label->setGeometry(geometry);
  return label;
}

QGroupBox* MakePanel(QWidget* parent, const char* name, const QString& caption) {
  auto* panel = new QGroupBox(caption, parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setGeometry(kPanelGeometry);
  return panel;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  auto* radio = new QRadioButton(caption, parent);
  radio->setObjectName(QString::fromLatin1(name));
  radio->setGeometry(geometry);
  return radio;
}

SpinEdit* MakeSpin(QWidget* parent, const char* name, std::int32_t minimum, std::int32_t maximum,
                   std::int32_t value, QRect geometry) {
  auto* spin = new SpinEdit(minimum, maximum, value, parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setGeometry(geometry);
  return spin;
}

FlatButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                       const QIcon& glyph, QRect geometry, FlatButton::Glyph side) {
  auto* button = new FlatButton(caption, glyph, side, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(geometry);
  return button;
}
