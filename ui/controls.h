// The window's own small controls: flat buttons with glyphs, the bevel line,
// the busy cursor, and the pictures drawn from the resources.
#pragma once

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>

// A flat button: its border shows only while the mouse is over it or while it
// is held down. Glyph and caption are centred together, the glyph on the left
// or, with Glyph::Right, on the right. It never takes the keyboard focus.
class FlatButton : public QToolButton {
 public:
  enum class Glyph { Left, Right };
  FlatButton(const QString& caption, const QIcon& glyph, Glyph side, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Glyph side_;
};

// A lowered line along the bottom edge of its rectangle.
class Bevel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Shows the busy cursor while it lives.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// Pictures of the resource file (resources/*.svg), drawn at their own size.
namespace pictures {
QPixmap Logo();           // 120 x 210
QIcon NextGlyph();        // 16 x 16, with its grey disabled twin
QIcon BackGlyph();        // 16 x 16, with its grey disabled twin
QIcon ExitGlyph();        // 16 x 16, with its grey disabled twin
QIcon ChipGlyph();        // 16 x 16; the disabled look is derived
QIcon PagesGlyph();       // 16 x 16; the disabled look is derived
QIcon ResponseGlyph();    // 16 x 16; the disabled look is derived
QIcon WarningGlyph();     // 16 x 16; the disabled look is derived
QIcon WorkingGlyph();     // 16 x 16; the disabled look is derived
QIcon ApplicationIcon();  // 32 x 32
}  // namespace pictures
