// Drives the wizard window through its buttons and fields as a user would,
// finding them by their object names; shared by the window's tests.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAnyStringView>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "controls.h"
#include "korvena/report.h"
#include "line_collector.h"
#include "main.h"
#include "report_view.h"
#include "spin_edit.h"

// The control of type T among root's children whose object name is name.
// A missing one ends the test run with a fatal error that names it.
template <typename T>
T* Control(const QObject& root, QAnyStringView name) {
  T* control = root.findChild<T*>(name.toString());
  if (control == nullptr) {
    qFatal("%s has no %s named %s", qPrintable(root.objectName()), T::staticMetaObject.className(),
           qPrintable(name.toString()));
  }
  return control;
}

// The report the engine writes for a request with separator ",", lines
// joined by lineEnd, the last one ended too when endLast.
inline QString EngineReport(const korvena::DesignRequest& request,
                            const QString& lineEnd = QStringLiteral("\n"), bool endLast = false) {
  korvena::LineCollector lines;
  if (const auto plan = korvena::PlanDesign(request))
    korvena::WriteReport(request, *plan, ",", lines);
  QStringList joined;
  for (const std::string& line : lines.lines) joined << QString::fromStdString(line);
  return joined.join(lineEnd) + (endLast ? lineEnd : QString());
}

// Low-pass, F1 1500, F2 2500, Df 500, Fs 8000, 50 dB: the fields' defaults.
// What a reader that opens the FIFO at path gets after a while in which a
// writer still waiting on it would have opened it and written: the bytes
// read, 0 when none came, -1 when the FIFO cannot be opened.
inline ssize_t BytesAFifoGives(const QString& path) {
  const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
  if (reader < 0) return -1;
  QTest::qWait(300);
  char buffer[4096];
  const ssize_t got = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  return got;
}

inline korvena::DesignRequest DefaultRequest() {
  return {korvena::FilterKind::LowPass, 8000, 1500, 2500, 500, 50};
}

// Runs act once on the first modal window of type T that is active from now
// on, as soon as it is: a dialog opened after work on a worker, too.
template <typename T>
class OnceModal {
 public:
  explicit OnceModal(std::function<void(T&)> act) : act_(std::move(act)) {
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
        poll_.stop();
        ran_ = true;
        act_(*modal);
      }
    });
    poll_.start();
  }
  bool Ran() const { return ran_; }

 private:
  std::function<void(T&)> act_;
  QTimer poll_;
  bool ran_ = false;
};

// Clicks "Prekini" of the first progress dialog that shows from now on, as
// soon as it shows: a long task started afterwards is stopped by the user.
class StopWhenShown {
 public:
  StopWhenShown() {
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<QProgressDialog*>(window);
        if (!progress || !progress->isVisible()) continue;
        for (auto* button : progress->findChildren<QPushButton*>()) {
          if (button->text() == u"Prekini") {
            poll_.stop();
            QTest::mouseClick(button, Qt::LeftButton);
            clicked_ = true;
            return;
          }
        }
      }
    });
    poll_.start();
  }
  bool Clicked() const { return clicked_; }

 private:
  QTimer poll_;
  bool clicked_ = false;
};

// The window, shown and active, with the messages it shows collected.
class Wizard {
 public:
  Wizard() {
    window.SetMessageDisplay([this](const QString& text) { messages << text; });
    window.show();
    window.activateWindow();
  }
  bool Ready() { return QTest::qWaitForWindowActive(&window); }

  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  void Next(int times = 1) {
    for (int i = 0; i < times; ++i) Click(Control<FlatButton>(window, "btnNaprijed"));
  }

  // Selects the field's text and types over it; an empty text clears it.
  // A field behind another panel can only be reached from the keyboard.
  void Type(SpinEdit* field, const QString& text) {
    if (field->isVisible()) QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 10));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
      QTest::keyClick(field, Qt::Key_Delete);
    } else {
      QTest::keyClicks(field, text);
    }
  }

  // Plays actions: N(ext), B(ack), R (new filter), X (exit), C(opy), a
  // radio button by name, or "field=text" to type into a field.
  void Play(const QStringList& actions) {
    for (const QString& action : actions) {
      if (action == u"N") {
        Next();
      } else if (action == u"B") {
        Click(Control<FlatButton>(window, "btnNazad"));
      } else if (action == u"R") {
        Click(Control<FlatButton>(window, "btnNoviFilter"));
      } else if (action == u"X") {
        Click(Control<FlatButton>(window, "btnIzlaz"));
      } else if (action == u"C") {
        Click(Control<FlatButton>(window, "btnCopy"));
      } else if (action.startsWith(u"rbTip")) {
        auto* radio = Control<QRadioButton>(window, action);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
      } else {
        const QStringList parts = action.split(u'=');
        QCOMPARE(parts.size(), 2);
        Type(Control<SpinEdit>(window, parts[0]), parts[1]);
      }
    }
  }

  // The panel the user sees: the one found under a point that no control
  // inside any panel covers.
  QString FrontPanel() {
    QWidget* hit = window.childAt(QPoint(144 + 270, 32 + 182));
    return qobject_cast<QGroupBox*>(hit) ? hit->objectName() : QString();
  }

  // The report box of step 5.
  ReportView* Box() const { return Control<ReportView>(window, "txtRjesenje"); }

  // The report the box shows, lines joined by '\n' (a short one: every line is
  // asked for).
  QString Report() const {
    const ReportView* box = Box();
    QStringList lines;
    for (std::int64_t i = 0; i < box->LineCount(); ++i) lines << box->LineText(i);
    return lines.join(u'\n');
  }

  TfrmMain window;
  QStringList messages;
};
