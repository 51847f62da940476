// Step 5's "Postupak": the working of the design shown (korvena/working.h),
// got on the road as korvena-report --working gets it, off the window's
// thread for a long design, and shown typeset in a dialog of its own, with
// "Kopiraj" to copy the lines as the command line prints them.
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "korvena/design.h"
#include "korvena/design_options.h"

class QPushButton;
class QTextBrowser;

// The working's marked lines (korvena::WorkingMarkedLines) as rich text:
// each line a paragraph, the title and the numbered section titles bold (the
// title's underline left out), the indented lines indented, subscripts
// lowered and exponents raised. Every other character stays as the line
// has it.
QString WorkingHtml(const std::vector<std::string>& lines);

// The marked lines as korvena-report --working prints them: each ended by "\n".
QString WorkingText(const std::vector<std::string>& lines);

// The working of request designed by plan as options made it, numbers with
// decimalSeparator, marked, as the road writes it (OutputKind::Working),
// with the check measured. Long designs are worked out on a worker with progress and
// "Prekini" (RunSizedTask, as the response dialog measures); empty when the
// user stopped it or the road refused.
std::optional<std::vector<std::string>> MakeWorking(QWidget* parent,
                                                    const korvena::DesignRequest& request,
                                                    const korvena::DesignPlan& plan,
                                                    const korvena::DesignOptions& options,
                                                    const std::string& decimalSeparator);

class WorkingDialog : public QDialog {
  Q_OBJECT

 public:
  WorkingDialog(std::vector<std::string> lines, QWidget* parent);

  // "Kopiraj": the whole working on the clipboard as WorkingText.
  void CopyAll();

 private:
  std::vector<std::string> lines_;
  QTextBrowser* txtPostupak;
  QPushButton* btnKopiraj;
  QPushButton* btnZatvori;
};

// Makes the working (MakeWorking) and shows it in a modal WorkingDialog;
// nothing when it was stopped.
void ShowWorkingDialog(QWidget* parent, const korvena::DesignRequest& request,
                       const korvena::DesignPlan& plan, const korvena::DesignOptions& options,
                       const std::string& decimalSeparator);
