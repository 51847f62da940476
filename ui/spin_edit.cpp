#include "spin_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>
#include <algorithm>
#include <optional>

#include "korvena/whole_number.h"

namespace {

constexpr int kArrowWidth = 15;

// The text as a whole number; characters outside Latin-1 turn into '?', which no number holds.
std::optional<std::int32_t> ParseInteger(const QString& text) {
  const QByteArray latin = text.toLatin1();
  return korvena::ParseWholeNumber({latin.constData(), static_cast<std::size_t>(latin.size())});
}

QToolButton* MakeArrow(Qt::ArrowType arrow, const char* name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setArrowType(arrow);
  button->setFocusPolicy(Qt::NoFocus);
  button->setCursor(Qt::ArrowCursor);
  button->setAutoRepeat(true);
  button->setAutoRepeatDelay(SpinEdit::kRepeatDelayMs);
  button->setAutoRepeatInterval(SpinEdit::kRepeatIntervalMs);
  return button;
}

}  // namespace

SpinEdit::SpinEdit(std::int32_t minimum, std::int32_t maximum, std::int32_t value, QWidget* parent)
    : QLineEdit(parent),
      minimum_(minimum),
      maximum_(maximum),
      up_(MakeArrow(Qt::UpArrow, "up", this)),
      down_(MakeArrow(Qt::DownArrow, "down", this)) {
  setTextMargins(0, 0, kArrowWidth, 0);
  SetValue(value);
  // An auto-repeating button emits pressed() at once and again on every
  // repeat, so the value moves as soon as the arrow goes down.
  connect(up_, &QToolButton::pressed, this, [this] {
    setFocus(Qt::MouseFocusReason);
    StepBy(1);
  });
  connect(down_, &QToolButton::pressed, this, [this] {
    setFocus(Qt::MouseFocusReason);
    StepBy(-1);
  });
}

std::int32_t SpinEdit::Value() const { return WholeValue().value_or(minimum_); }

std::optional<std::int32_t> SpinEdit::WholeValue() const { return ParseInteger(text()); }

void SpinEdit::SetValue(std::int32_t value) {
  setText(QString::number(std::clamp(value, minimum_, maximum_)));
}

void SpinEdit::StepBy(int delta) {
  const std::int64_t next = std::int64_t{Value()} + delta;
  SetValue(static_cast<std::int32_t>(std::clamp<std::int64_t>(next, minimum_, maximum_)));
}

bool SpinEdit::Accepts(QChar typed) const {
  // ASCII digits only: the value is read from them alone.
  return (typed >= u'0' && typed <= u'9') || typed == u'+' || typed == u'-' ||
         QString(typed) == QLocale::system().decimalPoint();
}

void SpinEdit::Refuse() {
  QApplication::beep();
  emit keyRefused();
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up: StepBy(1); return;
    case Qt::Key_Down: StepBy(-1); return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return;  // the field steps by 1 only
    case Qt::Key_Return:
    case Qt::Key_Enter: Refuse(); return;
    default: break;
  }
  // Shortcuts (Ctrl+V, Ctrl+A, ...) and control keys such as Backspace pass.
  const bool shortcut =
      event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const QString typed = event->text();
  if (!shortcut && !typed.isEmpty() && typed.at(0).isPrint()) {
    if (!std::all_of(typed.begin(), typed.end(), [this](QChar c) { return Accepts(c); })) {
      Refuse();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
  // Switching to another program or opening a context menu is not leaving
  // the field.
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
    if (const auto value = ParseInteger(text());
        value && (*value < minimum_ || *value > maximum_)) {
      SetValue(*value);
    }
  }
  QLineEdit::focusOutEvent(event);
}

void SpinEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  // The arrows sit inside the frame, on the right, one above the other.
  const int frame = 2;
  const int inner = height() - 2 * frame;
  const int upHeight = inner / 2;
  const int x = width() - frame - kArrowWidth;
  up_->setGeometry(x, frame, kArrowWidth, upHeight);
  down_->setGeometry(x, frame + upHeight, kArrowWidth, inner - upHeight);
}
