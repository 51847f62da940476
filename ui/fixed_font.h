// The report's font: one whose glyphs all advance alike, so that its
// columns line up, whatever fonts the desktop has.
#pragma once

#include <QFont>
#include <QString>

// Whether the glyphs the report uses (letters, digits, punctuation, space)
// all advance alike in font, whatever its fixed-pitch flag says.
bool HasEqualAdvances(const QFont& font);

// The first of family, the system's fixed font and well-known monospaced
// families that resolves to a font with equal advances, at pixelSize.
QFont FixedPitchFont(const QString& family, int pixelSize);
