#include "fixed_font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <algorithm>
#include <vector>

bool HasEqualAdvances(const QFont& font) {
  // Narrow, wide, punctuation, digits and the space: the report's columns
  // line up only when all of them advance alike.
  static const QString kProbe = QStringLiteral("iMW.,+-=[] 0123456789\u010D\u0161");
  const QFontMetricsF metrics(font);
  const qreal advance = metrics.horizontalAdvance(kProbe.at(0));
  return advance > 0 && std::ranges::all_of(kProbe, [&](QChar c) {
           return metrics.horizontalAdvance(c) == advance;
         });
}

QFont FixedPitchFont(const QString& family, int pixelSize) {
  // Fontconfig does not flag every monospaced family as fixed-pitch (Noto
  // Sans Mono is not), so the glyphs' advances decide, not the flag.
  const auto sized = [pixelSize](QFont font) {
    font.setPixelSize(pixelSize);
    return font;
  };
  QFont asked(family);
  asked.setStyleHint(QFont::Monospace);
  asked.setFixedPitch(true);
  std::vector<QFont> candidates{sized(asked),
                                sized(QFontDatabase::systemFont(QFontDatabase::FixedFont))};
  for (const char* known :
       {"Liberation Mono", "DejaVu Sans Mono", "Noto Sans Mono", "Noto Mono", "Ubuntu Mono",
        "Cousine", "Courier New", "Nimbus Mono PS", "FreeMono", "Monospace"}) {
    QFont font(QString::fromLatin1(known));
    font.setStyleHint(QFont::TypeWriter);
    candidates.push_back(sized(font));
  }
  for (const QFont& font : candidates) {
    if (HasEqualAdvances(font)) return font;
  }
  return candidates[1];  // no monospaced family at all: the system's choice
}
