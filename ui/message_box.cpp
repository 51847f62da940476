#include "message_box.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

#include "main.h"

namespace {

// The window flags of a message box: a title and a close button, nothing to
// minimise or maximise.
constexpr Qt::WindowFlags kMessageBoxFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                             Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                             Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// A message box whose frame is centred on the screen rather than on its
// parent. A window manager frames the box only after it is shown, so it is
// placed first with the frame of the main window as the likely one, and
// placed again should its own frame turn out another once it is active.
class ScreenCentredMessageBox final : public QMessageBox {
 public:
  ScreenCentredMessageBox(const QString& text, QWidget* parent)
      : QMessageBox(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle), text,
                    QMessageBox::Ok, parent, kMessageBoxFlags) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    Centre();
  }
  bool event(QEvent* event) override {
    const bool handled = QMessageBox::event(event);
    if (event->type() == QEvent::WindowActivate && FrameMargins() != centredWith_) Centre();
    return handled;
  }

 private:
  // The box's own frame margins once the window manager has framed it; until
  // then the main window's.
  QMargins FrameMargins() const {
    QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    if (margins.isNull() && main && main->windowHandle()) {
      margins = main->windowHandle()->frameMargins();
    }
    return margins;
  }

  void Centre() {
    const QScreen* shown = screen();
    if (shown == nullptr) return;
    centredWith_ = FrameMargins();
    const QRect area = shown->geometry();
    const QSize frame = size().grownBy(centredWith_);
    // setGeometry places the client area, inside the frame.
    setGeometry(QRect(QPoint(area.x() + (area.width() - frame.width()) / 2 + centredWith_.left(),
                             area.y() + (area.height() - frame.height()) / 2 + centredWith_.top()),
                      size()));
  }

  QMargins centredWith_;
};

}  // namespace

std::unique_ptr<QMessageBox> CreateMessageBox(const QString& text, QWidget* parent) {
  auto box = std::make_unique<ScreenCentredMessageBox>(text, parent);
  box->setTextFormat(Qt::PlainText);
  // With a single button, OK is both the default (Enter) and the escape (Esc).
  box->setDefaultButton(QMessageBox::Ok);
  box->setEscapeButton(QMessageBox::Ok);
  // Some styles give dialog buttons an icon; OK here is a word only.
  box->button(QMessageBox::Ok)->setIcon(QIcon());
  return box;
}
