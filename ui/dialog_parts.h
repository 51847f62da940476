// The labels and buttons the response dialog's parts are built of.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>

// A line of plain text named name.
inline QLabel* MakeLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A line of plain text named name that wraps rather than be cut at the
// dialog's edge.
inline QLabel* MakeLine(QWidget* parent, const char* name) {
  QLabel* line = MakeLabel(parent, name);
  line->setWordWrap(true);
  return line;
}

// A button that Enter does not press unless it is made the default.
inline QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}
