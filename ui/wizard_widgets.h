// The wizard's controls as the window places them: labels, panels, radio
// buttons, number fields and flat buttons at fixed places, in the window's
// pixel font.
#pragma once

#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>
#include <cstdint>

#include "controls.h"

class QGroupBox;
class QLabel;
class QRadioButton;
class QWidget;
class SpinEdit;

// The window's fonts are this many pixels high.
inline constexpr int kFontPixels = 11;

// Where each step's panel sits.
inline constexpr QRect kPanelGeometry(144, 32, 273, 185);

QFont PixelFont(const QString& family, bool bold = false);

// A one-line label grows to its text where its given size is too small for
// it in the window's font; a word-wrapped one keeps its size.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry,
                  bool wordWrap = false);

// A step's panel, at kPanelGeometry.
QGroupBox* MakePanel(QWidget* parent, const char* name, const QString& caption);

QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& caption, QRect geometry);

SpinEdit* MakeSpin(QWidget* parent, const char* name, std::int32_t minimum, std::int32_t maximum,
                   std::int32_t value, QRect geometry);

FlatButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                       const QIcon& glyph, QRect geometry,
                       FlatButton::Glyph side = FlatButton::Glyph::Left);
