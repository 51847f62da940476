/*
 * Draws the flat button and the bevel line by hand and turns SVG resources into pixmaps and icons.
 * The picture functions render at fixed pixel sizes on each call, and nothing is cached. A button
 * keeps such an icon, and its paint code asks for the normal or disabled pixmap to suit its state.
 * Cutting the icons and laying out the button share one glyph size, so changing it affects both.
 */
#include "controls.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QSvgRenderer>

namespace {

constexpr int kGlyphSize = 16;
constexpr int kGlyphSpacing = 4;  // between glyph and caption

}  // namespace

FlatButton::FlatButton(const QString& caption, const QIcon& glyph, Glyph side, QWidget* parent)
    : QToolButton(parent), side_(side) {
  setText(caption);
  setIcon(glyph);
  setIconSize(QSize(kGlyphSize, kGlyphSize));
  // Auto-raise makes the style leave out the panel until the mouse is over the button.
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  // Painting places glyph and caption itself; this setting still matters because the size hint
  // then reserves room for both side by side.
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void FlatButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  // The style draws the panel (raised under the mouse, sunken when down);
  // glyph and caption are placed here so that they stay centred together.
  option.text.clear();
  // Only the option is emptied; text() and icon() still hold what is drawn below.
  option.icon = QIcon();
  painter.drawComplexControl(QStyle::CC_ToolButton, option);

  const QPixmap glyph =
      icon().pixmap(QSize(kGlyphSize, kGlyphSize), isEnabled() ? QIcon::Normal : QIcon::Disabled);
  const int textWidth = fontMetrics().horizontalAdvance(text());
  const int contentWidth = kGlyphSize + kGlyphSpacing + textWidth;
  // With a caption 60 pixels wide the content is 80, so in a width of 100 x is 10: a left glyph
  // stands at 10 with text at 30, a right glyph at 74 with text at 10.
  int x = (width() - contentWidth) / 2;
  int y = (height() - kGlyphSize) / 2;
  if (isDown()) {
    ++x;
    ++y;
  }
  const int glyphX = side_ == Glyph::Left ? x : x + textWidth + kGlyphSpacing;
  const int textX = side_ == Glyph::Left ? x + kGlyphSize + kGlyphSpacing : x;
  painter.drawPixmap(glyphX, y, glyph);
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(QRect(textX, isDown() ? 1 : 0, textWidth + 1, height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void Bevel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int bottom = height() - 1;
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(0, bottom - 1, width() - 1, bottom - 1);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(0, bottom, width() - 1, bottom);
}

namespace pictures {
namespace {

QPixmap Render(const QString& path, QSize size) {
  QPixmap pixmap(size);
  // A new pixmap's contents are undefined, so it is cleared before drawing; an SVG that fails to
  // load leaves it transparent.
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(path);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  return pixmap;
}

QIcon Single(const QString& path) { return QIcon(Render(path, QSize(kGlyphSize, kGlyphSize))); }

// A 32 x 16 source: the glyph on the left, its disabled twin on the right.
QIcon Pair(const QString& path) {
  const QPixmap both = Render(path, QSize(2 * kGlyphSize, kGlyphSize));
  QIcon icon;
  icon.addPixmap(both.copy(0, 0, kGlyphSize, kGlyphSize), QIcon::Normal);
  icon.addPixmap(both.copy(kGlyphSize, 0, kGlyphSize, kGlyphSize), QIcon::Disabled);
  return icon;
}

}  // namespace

QPixmap Logo() { return Render(QStringLiteral(":/pictures/logo.svg"), QSize(120, 210)); }
QIcon NextGlyph() { return Pair(QStringLiteral(":/pictures/next.svg")); }
QIcon BackGlyph() { return Pair(QStringLiteral(":/pictures/back.svg")); }
QIcon ExitGlyph() { return Pair(QStringLiteral(":/pictures/exit.svg")); }
QIcon ChipGlyph() { return Single(QStringLiteral(":/pictures/chip.svg")); }
QIcon PagesGlyph() { return Single(QStringLiteral(":/pictures/pages.svg")); }
QIcon ResponseGlyph() { return Single(QStringLiteral(":/pictures/response.svg")); }
QIcon WarningGlyph() { return Single(QStringLiteral(":/pictures/warning.svg")); }
QIcon WorkingGlyph() { return Single(QStringLiteral(":/pictures/working.svg")); }
QIcon ApplicationIcon() {
  return QIcon(Render(QStringLiteral(":/pictures/korvena.svg"), QSize(32, 32)));
}

}  // namespace pictures
