// Start-up of Korvena: the application, the toolkit's words in Croatian, its
// title, the main window (which opens the design file named by the first
// argument, if any: `korvena FILE`) and the message loop, which ends when the
// window is closed.
#include <QApplication>

#include "controls.h"
#include "korvena/file_output.h"
#include "main.h"
#include "toolkit_language.h"

int main(int argc, char* argv[]) {
  // A signal that ends the program mid-export leaves no temporary file.
  korvena::InstallWriteCleanup();
  QApplication application(argc, argv);
  InstallToolkitTranslation(application);
  QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
  QApplication::setWindowIcon(pictures::ApplicationIcon());
  TfrmMain frmMain;
  frmMain.show();
  frmMain.OpenArguments(QApplication::arguments());
  return QApplication::exec();
}
