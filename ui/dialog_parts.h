// The labels and buttons the response dialog's parts are built of, and the
// room its result lines share; the signal dialog takes them too.
#pragma once

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QSpacerItem>
#include <QString>
#include <utility>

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

// Of the result lines, the one last shown: showing one hides the others.
class LastResultOnly : public QObject {
 public:
  LastResultOnly(QList<QLabel*> lines, QObject* parent)
      : QObject(parent), lines_(std::move(lines)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      for (QLabel* line : lines_) {
        if (line != watched) line->hide();
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QList<QLabel*> lines_;
};

// The place the result lines of a dialog share ("Zapisano: …"), the last
// shown hiding the others, in room of rows lines kept for it: a result
// appearing moves no button from under the pointer.
inline QWidget* MakeResultRoom(QWidget* dialog, const QList<QLabel*>& lines, int rows) {
  auto* room = new QWidget(dialog);
  auto* row = new QHBoxLayout(room);
  row->setContentsMargins(0, 0, 0, 0);
  row->addSpacerItem(new QSpacerItem(0, rows * dialog->fontMetrics().lineSpacing(),
                                     QSizePolicy::Fixed, QSizePolicy::Fixed));
  auto* shared = new QGridLayout;
  row->addLayout(shared, 1);
  auto* lastOnly = new LastResultOnly(lines, dialog);
  for (QLabel* line : lines) {
    line->installEventFilter(lastOnly);
    shared->addWidget(line, 0, 0);
  }
  return room;
}
