#include "response_dialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "controls.h"
#include "dialog_parts.h"
#include "figures_panel.h"
#include "file_actions.h"
#include "korvena/number_format.h"
#include "korvena/shortest_design.h"
#include "long_task.h"
#include "response_charts.h"
#include "response_plot.h"
#include "signal_dialog.h"
#include "signal_work.h"

namespace {

// The plot's least size in pixels: room for the axes' labels and a curve.
constexpr int kPlotLeastWidth = 480;
constexpr int kPlotLeastHeight = 260;
// Lines of room kept for the result of a file written.
constexpr int kResultLines = 2;
// Of the progress of making the views, the taps' share; the phase's is the
// rest.
constexpr double kTapsShare = 0.3;
// Of the progress of "Postigni traženo slabljenje", the search's share; the
// measure of its result (or, in integers, the fewest bits) takes the rest.
constexpr double kSearchShare = 0.6;
// Decimals of the adjustable Kaiser window's β in the change line.
constexpr int kBetaDecimals = 3;

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Lets go of value on a thread of its own: freeing a long design's arrays
// takes tens of milliseconds.
template <typename T>
void FreeOffThread(T value) {
  std::thread([held = std::move(value)]() mutable { const T gone = std::move(held); }).detach();
}

// What "Postigni traženo slabljenje" found: the shortest design that
// attains the request in the form wanted, measured, or why there is none.
struct MeetFound {
  bool searched = false;  // false: the user stopped it
  korvena::RoadRefusal refusal = korvena::RoadRefusal::None;
  std::string refusalMessage;  // why no design attains the request
  std::optional<korvena::DesignPlan> plan;
  std::optional<MeasuredDesign> measured;
};

MeetFound FindShortest(QWidget* parent, const korvena::DesignRequest& request,
                       const WordChoice& choice) {
  korvena::DesignOrder order = ViewOrder(request, choice);
  order.options.shortest = true;
  MeetFound found;
  found.searched = RunLongTask(
      parent, QStringLiteral("Traženje najkraćeg filtra koji postiže traženo slabljenje…"),
      [&](korvena::Progress& progress) {
        korvena::RoadResult made = korvena::MakeDesign(
            order, korvena::SharedProgress(korvena::ProgressPart(&progress), kSearchShare));
        found.refusal = made.refusal;
        found.refusalMessage = made.message;
        found.plan = made.design.plan;
        found.measured = Shown(choice, std::move(made));
      });
  return found;
}

}  // namespace

QSize& LastResponseSize() {
  static QSize last;
  return last;
}

ResponseDialog::ResponseDialog(const korvena::DesignRequest& request,
                               const korvena::DesignPlan& plan,
                               const korvena::DesignOptions& options,
                               std::optional<MeasuredDesign> measured,
                               const QString& decimalSeparator, ReplaceDesign replace,
                               QWidget* parent)
    : QDialog(parent),
      request_(request),
      plan_(plan),
      options_(options),
      decimalSeparator_(decimalSeparator.toStdString()),
      replace_(std::move(replace)) {
  setWindowTitle(QStringLiteral("Frekvencijski odziv"));
  setModal(true);

  MakeViewControls();
  words_ = new WordControls(this);
  choice_ = measured ? measured->choice : LastWordChoice();
  words_->Show(choice_);
  connect(words_, &WordControls::chosen, this, &ResponseDialog::WordChoiceChanged);
  figures_ = new FiguresPanel(this);
  lblPromjena = MakeLine(this, "lblPromjena");
  lblPromjena->hide();
  MakeButtons();
  Arrange();
  if (measured) {
    Show(std::move(*measured));
  } else {
    ShowUnmeasured();
  }
  if (LastResponseSize().isValid()) resize(LastResponseSize().expandedTo(minimumSizeHint()));
}

void ResponseDialog::MakeViewControls() {
  tabPrikaz = new QTabBar(this);
  tabPrikaz->setObjectName(QStringLiteral("tabPrikaz"));
  tabPrikaz->setExpanding(false);
  tabPrikaz->setDrawBase(false);
  // Every tab whole, never scrolled or shortened: the tab bar's width is the
  // dialog's least.
  tabPrikaz->setUsesScrollButtons(false);
  tabPrikaz->setElideMode(Qt::ElideNone);
  for (const QString& caption :
       {QStringLiteral("Amplituda [dB]"), QStringLiteral("Amplituda"), QStringLiteral("Faza"),
        QStringLiteral("Grupno kašnjenje"), QStringLiteral("Impulsni odziv"),
        QStringLiteral("Odziv na skok")}) {
    tabPrikaz->addTab(caption);
  }
  connect(tabPrikaz, &QTabBar::currentChanged, this, &ResponseDialog::ShowView);
  chtOdziv = new PlotView(this);
  chtOdziv->setObjectName(QStringLiteral("chtOdziv"));
  chtOdziv->setRenderHint(QPainter::Antialiasing);
  chtOdziv->setMinimumSize(kPlotLeastWidth, kPlotLeastHeight);
  chtOdziv->setToolTip(
      QStringLiteral("Povucite mišem pravougaonik ili okrenite kotačić za uvećanje; dvoklik "
                     "vraća cijeli prikaz."));
  lblOcitanje = MakeLabel(this, "lblOcitanje");
  connect(chtOdziv, &PlotView::pointed, lblOcitanje, &QLabel::setText);
  btnCijeliPrikaz = MakeButton(this, "btnCijeliPrikaz", QStringLiteral("Cijeli prikaz"));
  connect(btnCijeliPrikaz, &QPushButton::clicked, chtOdziv, &PlotView::ShowWhole);
  lblBezOdziva = MakeLine(this, "lblBezOdziva");
  lblBezOdziva->hide();
}

void ResponseDialog::MakeButtons() {
  btnPostigni = MakeButton(this, "btnPostigni", QStringLiteral("Postigni traženo slabljenje"));
  connect(btnPostigni, &QPushButton::clicked, this, &ResponseDialog::btnPostigniClick);
  lblIzvoz = MakeLine(this, "lblIzvoz");
  lblIzvoz->hide();
  btnSlika = MakeButton(this, "btnSlika", QStringLiteral("Spremi sliku…"));
  connect(btnSlika, &QPushButton::clicked, this, &ResponseDialog::btnSlikaClick);
  lblSlika = MakeLine(this, "lblSlika");
  lblSlika->hide();
  btnSignal = MakeButton(this, "btnSignal", QStringLiteral("Probaj na signalu…"));
  connect(btnSignal, &QPushButton::clicked, this, &ResponseDialog::btnSignalClick);
  lblSignal = MakeLine(this, "lblSignal");
  lblSignal->hide();
  btnIzvoz = MakeButton(this, "btnIzvoz", QStringLiteral("Izvoz…"));
  connect(btnIzvoz, &QPushButton::clicked, this, &ResponseDialog::btnIzvozClick);
  btnSpremiDizajn = MakeButton(this, "btnSpremiDizajn", QStringLiteral("Spremi dizajn…"));
  connect(btnSpremiDizajn, &QPushButton::clicked, this, &ResponseDialog::btnSpremiDizajnClick);
  lblDizajn = MakeLine(this, "lblDizajn");
  lblDizajn->hide();
  btnZatvori = new QPushButton(QStringLiteral("Zatvori"), this);
  btnZatvori->setObjectName(QStringLiteral("btnZatvori"));
  btnZatvori->setDefault(true);
  connect(btnZatvori, &QPushButton::clicked, this, &QDialog::accept);
}

void ResponseDialog::Arrange() {
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnPostigni);
  buttons->addWidget(btnIzvoz);
  buttons->addWidget(btnSpremiDizajn);
  buttons->addWidget(btnSlika);
  buttons->addWidget(btnSignal);
  buttons->addStretch();
  buttons->addWidget(btnZatvori);
  auto* readout = new QHBoxLayout;
  readout->addWidget(lblOcitanje, 1);
  readout->addWidget(btnCijeliPrikaz);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabPrikaz);
  layout->addWidget(chtOdziv, 1);
  layout->addLayout(readout);
  layout->addWidget(words_);
  layout->addWidget(lblBezOdziva);
  layout->addWidget(figures_);
  layout->addWidget(lblPromjena);
  // What the last "Izvoz…", "Spremi dizajn…" or "Spremi sliku…" wrote, or
  // why "Probaj na signalu…" could not filter: one line at a time.
  layout->addWidget(MakeResultRoom(this, {lblIzvoz, lblDizajn, lblSlika, lblSignal}, kResultLines));
  layout->addLayout(buttons);
}

void ResponseDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
  if (!main) return;
  // The frame centred on the main window's frame, moved into the screen
  // where it would leave it.
  QRect frame = frameGeometry();
  frame.moveCenter(main->frameGeometry().center());
  if (const QScreen* shown = main->screen()) {
    const QRect area = shown->availableGeometry();
    frame.moveRight(std::min(frame.right(), area.right()));
    frame.moveBottom(std::min(frame.bottom(), area.bottom()));
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
  }
  move(frame.topLeft());
}

ResponseDialog::~ResponseDialog() {
  if (plan_.count > kResponseWorkerCount) {
    FreeOffThread(
        std::make_tuple(std::move(shown_), std::move(taps_), std::move(step_), std::move(phase_)));
  }
}

void ResponseDialog::done(int result) {
  LastResponseSize() = size();
  QDialog::done(result);
}

void ResponseDialog::ShowUnmeasured() {
  // Beyond the analysis a design still has its coefficients to export.
  chtOdziv->hide();
  tabPrikaz->hide();
  lblOcitanje->hide();
  btnCijeliPrikaz->hide();
  btnSlika->hide();
  figures_->hide();
  btnPostigni->hide();
  lblBezOdziva->setText(
      QStringLiteral("Frekvencijski odziv se mjeri za filtre od najviše %1 koeficijenata; ovaj "
                     "ih ima %2. Koeficijente zapisuje „Izvoz…“.")
          .arg(korvena::kMaxAnalysedCount)
          .arg(plan_.count));
  lblBezOdziva->show();
}

void ResponseDialog::Show(MeasuredDesign measured) {
  const korvena::DesignSummary& summary = measured.summary;
  const bool fallsShort = ShortOfRequest(measured);
  figures_->Show(summary, fallsShort, decimalSeparator_);
  // The search can only help where a design of the request can pass: it
  // mends a design that falls short and may shorten one that attains; its
  // own result needs it again only when it falls short (in another word).
  btnPostigni->setVisible((fallsShort || !options_.shortest) && replace_ &&
                          summary.attained.unmeasured == korvena::Unmeasured::None);
  std::optional<MeasuredDesign> before = std::exchange(shown_, std::move(measured));
  if (plan_.count > kResponseWorkerCount) FreeOffThread(std::move(before));
  ShowView(static_cast<int>(view_));
}

bool ResponseDialog::MakeViews(bool phase) {
  if (!taps_.empty() && (!phase || phase_)) return true;
  RunMeasuring(this, plan_.count, [&](korvena::ProgressPart progress) {
    if (taps_.empty()) {
      std::vector<double> taps =
          korvena::DesignCoefficients(request_, plan_, progress.Sub(0, kTapsShare));
      if (progress.StopRequested()) return;
      step_ = korvena::StepResponse(taps);
      impulseOutline_ = Outline(taps, 1);
      stepOutline_ = Outline(step_, 1);
      taps_ = std::move(taps);
    }
    if (phase && !taps_.empty() && shown_) {
      std::optional<korvena::PhaseViews> views = korvena::AnalysePhase(
          taps_, request_.Fs, shown_->analysis.magnitude.size(), progress.Sub(kTapsShare, 1));
      if (!views) return;
      phaseOutline_ = Outline(views->phase, views->gridStepHz);
      delayOutline_ = Outline(views->groupDelay, views->gridStepHz);
      delayRange_ = DelayRange(views->groupDelay, shown_->analysis.magnitude);
      phase_ = std::move(views);
    }
  });
  return !taps_.empty() && (!phase || phase_);
}

void ResponseDialog::ShowView(int index) {
  if (!shown_) return;
  auto view = static_cast<ResponseView>(std::clamp(index, 0, tabPrikaz->count() - 1));
  const bool phase = view == ResponseView::Phase || view == ResponseView::GroupDelay;
  const bool samples = view == ResponseView::Impulse || view == ResponseView::Step;
  if ((phase || samples) && !MakeViews(phase)) view = ResponseView::MagnitudeDb;
  {
    const QSignalBlocker quiet(tabPrikaz);
    tabPrikaz->setCurrentIndex(static_cast<int>(view));
  }
  view_ = view;

  const korvena::ResponseAnalysis& analysis = shown_->analysis;
  const std::string& separator = decimalSeparator_;
  // The phase in radians; its axis widened by 5 % and to at least 0.1 rad.
  constexpr double kPhaseShare = 0.05;
  constexpr double kPhaseLeast = 0.1;
  switch (view) {
    case ResponseView::MagnitudeDb:
      chtOdziv->SetPlot(MakeChart(*shown_), DbReadout(analysis, separator));
      break;
    case ResponseView::MagnitudeLinear:
      chtOdziv->SetPlot(LinearChart(*shown_), LinearReadout(analysis, separator));
      break;
    case ResponseView::Phase:
      chtOdziv->SetPlot(GridChart(phaseOutline_, Span(phaseOutline_, kPhaseShare, kPhaseLeast),
                                  "serFaza", QStringLiteral("φ [rad]")),
                        PhaseReadout(analysis, *phase_, separator));
      break;
    case ResponseView::GroupDelay:
      chtOdziv->SetPlot(
          GridChart(delayOutline_, delayRange_, "serKasnjenje", QStringLiteral("τ [uzoraka]")),
          DelayReadout(analysis, *phase_, separator));
      break;
    case ResponseView::Impulse:
      chtOdziv->SetPlot(SampleChart(taps_, impulseOutline_, PlotWidth(), "serImpuls",
                                    "serImpulsStapici", QStringLiteral("h[n]")),
                        SampleReadout(taps_, QStringLiteral("h[n]"), separator));
      break;
    case ResponseView::Step:
      chtOdziv->SetPlot(SampleChart(step_, stepOutline_, PlotWidth(), "serSkok", "serSkokStapici",
                                    QStringLiteral("s[n]")),
                        SampleReadout(step_, QStringLiteral("s[n]"), separator));
      break;
  }
}

int ResponseDialog::PlotWidth() const {
  // Before the dialog first shows, the plot is not laid out yet: its least.
  return chtOdziv->isVisible() ? chtOdziv->width() : chtOdziv->minimumWidth();
}

void ResponseDialog::WordChoiceChanged(const WordChoice& wanted) {
  if (wanted == choice_) return;
  if (shown_) {
    std::optional<MeasuredDesign> measured;
    // The doubles' response stays: only the integers' figures are new.
    RunMeasuring(this, plan_.count, [&](korvena::ProgressPart progress) {
      measured = MeasureDesign(request_, plan_, wanted, progress, shown_->analysis);
    });
    // Stopped, the dialog shows the form it showed before.
    if (!measured) {
      words_->Show(choice_);
      return;
    }
    Show(std::move(*measured));
  }
  choice_ = wanted;
  LastWordChoice() = wanted;
  // Why no design attained the request was said of the form shown before.
  if (refusalShown_) {
    lblPromjena->hide();
    refusalShown_ = false;
  }
}

void ResponseDialog::ShowRefusal(const QString& refusal) {
  lblPromjena->setText(refusal);
  lblPromjena->show();
  refusalShown_ = true;
  btnPostigni->hide();
}

void ResponseDialog::btnPostigniClick() {
  const WordChoice choice = choice_;
  MeetFound found = FindShortest(this, request_, choice);
  // Stopped, the dialog and the design stay as they were.
  if (!found.searched) return;
  if (found.refusal == korvena::RoadRefusal::NotMet) {
    ShowRefusal(QString::fromStdString(found.refusalMessage));
    return;
  }
  if (!found.measured) return;
  const korvena::DesignPlan& met = *found.plan;
  const bool attained = shown_ && !ShortOfRequest(*shown_);
  if (attained && met.count >= plan_.count) {
    // Nothing shorter attains the request: the design stays. Said of this
    // word, as a refusal is: another word's search may find more.
    ShowRefusal(
        QStringLiteral("Prikazani dizajn je već najkraći koji postiže traženo slabljenje."));
    return;
  }
  QString change = ChangeLine(plan_, met, QString::fromStdString(decimalSeparator_));
  if (attained) {
    const std::int32_t saved = plan_.count - met.count;
    const std::string_view noun =
        korvena::BosnianCountNoun(saved, "koeficijent", "koeficijenta", "koeficijenata");
    change += QStringLiteral(" %1 %2 manje.").arg(saved).arg(Text(noun));
  }
  lblPromjena->setText(change);
  lblPromjena->show();
  refusalShown_ = false;
  Adopt(met, choice);
  replace_(plan_, options_);
  Show(std::move(*found.measured));
}

void ResponseDialog::Adopt(const korvena::DesignPlan& plan, const WordChoice& wanted) {
  plan_ = plan;
  // The search's result, with the window it found (the table's Kaiser window
  // has no name of its own there: any window the search allows is recorded
  // then), the adjustable Kaiser window's shape, and the word it is met in.
  options_ = korvena::DesignOptions{};
  options_.shortest = true;
  if (plan_.window != korvena::WindowKind::Kaiser) options_.window = plan_.window;
  if (plan_.window == korvena::WindowKind::AdjustableKaiser) options_.beta = plan_.beta;
  options_.integers = wanted.Integers();
  // The old design's views are made anew when shown; a long one's arrays
  // are freed beside the window's thread.
  auto views = std::make_tuple(std::exchange(taps_, {}), std::exchange(step_, {}),
                               std::exchange(phase_, {}));
  if (std::get<0>(views).size() > static_cast<std::size_t>(kResponseWorkerCount)) {
    FreeOffThread(std::move(views));
  }
}

void ResponseDialog::btnIzvozClick() {
  ShowResult(lblIzvoz, ExportToFile(this, request_, plan_, options_, decimalSeparator_, choice_));
}

void ResponseDialog::btnSpremiDizajnClick() {
  ShowResult(lblDizajn, SaveDesignFile(this, request_, plan_, options_));
}

void ResponseDialog::btnSlikaClick() {
  ShowResult(lblSlika, SavePlotPicture(this, *chtOdziv, windowTitle()));
}

void ResponseDialog::btnSignalClick() {
  const QString path = AskSignalFileToOpen(this);
  if (path.isEmpty()) return;
  // Filtered in the form of the taps shown, on a worker: the file may be
  // long, a FIFO or a device, and "Prekini" leaves the dialog as it was.
  const korvena::DesignOrder order = SignalOrder(request_, plan_, options_, choice_);
  SignalLook look;
  const bool done = RunLongTask(
      this, QStringLiteral("Filtriranje signala: %1").arg(QDir::toNativeSeparators(path)),
      [&](korvena::Progress& progress) {
        look = LookAtSignal(path, order, korvena::ProgressPart(&progress));
      });
  if (!done || look.stopped) return;
  if (!look.view) {
    ShowResult(lblSignal, {false, look.problem});
    return;
  }
  // Why an earlier file could not be filtered no longer holds.
  lblSignal->hide();
  // The response the signal went through: the word's where it was filtered
  // in integers.
  QList<QPointF> response;
  if (shown_) {
    const bool word = choice_.integers && !shown_->wordDbOutline.isEmpty();
    response = word ? shown_->wordDbOutline : shown_->dbOutline;
  }
  SignalDialog dialog(path, order, std::move(look), std::move(response), decimalSeparator_, this);
  dialog.exec();
}

QString ChangeLine(const korvena::DesignPlan& before, const korvena::DesignPlan& after,
                   const QString& decimalSeparator) {
  const bool adjustable = after.window == korvena::WindowKind::AdjustableKaiser;
  if (after.window != before.window || (adjustable && after.beta != before.beta)) {
    const std::string_view noun =
        korvena::BosnianCountNoun(after.count, "koeficijent", "koeficijenta", "koeficijenata");
    QString named = Text(korvena::WindowLabel(after.window));
    if (adjustable) {
      named += QStringLiteral(" (β = %1)")
                   .arg(QString::fromStdString(korvena::FormatFixed(
                       after.beta, kBetaDecimals, decimalSeparator.toStdString())));
    }
    return QStringLiteral("Prozor: %1, %2 %3.").arg(named).arg(after.count).arg(Text(noun));
  }
  return QStringLiteral("Broj koeficijenata %1 s %2 na %3.")
      .arg(after.count > before.count ? QStringLiteral("povećan") : QStringLiteral("smanjen"))
      .arg(before.count)
      .arg(after.count);
}

void ShowResponseDialog(const korvena::DesignRequest& request, const korvena::DesignPlan& plan,
                        const korvena::DesignOptions& options, const QString& decimalSeparator,
                        QWidget* parent, ResponseDialog::ReplaceDesign replace) {
  const WordChoice choice = LastWordChoice();
  std::optional<MeasuredDesign> measured;
  // Beyond the analysis there is nothing to measure: the dialog says so.
  if (plan.count <= korvena::kMaxAnalysedCount) {
    const bool done = RunMeasuring(parent, plan.count, [&](korvena::ProgressPart progress) {
      measured = MeasureDesign(request, plan, choice, progress);
    });
    if (!done) return;
  }
  std::optional<ResponseDialog> dialog;
  {
    std::optional<BusyCursor> busy;
    if (plan.count > kResponseBusyCount) busy.emplace();
    dialog.emplace(request, plan, options, std::move(measured), decimalSeparator,
                   std::move(replace), parent);
  }
  dialog->exec();
}
