// Renders each step of the wizard, the working of the default design, the
// response dialog of the default design and of one that falls short, and the
// message of a refused step 3 to PNG files in the folder given as the only
// argument.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>
#include <cstdio>

#include "controls.h"
#include "main.h"
#include "message_box.h"
#include "response_dialog.h"
#include "spin_edit.h"
#include "toolkit_language.h"

namespace {

// The control of type T among root's children whose object name is name; the
// run ends with a fatal error that names it when there is none.
template <typename T>
T* Find(const QObject& root, const char* name) {
  T* control = root.findChild<T*>(QString::fromLatin1(name));
  if (control == nullptr) qFatal("no %s named %s", T::staticMetaObject.className(), name);
  return control;
}

bool Save(QWidget& widget, const QDir& folder, const QString& name) {
  QApplication::processEvents();
  const QString path = folder.filePath(name);
  if (!widget.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// Opens the response dialog of step 5, shows its view number `view` and
// saves it. The dialog is modal, so it is saved and closed from inside its
// own event loop.
bool SaveResponse(TfrmMain& window, const QDir& folder, const QString& name, int view = 0) {
  bool saved = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      if (view != 0) Find<QTabBar>(*dialog, "tabPrikaz")->setCurrentIndex(view);
      saved = Save(*dialog, folder, name);
      dialog->close();
    }
  });
  Find<FlatButton>(window, "btnOdziv")->click();
  return saved;
}

// Opens the working of step 5's design ("Postupak") and saves it, from
// inside the modal dialog's event loop.
bool SaveWorking(TfrmMain& window, const QDir& folder, const QString& name) {
  bool saved = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      saved = Save(*dialog, folder, name);
      dialog->close();
    }
  });
  Find<FlatButton>(window, "btnPostupak")->click();
  return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  InstallToolkitTranslation(application);
  QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvena_screenshots FOLDER\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));

  TfrmMain window;
  QStringList messages;
  window.SetMessageDisplay([&messages](const QString& text) { messages << text; });
  window.show();

  auto* next = Find<FlatButton>(window, "btnNaprijed");
  auto* attenuation = Find<SpinEdit>(window, "seSlabljenje");
  bool ok = Save(window, folder, QStringLiteral("step1.png"));
  for (int step = 2; step <= 5; ++step) {
    next->click();
    ok = Save(window, folder, QStringLiteral("step%1.png").arg(step)) && ok;
  }

  // The working of the default design, opened from step 5.
  ok = SaveWorking(window, folder, QStringLiteral("working.png")) && ok;

  // The response of the default design, opened from step 5.
  ok = SaveResponse(window, folder, QStringLiteral("response.png")) && ok;

  // A design that falls short: Hamming N 53 at 53 dB. The dialog offers the
  // shortest design that attains the request.
  Find<FlatButton>(window, "btnNazad")->click();
  attenuation->setText(QStringLiteral("53"));
  next->click();
  ok = SaveResponse(window, folder, QStringLiteral("response_short.png")) && ok;
  attenuation->setText(QStringLiteral("50"));

  // The same design stored as integers of 12 bits, scaled by a power of two:
  // their response over the doubles'.
  LastWordChoice() = WordChoice{true, {12, korvena::Scaling::Pow2}};
  ok = SaveResponse(window, folder, QStringLiteral("response_integers.png")) && ok;
  LastWordChoice() = WordChoice{};

  // Two more of its views: the group delay and the impulse response.
  ok = SaveResponse(window, folder, QStringLiteral("response_group_delay.png"), 3) && ok;
  ok = SaveResponse(window, folder, QStringLiteral("response_impulse.png"), 4) && ok;

  // Back to step 3 with an f1 the low-pass check refuses.
  Find<FlatButton>(window, "btnNoviFilter")->click();
  next->click();
  next->click();
  Find<SpinEdit>(window, "seF1")->setText(QStringLiteral("3600"));
  next->click();
  if (messages.size() != 1) return 1;
  const auto box = CreateMessageBox(messages.front(), &window);
  box->show();
  ok = Save(*box, folder, QStringLiteral("refusal.png")) && ok;
  return ok ? 0 : 1;
}
