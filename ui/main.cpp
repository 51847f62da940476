/*
 * Builds the wizard's window and moves it between its five steps. The buttons change Step and then
 * call ShowStep, which checks the fields on entry to steps 4 and 5, brings the matching panel
 * forward, or sets Step back when a check refuses. At step 5 the fields become a request, the
 * request a plan, and ShowReport puts the plan in the report box and records it in shownDesign_,
 * which the response, the working and saving read. metDesign_ holds a design that came from the
 * response dialog or from a file, and it replaces the freshly planned one only while the fields
 * still give its request.
 */
#include "main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QRadioButton>
#include <QShortcut>
#include <QStatusBar>
#include <QUrl>

#include "band_diagram.h"
#include "controls.h"
#include "file_actions.h"
#include "korvena/analysis.h"
#include "korvena/checks.h"
#include "korvena/file_input.h"
#include "korvena/report.h"
#include "long_task.h"
#include "message_box.h"
#include "report_view.h"
#include "response_dialog.h"
#include "spin_edit.h"
#include "wizard_widgets.h"
#include "working_view.h"

namespace {

// The wizard's steps, the values of Step, in the order Next takes them.
enum WizardStep : std::int32_t {
  // The values run on from 1 without gaps, as the "Korak" titles do. The Next and Back handlers
  // add or take 1, and ShowStep compares with < and >, so a new step must be put in its place in
  // this order.
  kIntroStep = 1,
  kKindStep,
  kFrequenciesStep,
  kAttenuationStep,
  kReportStep
};

// What the fields hold when the window opens: a low-pass filter at 8 kHz.
// F2 is kept for the band kinds.
constexpr korvena::DesignRequest kFieldDefaults{
    korvena::FilterKind::LowPass, 8000, 1500, 2500, 500, 50};

// The window's fixed size and first place, its status line along the bottom
// (the credit and a spare panel), and the place of each step's panel.
constexpr QSize kWindowSize(421, 283);
constexpr QPoint kWindowPlace(192, 114);
constexpr int kStatusHeight = 19;
constexpr int kCreditWidth = 300;
constexpr int kSpareWidth = 50;

constexpr int kBytesPerMiB = 1 << 20;

const QString kIntroduction = QStringLiteral(
    "Ovaj program služi za projektovanje digitalnih FIR filtera metodom prozora.\n\n"
    "Progam će od Vas pokupiti sve relevantne podatke (tip filtera, granične frekvencije, "
    "frekvenciju uzorkovanja, slabljenjei širinu tranzicije).\n\n"
    "Na osnovu ovih podataka, program će odlučiti koju prozorsku funkciju da koristi, koliki je "
    "broj koeficijenata filtera, i koja je vrijednost svakog koeficijenta.");

const QString kCredit = QStringLiteral("Korvena: FIR filtri metodom prozora");

// The status line of a table's design above the table's last bound.
QString NoTableWindowLine() {
  // The number comes from the table's last entry, so the text follows the table. ShowReport builds
  // this line again to recognise its own message in the status line, so the same table must give
  // the same text each time.
  return QStringLiteral("Tablica prozora nema prozor za više od %1 dB.")
      .arg(korvena::kWindows.back().maxAttenuationDb);
}

// The local file a drag carries: one URL of a local file, else empty.
QString DraggedFile(const QMimeData* data) {
  // Two or more files dragged together give an empty path, so the whole drag is turned down rather
  // than its first file opened.
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().front();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

QString DesignRefusal(const std::optional<korvena::DesignPlan>& plan) {
  // The empty string stands for "there is a plan", and PlanReport relies on this before it
  // dereferences the plan.
  if (plan) return {};
  return QStringLiteral(
      "Broj koeficijenata se ne može izračunati; provjerite širinu tranzicije i frekvenciju "
      "uzorkovanja !");
}

QString CopyRefusal(std::int64_t lines) {
  return QStringLiteral(
             "Izvještaj je predug za međuspremnik (%1 redova; kopira se najviše %2). U datoteku "
             "ga zapisuje „Izvoz…“ u prozoru „Odziv filtra“ !")
      .arg(lines)
      .arg(ReportView::kMaxCopiedLines);
}

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Korvena v1.0"));
  // CustomizeWindowHint drops the default title bar buttons, so only those named here appear.
  // There is no maximize button, which fits the fixed size.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setWindowIcon(pictures::ApplicationIcon());
  setFixedSize(kWindowSize);
  move(kWindowPlace);
  setFont(PixelFont(QStringLiteral("Liberation Sans")));
  setAcceptDrops(true);
  // exec() returns once the box is closed, so callers can show several messages one after another.
  // SetMessageDisplay may put another function here later, and so the code below calls
  // showMessage_ and not the box itself.
  showMessage_ = [this](const QString& text) { CreateMessageBox(text, this)->exec(); };
  // The control pointers have no value until CreateControls has run, and FormCreate writes to the
  // controls, so the two calls cannot change places.
  CreateControls();
  FormCreate();
}

// The controls are children of the window or of its panels, and Qt deletes them with their
// parents; nothing is freed here by hand.
TfrmMain::~TfrmMain() = default;

// Connect comes last because it uses the controls that the three calls before it make. The order
// of those three also settles what lies on top of what and where the tab key goes.
void TfrmMain::CreateControls() {
  CreateFrame();
  CreateSteps();
  CreateStatusLine();
  Connect();
}

void TfrmMain::CreateFrame() {
  shOkvir = new QFrame(this);
  shOkvir->setObjectName(QStringLiteral("shOkvir"));
  shOkvir->setGeometry(7, 7, 123, 211);
  shOkvir->setFrameStyle(QFrame::Box | QFrame::Plain);
  shOkvir->setLineWidth(1);
  // A plain box frame is drawn in the WindowText colour and its inside filled with the Window
  // colour. The fill needs setAutoFillBackground below; without it the white would not be painted.
  QPalette frameColours = shOkvir->palette();
  frameColours.setColor(QPalette::Window, Qt::white);
  frameColours.setColor(QPalette::WindowText, Qt::black);
  shOkvir->setPalette(frameColours);
  shOkvir->setAutoFillBackground(true);

  imgLogo = new QLabel(this);
  imgLogo->setObjectName(QStringLiteral("imgLogo"));
  // One pixel inside shOkvir on each side: the frame covers x from 7 to 129 and the logo x from 8
  // to 128, so the frame's one-pixel line stays in view around the picture.
  imgLogo->setGeometry(8, 8, 121, 209);
  imgLogo->setScaledContents(true);
  imgLogo->setPixmap(pictures::Logo());

  bvlLinija = new Bevel(this);
  bvlLinija->setObjectName(QStringLiteral("bvlLinija"));
  bvlLinija->setGeometry(8, 216, 409, 10);

  btnNaprijed = MakeButton(this, "btnNaprijed", QStringLiteral("Naprijed"), pictures::NextGlyph(),
                           {336, 232, 81, 22}, FlatButton::Glyph::Right);
  btnNazad = MakeButton(this, "btnNazad", QStringLiteral("Nazad"), pictures::BackGlyph(),
                        {256, 232, 79, 22});
  btnNazad->setEnabled(false);
  btnIzlaz = MakeButton(this, "btnIzlaz", QStringLiteral("Izlaz"), pictures::ExitGlyph(),
                        {8, 232, 79, 22});

  lblNaslov =
      MakeLabel(this, "lblNaslov", QStringLiteral("Projektovanje FIR filtra, metod prozora"),
                {144, 8, 220, 13});
  lblNaslov->setFont(PixelFont(QStringLiteral("Liberation Sans"), true));
  // The hint depends on the font, so the font is set first. expandedTo takes the larger width and
  // the larger height separately: a hint of 240 by 12 against 220 by 13 gives 240 by 13, and the
  // title is not cut off.
  lblNaslov->resize(lblNaslov->size().expandedTo(lblNaslov->sizeHint()));

  btnNoviFilter = MakeButton(this, "btnNoviFilter", QStringLiteral("Novi filter"),
                             pictures::ChipGlyph(), {144, 232, 79, 22});
}

// The fields are children of their panel: their places count from the panel's corner, and hiding
// the panel in BringToFront hides them too.
void TfrmMain::CreateSteps() {
  boxKorak1 = MakePanel(this, "boxKorak1", QStringLiteral("Korak: 1  (Uvod)"));
  lblKorak1 = MakeLabel(boxKorak1, "lblKorak1", QString(), {8, 24, 257, 153}, true);

  boxKorak2 = MakePanel(this, "boxKorak2", QStringLiteral("Korak: 2  (Tip filtera)"));
  lblKorak2 = MakeLabel(boxKorak2, "lblKorak2", QStringLiteral("Molimo izaberite tip filtera:"),
                        {8, 24, 120, 13});
  rbTip1 = MakeRadio(boxKorak2, "rbTip1", QStringLiteral("NF filter"), {16, 48, 113, 17});
  // Radio buttons with the same parent exclude each other, so one kind is chosen from here on. The
  // Kind in kFieldDefaults is not read for this; a different default kind has to be set here as
  // well.
  rbTip1->setChecked(true);
  rbTip2 = MakeRadio(boxKorak2, "rbTip2", QStringLiteral("VF filter"), {16, 64, 113, 17});
  rbTip3 =
      MakeRadio(boxKorak2, "rbTip3", QStringLiteral("Filter propusnik opsega"), {16, 80, 177, 17});
  rbTip4 = MakeRadio(boxKorak2, "rbTip4", QStringLiteral("Filter nepropusnik opsega"),
                     {16, 96, 153, 17});

  boxKorak3 = MakePanel(this, "boxKorak3", QStringLiteral("Korak: 3  (Frekvencije)"));
  lblKorak3GF = MakeLabel(boxKorak3, "lblKorak3GF", QStringLiteral("Granična frekvencija:"),
                          {8, 24, 101, 13});
  lblKorak3f1 = MakeLabel(boxKorak3, "lblKorak3f1", QStringLiteral("f1 ="), {16, 48, 18, 13});
  seF1 = MakeSpin(boxKorak3, "seF1", korvena::kMinFrequencyHz, korvena::kMaxFrequencyHz,
                  kFieldDefaults.F1, {40, 40, 65, 22});
  lblKorak3F1HZ = MakeLabel(boxKorak3, "lblKorak3F1HZ", QStringLiteral("Hz"), {112, 48, 13, 13});
  lblKorak3f2 = MakeLabel(boxKorak3, "lblKorak3f2", QStringLiteral("f2 ="), {144, 48, 18, 13});
  seF2 = MakeSpin(boxKorak3, "seF2", korvena::kMinFrequencyHz, korvena::kMaxFrequencyHz,
                  kFieldDefaults.F2, {168, 40, 65, 22});
  lblKorak3F2HZ = MakeLabel(boxKorak3, "lblKorak3F2HZ", QStringLiteral("Hz"), {240, 48, 13, 13});
  lblKorak3DF =
      MakeLabel(boxKorak3, "lblKorak3DF", QStringLiteral("Širina tranzicije:"), {8, 80, 73, 13});
  lblKorak3dff = MakeLabel(boxKorak3, "lblKorak3dff", QStringLiteral("df ="), {16, 104, 18, 13});
  seDF = MakeSpin(boxKorak3, "seDF", korvena::kMinFrequencyHz, korvena::kMaxFrequencyHz,
                  kFieldDefaults.Df, {40, 96, 65, 22});
  lblKorak3dfHZ = MakeLabel(boxKorak3, "lblKorak3dfHZ", QStringLiteral("Hz"), {112, 104, 13, 13});
  lblKorak3Fs = MakeLabel(boxKorak3, "lblKorak3Fs", QStringLiteral("Frekvencija uzorkovanja:"),
                          {8, 136, 119, 13});
  lblKorak3fss = MakeLabel(boxKorak3, "lblKorak3fss", QStringLiteral("fs ="), {16, 160, 17, 13});
  seFS = MakeSpin(boxKorak3, "seFS", korvena::kMinFrequencyHz, korvena::kMaxFrequencyHz,
                  kFieldDefaults.Fs, {40, 152, 65, 22});
  lblKorak3FsHZ = MakeLabel(boxKorak3, "lblKorak3FsHZ", QStringLiteral("Hz"), {112, 160, 13, 13});
  // Right of the fields, under f2: the legend's widest row lies below the
  // label of fs.
  pbOpsezi = new BandDiagram(boxKorak3);
  pbOpsezi->setObjectName(QStringLiteral("pbOpsezi"));
  pbOpsezi->setGeometry(136, 64, 130, 116);

  boxKorak4 = MakePanel(this, "boxKorak4", QStringLiteral("Korak: 4  (Slabljenje)"));
  Label1 = MakeLabel(boxKorak4, "Label1",
                     QStringLiteral("Izaberiti slabljenje nepropusnog dijela:"), {8, 24, 177, 13});
  seSlabljenje = MakeSpin(boxKorak4, "seSlabljenje", korvena::kMinAttenuationDb,
                          korvena::kMaxAttenuationDb, kFieldDefaults.Attenuation, {16, 48, 41, 22});
  Label2 = MakeLabel(boxKorak4, "Label2", QStringLiteral("dB"), {64, 56, 13, 13});

  boxKorak5 = MakePanel(this, "boxKorak5", QStringLiteral("Korak: 5  (Rješenje)"));
  btnCopy = MakeButton(boxKorak5, "btnCopy", QStringLiteral("Copy to Clipboard"),
                       pictures::PagesGlyph(), {146, 155, 119, 22});
  txtRjesenje = new ReportView(boxKorak5);
  txtRjesenje->setObjectName(QStringLiteral("txtRjesenje"));
  txtRjesenje->setGeometry(8, 24, 257, 129);
  txtRjesenje->setFont(FixedPitchFont(QStringLiteral("Liberation Mono"), kFontPixels));
  btnOdziv = MakeButton(boxKorak5, "btnOdziv", QStringLiteral("Odziv filtra"),
                        pictures::ResponseGlyph(), {8, 155, 119, 22});
  // In the title's row, right of the title and above the box's frame: the
  // row of "Odziv filtra" has no room for a third button.
  btnPostupak = MakeButton(boxKorak5, "btnPostupak", QStringLiteral("Postupak"),
                           pictures::WorkingGlyph(), {181, 0, 84, 20});
}

void TfrmMain::CreateStatusLine() {
  sbMain = new QStatusBar(this);
  sbMain->setObjectName(QStringLiteral("sbMain"));
  // The window has no layout, so the bar is placed by hand: its top is at 283 - 19 = 264, below
  // the buttons, which end at 232 + 22 = 254.
  sbMain->setGeometry(0, kWindowSize.height() - kStatusHeight, kWindowSize.width(), kStatusHeight);
  sbMain->setSizeGripEnabled(false);
  // Without this the bar would inherit the font set on the window instead of the one the
  // application has for status bars.
  sbMain->setFont(QApplication::font("QStatusBar"));
  auto* credit = new QLabel(kCredit, sbMain);
  credit->setObjectName(QStringLiteral("sbMainPanel0"));
  credit->setFixedWidth(kCreditWidth);
  auto* spare = new QLabel(sbMain);
  spare->setObjectName(QStringLiteral("sbMainPanel1"));
  spare->setFixedWidth(kSpareWidth);
  // Widgets added with addWidget are covered while a temporary message shows, so the credit gives
  // way to showMessage and comes back after clearMessage.
  sbMain->addWidget(credit);
  sbMain->addWidget(spare);
}

void TfrmMain::Connect() {
  // The tab order follows the creation order: the panels 1 to 5, and inside
  // each panel its fields from top to bottom. The buttons take no focus.
  connect(btnNaprijed, &QToolButton::clicked, this, &TfrmMain::btnNaprijedClick);
  connect(btnNazad, &QToolButton::clicked, this, &TfrmMain::btnNazadClick);
  connect(btnIzlaz, &QToolButton::clicked, this, &TfrmMain::btnIzlazClick);
  connect(btnNoviFilter, &QToolButton::clicked, this, &TfrmMain::btnNoviFilterClick);
  connect(btnCopy, &QToolButton::clicked, this, &TfrmMain::btnCopyClick);
  connect(btnOdziv, &QToolButton::clicked, this, &TfrmMain::btnOdzivClick);
  connect(btnPostupak, &QToolButton::clicked, this, &TfrmMain::btnPostupakClick);
  // The fields already hold their first values here, so setting those did not reach ShowBands;
  // FormCreate calls it once for them. From now on each change of text redraws the picture,
  // half-typed numbers included.
  for (SpinEdit* field : {seF1, seF2, seDF, seFS}) {
    connect(field, &QLineEdit::textChanged, this, &TfrmMain::ShowBands);
  }
  // A change of kind toggles two buttons, the one that goes off and the one that goes on, so
  // ShowBands runs twice and its last run sees the final choice.
  for (QRadioButton* kind : {rbTip1, rbTip2, rbTip3, rbTip4}) {
    connect(kind, &QRadioButton::toggled, this, &TfrmMain::ShowBands);
  }
  // The lambda looks up showMessage_ when the signal comes, so a display set after construction is
  // used here too.
  connect(txtRjesenje, &ReportView::copyRefused, this,
          [this](std::int64_t lines) { showMessage_(CopyRefusal(lines)); });

  auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
  open->setObjectName(QStringLiteral("scOtvori"));
  connect(open, &QShortcut::activated, this, &TfrmMain::OpenDesignClick);
  scSpremi = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
  scSpremi->setObjectName(QStringLiteral("scSpremi"));
  scSpremi->setEnabled(false);
  connect(scSpremi, &QShortcut::activated, this, &TfrmMain::SaveDesignClick);
}

void TfrmMain::FormCreate() {
  lblKorak1->setText(kIntroduction);
  ShowBands();
  Step = kIntroStep;
  ShowStep();
}

void TfrmMain::btnNaprijedClick() {
  // Step moves first and ShowStep judges afterwards. From step 3 with refused frequencies, Step
  // becomes 4, the check fails and ShowStep puts it back to 3.
  if (Step < kReportStep) ++Step;
  ShowStep();
}

void TfrmMain::btnNazadClick() {
  // Going back from 5 to 4 passes through ShowStep's frequency check again; going back to 3, 2 or
  // 1 checks nothing.
  if (Step > kIntroStep) --Step;
  ShowStep();
}

void TfrmMain::btnNoviFilterClick() {
  // The fields keep their values, but the kept design is dropped, so reaching step 5 again plans
  // from the fields even if they were not changed.
  metDesign_.reset();
  Step = kIntroStep;
  ShowStep();
}

void TfrmMain::btnIzlazClick() { close(); }

void TfrmMain::btnCopyClick() {
  txtRjesenje->SelectAll();
  // Every line of the report, the last one included, ended by CR LF; the text
  // is made when the clipboard is read.
  txtRjesenje->Copy(true);
}

void TfrmMain::btnOdzivClick() {
  // Empty until a report has been shown once. The slot is public, so it can be called before that.
  if (!shownDesign_) return;
  ShowResponseDialog(
      shownDesign_->request, shownDesign_->plan, shownDesign_->options,
      QString::fromStdString(shownDesign_->decimalSeparator), this,
      [this](const korvena::DesignPlan& plan, const korvena::DesignOptions& options) {
        // The copy keeps the request and the separator and takes only the plan and its options
        // from the dialog. Storing it in metDesign_ as well lets it survive a walk back through
        // the steps; with ShowReport alone, the next visit to step 5 would show the table's design
        // again.
        ShownDesign replaced = *shownDesign_;
        replaced.plan = plan;
        replaced.options = options;
        metDesign_ = replaced;
        ShowReport(replaced);
      });
}

void TfrmMain::btnPostupakClick() {
  // The working is shown for the recorded design and not for a new plan from the fields, so it
  // agrees with the report box even after the response dialog has replaced the plan.
  if (!shownDesign_) return;
  ShowWorkingDialog(this, shownDesign_->request, shownDesign_->plan, shownDesign_->options,
                    shownDesign_->decimalSeparator);
}

void TfrmMain::OpenDesignClick() {
  const QString path = AskDesignFileToOpen(this);
  if (!path.isEmpty()) OpenDesignFile(path);
}

void TfrmMain::SaveDesignClick() {
  // The shortcut is off outside step 5, but the slot can also be called directly. After Back,
  // shownDesign_ still holds the last report's design, so the step has to be checked too.
  if (Step != kReportStep || !shownDesign_) return;
  const DesignSaving saving =
      SaveDesignFile(this, shownDesign_->request, shownDesign_->plan, shownDesign_->options);
  if (saving.line.isEmpty()) return;
  // Success goes to the status line and does not interrupt; a failure is a message the user has to
  // close.
  if (saving.written) {
    sbMain->showMessage(saving.line);
  } else {
    showMessage_(saving.line);
  }
}

bool TfrmMain::OpenDesignFile(const QString& path) {
  const QString shown = QDir::toNativeSeparators(path);
  // Both results are written on the worker thread and read here only after RunLongTask has joined
  // it, so they need no lock.
  korvena::FileRead text;
  korvena::DesignFileRead read;
  // Always on a worker, with progress and "Prekini", which leaves the wizard
  // as it was: the path may name a FIFO with no writer, an endless device or
  // a long design's file (some 30 bytes a tap).
  if (!RunLongTask(this, QStringLiteral("Otvaranje dizajna: %1").arg(shown),
                   [&](korvena::Progress& progress) {
                     NoteFileWork();
                     const korvena::ProgressPart part(&progress);
                     // Reading fills the progress from 0 to 0.5 and the check from 0.5 to 1.
                     // Halfway through the reading the fraction is 0.25, and the dialog's bar
                     // stands at 0.25 * 999, rounded to 250 of 1000.
                     text = korvena::ReadWholeFile(QFile::encodeName(path).toStdString(),
                                                   part.Sub(0, kDesignFileReadShare));
                     // A failed read leaves `read` empty. That is why text.Ok() is tested before
                     // read.file further down: the user then gets the reason the reading failed.
                     if (text.Ok()) {
                       read =
                           korvena::ReadDesignFile(text.bytes, part.Sub(kDesignFileReadShare, 1));
                     }
                   }) ||
      text.outcome == korvena::FileRead::Outcome::Stopped || read.stopped) {
    // The user asked for the stop, so no message follows. No control has been touched up to here,
    // nor is one by the two refusals below.
    return false;
  }
  if (!text.Ok()) {
    const QString reason =
        text.outcome == korvena::FileRead::Outcome::TooLarge
            ? QStringLiteral("veće od %1 MiB").arg(korvena::kMaxReadBytes / kBytesPerMiB)
            : QString::fromLocal8Bit(text.Failure());
    // Both values go into one arg call, which fills the places in a single pass. With chained
    // calls, a path containing "%2" would have the reason put into it.
    showMessage_(QStringLiteral("Nije pročitano: %1 (%2)").arg(shown, reason));
    return false;
  }
  if (!read.file) {
    showMessage_(QString::fromStdString(read.error));
    return false;
  }
  const korvena::DesignFile& file = *read.file;
  // Reached only for an accepted file, so a refused one leaves the remembered folder alone. The
  // path may be relative, for instance from the command line, hence the absolute form.
  LastFolder() = QFileInfo(path).absolutePath();
  QRadioButton* kind = rbTip1;
  switch (file.request.Kind) {
    case korvena::FilterKind::LowPass: kind = rbTip1; break;
    case korvena::FilterKind::HighPass: kind = rbTip2; break;
    case korvena::FilterKind::BandPass: kind = rbTip3; break;
    case korvena::FilterKind::BandStop: kind = rbTip4; break;
  }
  // This and the SetValue calls below can each trigger ShowBands through the signals, so the
  // picture may pass through mixtures of old and new values before it settles on the file's.
  kind->setChecked(true);
  seF1->SetValue(file.request.F1);
  // f2 is kept as it was for the kinds that have no second edge.
  if (korvena::IsBandKind(file.request.Kind)) seF2->SetValue(file.request.F2);
  seDF->SetValue(file.request.Df);
  seFS->SetValue(file.request.Fs);
  seSlabljenje->SetValue(file.request.Attenuation);
  // A design made for integers opens with its word: the response dialog
  // measures, meets and exports in it, not in the session's.
  if (file.options.integers) {
    LastWordChoice() = WordChoice{true, *file.options.integers};
  }
  // The fields ask for the file's request: step 5 shows its design.
  metDesign_ = ShownDesign{ReadRequest(), file.plan, QLocale::system().decimalPoint().toStdString(),
                           file.options};
  // Going straight to step 5, ShowStep checks the attenuation and plans the request but does not
  // call CheckFrequencies. It then compares metDesign_ with a request read from the fields. The
  // one stored above was read from the same fields, f2 included, so the two agree and the file's
  // own plan is shown instead of a new one.
  Step = kReportStep;
  ShowStep();
  // Said after ShowStep, which starts by clearing the status line. Step is tested because ShowStep
  // may have refused and moved it back.
  if (Step == kReportStep) sbMain->showMessage(QStringLiteral("Otvoreno: %1").arg(shown));
  return Step == kReportStep;
}

void TfrmMain::OpenArguments(const QStringList& arguments) {
  // The first argument is the program's own name. Arguments after the second are ignored.
  if (arguments.size() > 1) OpenDesignFile(arguments.at(1));
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!DraggedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
  const QString path = DraggedFile(event->mimeData());
  if (path.isEmpty()) return;
  // This tells the source that the drop was taken, not that the file could be opened;
  // OpenDesignFile reports its own failures.
  event->acceptProposedAction();
  OpenDesignFile(path);
}

// Shows the panel for Step, or corrects Step when the fields do not allow it. A refusal changes
// Step inside the switch without running another case, so no second panel comes up. The buttons
// and the save shortcut are set last, from the corrected value: a refused step 5 ends at 4 with
// Next enabled and saving off.
void TfrmMain::ShowStep() {
  sbMain->clearMessage();
  switch (Step) {
    case kIntroStep: BringToFront(boxKorak1); break;
    case kKindStep: BringToFront(boxKorak2); break;
    case kFrequenciesStep: {
      ShowEdgeTips();
      // A disabled f2 keeps its number, which ReadRequest still copies into the request and which
      // is there again when a band kind is chosen.
      const bool band = rbTip3->isChecked() || rbTip4->isChecked();
      seF2->setEnabled(band);
      lblKorak3f2->setEnabled(band);
      lblKorak3F2HZ->setEnabled(band);
      BringToFront(boxKorak3);
      break;
    }
    case kAttenuationStep:
      // A refusal leaves the panels as they are: after Back from step 5 the
      // report stays in front while Step is 3.
      if (CheckFrequencies()) {
        BringToFront(boxKorak4);
      } else {
        Step = kFrequenciesStep;
      }
      break;
    case kReportStep:
      if (!CheckAttenuation()) {
        Step = kAttenuationStep;
      } else if (const auto design = PlanReport()) {
        BringToFront(boxKorak5);
        // Unchanged fields show the design met for them again.
        if (metDesign_ && metDesign_->request == design->request &&
            metDesign_->decimalSeparator == design->decimalSeparator) {
          // The separator is compared as well because the system's may have changed since; a kept
          // design would otherwise show its coefficients with the old one.
          ShowReport(*metDesign_);
        } else {
          // Once the fields ask for something else, the kept design is gone for good: typing the
          // old values back plans anew.
          metDesign_.reset();
          ShowReport(*design);
        }
      } else {
        // PlanReport has already told the user why; here only the step is set back.
        Step = kAttenuationStep;
      }
      break;
    default: break;
  }
  btnNaprijed->setEnabled(Step < kReportStep);
  btnNazad->setEnabled(Step > kIntroStep);
  scSpremi->setEnabled(Step == kReportStep);
}

// Called on entry to step 3 only, which is enough because the kind is chosen on step 2.
void TfrmMain::ShowEdgeTips() {
  // The edges f1 and f2 bound the pass band of a low-pass or band-pass and
  // the stop band of a high-pass or band-stop; df lies beside them.
  switch (Kind()) {
    case korvena::FilterKind::LowPass:
      seF1->setToolTip(QStringLiteral("Granica propusnog opsega: filter propušta od 0 do f1."));
      seF2->setToolTip(QStringLiteral("Ne koristi se za NF filter."));
      seDF->setToolTip(QStringLiteral("Nepropusni opseg počinje na f1 + df."));
      break;
    case korvena::FilterKind::HighPass:
      seF1->setToolTip(QStringLiteral("Granica nepropusnog opsega: filter guši od 0 do f1."));
      seF2->setToolTip(QStringLiteral("Ne koristi se za VF filter."));
      seDF->setToolTip(QStringLiteral("Propusni opseg počinje na f1 + df."));
      break;
    case korvena::FilterKind::BandPass:
      seF1->setToolTip(
          QStringLiteral("Donja granica propusnog opsega: filter propušta od f1 do f2."));
      seF2->setToolTip(QStringLiteral("Gornja granica propusnog opsega."));
      // With f1 = 1500, f2 = 2500 and df = 500 this means stop bands up to 1000 and from 3000.
      seDF->setToolTip(QStringLiteral("Nepropusni opsezi sežu do f1 − df i od f2 + df."));
      break;
    case korvena::FilterKind::BandStop:
      seF1->setToolTip(
          QStringLiteral("Donja granica nepropusnog opsega: filter guši od f1 do f2."));
      seF2->setToolTip(QStringLiteral("Gornja granica nepropusnog opsega."));
      seDF->setToolTip(QStringLiteral("Propusni opsezi sežu do f1 − df i od f2 + df."));
      break;
  }
  seFS->setToolTip(QStringLiteral("Frekvencija uzorkovanja: granice leže između 0 i fs/2."));
}

void TfrmMain::ShowBands() {
  std::optional<korvena::DesignRequest> request;
  // With a number missing, the layout gets an empty request and the kind alone, so nothing is
  // drawn from a field that has no whole value.
  if (FrequenciesWhole()) request = ReadRequest();
  pbOpsezi->SetLayout(LayoutBands(request, Kind()));
}

void TfrmMain::BringToFront(QGroupBox* panel) {
  // The report box takes the focus only when the user puts it there: its
  // selection stays hidden until then. A field of a panel about to be hidden
  // would otherwise hand the focus on to it.
  if (panel == boxKorak5) {
    if (QWidget* focused = QApplication::focusWidget();
        focused && !boxKorak5->isAncestorOf(focused)) {
      // The focus goes to the window itself. This has to happen before the other panels are
      // hidden, since hiding a focused field makes Qt pass the focus on.
      setFocus(Qt::OtherFocusReason);
    }
  }
  panel->show();
  panel->raise();
  // The panels behind are hidden as well, so that neither Tab nor a focus
  // left behind can reach a field the user cannot see.
  for (QGroupBox* other : {boxKorak1, boxKorak2, boxKorak3, boxKorak4, boxKorak5}) {
    if (other != panel) other->hide();
  }
}

korvena::FilterKind TfrmMain::Kind() const {
  auto kind = korvena::FilterKind::LowPass;
  if (rbTip2->isChecked()) kind = korvena::FilterKind::HighPass;
  if (rbTip3->isChecked()) kind = korvena::FilterKind::BandPass;
  if (rbTip4->isChecked()) kind = korvena::FilterKind::BandStop;
  return kind;
}

bool TfrmMain::FrequenciesWhole() const {
  const bool band = korvena::IsBandKind(Kind());
  for (const SpinEdit* field : {seF1, seF2, seDF, seFS}) {
    // f2 is skipped for the low-pass and high-pass kinds, so an empty f2 does not block them. The
    // test asks whether there is a value, not whether it differs from zero: a field holding 0
    // passes here and is left to ValidateInputs.
    if ((field != seF2 || band) && !field->WholeValue()) return false;
  }
  return true;
}

bool TfrmMain::CheckFrequencies() {
  // A field whose text is no whole number has no value to check the rules
  // with: it is refused as out of range, whatever the other fields hold.
  if (!FrequenciesWhole()) {
    showMessage_(QString::fromUtf8(korvena::kMsgOutOfRange.data(),
                                   static_cast<qsizetype>(korvena::kMsgOutOfRange.size())));
    return false;
  }
  const auto messages =
      korvena::ValidateInputs(Kind(), seF1->Value(), seF2->Value(), seDF->Value(), seFS->Value());
  // Each broken rule gets its own message, one after another, and the step is allowed only when
  // there was none.
  for (const std::string_view message : messages) {
    showMessage_(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
  }
  return messages.empty();
}

bool TfrmMain::CheckAttenuation() {
  const auto db = seSlabljenje->WholeValue();
  // The field is tested for a value before it is dereferenced; text that is no whole number gets
  // the same message as a number out of range.
  if (db && korvena::AttenuationInRange(*db)) return true;
  const std::string_view message = korvena::kMsgAttenuationOutOfRange;
  showMessage_(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
  return false;
}

korvena::DesignRequest TfrmMain::ReadRequest() const {
  korvena::DesignRequest request;
  request.Kind = Kind();
  request.Fs = seFS->Value();
  request.F1 = seF1->Value();
  request.F2 = seF2->Value();
  request.Df = seDF->Value();
  request.Attenuation = seSlabljenje->Value();
  return request;
}

std::optional<ShownDesign> TfrmMain::PlanReport() {
  const korvena::DesignRequest request = ReadRequest();
  const auto plan = korvena::PlanDesign(request);
  // An empty refusal means that the plan exists, which makes the dereference below valid. The
  // options are left at their defaults, which ShowReport takes as the sign of the table's own
  // design.
  if (const QString refusal = DesignRefusal(plan); !refusal.isEmpty()) {
    showMessage_(refusal);
    return std::nullopt;
  }
  return ShownDesign{request, *plan, QLocale::system().decimalPoint().toStdString(), {}};
}

void TfrmMain::ShowReport(const ShownDesign& design) {
  txtRjesenje->SetReport(
      korvena::ReportLines(design.request, design.plan, design.decimalSeparator));
  // A copy, so a later reset of metDesign_ does not touch the design that the dialogs and saving
  // use.
  shownDesign_ = design;
  // Second character of the first line selected: the view is at the top.
  txtRjesenje->Select({0, 1}, {0, 2});
  ShowAttainment(design);
  // The table's rectangular window stands in above its last bound; a design
  // the response dialog puts in its place is no longer the table's.
  const bool tablesDesign = !design.options.window && !design.options.shortest;
  if (tablesDesign && design.request.Attenuation > korvena::kWindows.back().maxAttenuationDb) {
    // The bound itself still belongs to the table: only an attenuation above it brings this line.
    sbMain->showMessage(NoTableWindowLine());
  } else if (sbMain->currentMessage() == NoTableWindowLine()) {
    // Clears the line only if it is this one, so another message stays. It matters when the
    // response dialog replaces the design, because ShowStep does not run then and does not clear
    // the line.
    sbMain->clearMessage();
  }
}

void TfrmMain::ShowAttainment(const ShownDesign& design) {
  bool fallsShort = false;
  // The limit bounds the time this takes on the window's thread. A design of 100001 coefficients
  // is not measured, and neither it nor one without an analysis is marked, so a plain button does
  // not prove that the request is met.
  if (design.plan.count <= kMaxJudgedCoefficients) {
    const auto analysis = korvena::AnalyseDesign(design.request, design.plan);
    fallsShort = analysis && analysis->FallsShort();
  }
  btnOdziv->setIcon(fallsShort ? pictures::WarningGlyph() : pictures::ResponseGlyph());
  QPalette colours = btnOdziv->palette();
  // The normal colour is taken from the window's palette because the button's own may still be red
  // from the design before. Icon, colour and tip are set in both cases, so an earlier warning is
  // undone.
  colours.setColor(QPalette::ButtonText,
                   fallsShort ? QColor(Qt::red) : palette().color(QPalette::ButtonText));
  btnOdziv->setPalette(colours);
  btnOdziv->setToolTip(fallsShort ? QString::fromUtf8(korvena::kMsgAttenuationNotMet.data(),
                                                      korvena::kMsgAttenuationNotMet.size())
                                  : QString());
}
