// Korvena's one window, TfrmMain, a five-step wizard.
//
// Step 1 introduces the program, step 2 takes the filter kind, step 3 the
// frequencies (with a picture of the bands they give), step 4 the
// attenuation, and step 5 shows the design report, its response ("Odziv
// filtra") and its working ("Postupak").
// The window holds no design logic: it reads its controls, asks the engine
// (korvena/engine.h) to check and design the request, and shows what comes
// back. Its state is Step, the values of the controls, and the design whose
// report the box shows (for the copy, the response and the design file).
// Ctrl+O, a file given at start-up and a file dropped on the window open a
// design file (.korvena); Ctrl+S at step 5 saves the design shown as one.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "korvena/design.h"
#include "korvena/design_file.h"

class BandDiagram;
class Bevel;
class FlatButton;
class QFrame;
class QGroupBox;
class QLabel;
class QMessageBox;
class QDragEnterEvent;
class QDropEvent;
class QRadioButton;
class QShortcut;
class QStatusBar;
class ReportView;
class SpinEdit;

// The application title: the caption of every message box.
inline constexpr char kApplicationTitle[] = "Korvena";

// Designs of up to this many coefficients are measured as step 5 shows them,
// so that "Odziv filtra" tells at once whether they attain the request.
inline constexpr std::int32_t kMaxJudgedCoefficients = 100000;
// The share of opening a design file's progress that reading it takes; its
// check takes the rest.
inline constexpr double kDesignFileReadShare = 0.5;

// Why the report of a planned design is not shown, or an empty string when
// it is: there is no plan when N does not fit a 32-bit count.
QString DesignRefusal(const std::optional<korvena::DesignPlan>& plan);

// Why `lines` lines of the report were not copied: too many for the clipboard.
QString CopyRefusal(std::int64_t lines);

// A design as the report box shows it: the request, its plan, the decimal
// separator of its coefficients, and how the plan was made, as a design file
// records it.
struct ShownDesign {
  korvena::DesignRequest request;
  korvena::DesignPlan plan;
  std::string decimalSeparator;
  korvena::DesignOptions options;
};

class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  // Shows one message to the user and returns once it has been read.
  using MessageDisplay = std::function<void(const QString& text)>;

  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // Replaces the modal message boxes, e.g. to collect the messages instead.
  void SetMessageDisplay(MessageDisplay display) { showMessage_ = std::move(display); }

  // The step the wizard is at, 1 to 5.
  std::int32_t CurrentStep() const { return Step; }

  // Reads the design file at path and shows its design at step 5, the fields
  // of steps 2 to 4 filled from its request; a file that cannot be read or
  // that ReadDesignFile refuses is named in a message and the wizard stays as
  // it was. Returns whether the design is shown.
  bool OpenDesignFile(const QString& path);
  // Opens the design file the program's arguments name after its own name
  // (`korvena FILE`); nothing without one.
  void OpenArguments(const QStringList& arguments);

 public slots:
  void FormCreate();
  void btnNaprijedClick();
  void btnNazadClick();
  void btnNoviFilterClick();
  void btnIzlazClick();
  void btnCopyClick();
  void btnOdzivClick();
  // Shows how the design in the report box was worked out.
  void btnPostupakClick();
  // Ctrl+O: asks for a design file and opens it.
  void OpenDesignClick();
  // Ctrl+S at step 5: asks for a file and saves the design shown there.
  void SaveDesignClick();

 protected:
  // A local file dragged over the window may be dropped; dropped, it opens.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The controls, in the order the tab key takes them: the frame with its
  // buttons, the steps' panels, the status line; then their signals.
  void CreateControls();
  void CreateFrame();
  void CreateSteps();
  void CreateStatusLine();
  void Connect();
  void ShowStep();
  void BringToFront(QGroupBox* panel);
  // Step 3's fields say what each edge is for the chosen kind.
  void ShowEdgeTips();
  // Step 3's picture follows the kind and the fields as they change.
  void ShowBands();
  korvena::FilterKind Kind() const;
  korvena::DesignRequest ReadRequest() const;
  // Whether each frequency field the kind reads holds a whole number.
  bool FrequenciesWhole() const;
  bool CheckFrequencies();
  bool CheckAttenuation();
  std::optional<ShownDesign> PlanReport();
  void ShowReport(const ShownDesign& design);
  void ShowAttainment(const ShownDesign& design);

  std::int32_t Step = 0;
  std::optional<ShownDesign> shownDesign_;  // the design whose report the box shows
  // The design "Postigni traženo slabljenje" put in the report box, shown
  // again at step 5 while the fields still ask for its request.
  std::optional<ShownDesign> metDesign_;
  MessageDisplay showMessage_;

  // Controls in creation order; a later one lies on top of an earlier one.
  // Each control's object name is its name here.
  QFrame* shOkvir;
  QLabel* imgLogo;
  Bevel* bvlLinija;
  FlatButton* btnNaprijed;
  FlatButton* btnNazad;
  FlatButton* btnIzlaz;
  QLabel* lblNaslov;
  FlatButton* btnNoviFilter;
  QGroupBox* boxKorak1;
  QLabel* lblKorak1;
  QGroupBox* boxKorak2;
  QLabel* lblKorak2;
  QRadioButton* rbTip1;
  QRadioButton* rbTip2;
  QRadioButton* rbTip3;
  QRadioButton* rbTip4;
  QGroupBox* boxKorak3;
  QLabel* lblKorak3GF;
  QLabel* lblKorak3f1;
  SpinEdit* seF1;
  QLabel* lblKorak3F1HZ;
  QLabel* lblKorak3f2;
  SpinEdit* seF2;
  QLabel* lblKorak3F2HZ;
  QLabel* lblKorak3DF;
  QLabel* lblKorak3dff;
  SpinEdit* seDF;
  QLabel* lblKorak3dfHZ;
  QLabel* lblKorak3Fs;
  QLabel* lblKorak3fss;
  SpinEdit* seFS;
  QLabel* lblKorak3FsHZ;
  // The bands the fields ask for, to scale once the checks accept them.
  BandDiagram* pbOpsezi;
  QGroupBox* boxKorak4;
  QLabel* Label1;
  SpinEdit* seSlabljenje;
  QLabel* Label2;
  QGroupBox* boxKorak5;
  FlatButton* btnCopy;
  ReportView* txtRjesenje;
  // Opens the response of the design in the report box; a warning glyph and
  // a red caption when the design falls short of the request.
  FlatButton* btnOdziv;
  // Opens the working of the design in the report box, typeset.
  FlatButton* btnPostupak;
  QStatusBar* sbMain;
  // Ctrl+S, active at step 5 only.
  QShortcut* scSpremi;
};
