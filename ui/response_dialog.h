// The "Frekvencijski odziv" dialog of step 5: the views of the design in the
// report box, chosen with tabs above the plot: its magnitude response in dB
// against Hz from 0 to Fs/2 (the first), with its pass and stop bands shaded
// and a line at the requested attenuation, the magnitude on a linear scale,
// the unwrapped phase, the group delay, the impulse response (the taps) and
// the step response (korvena/views.h). The plot zooms (response_plot.h),
// reads out the value under the pointer beneath it, and "Spremi sliku…"
// writes it to a PNG or SVG file. Under the plot
// the taps' form, the doubles or the integers of a word of 2 to 32 bits with
// its scaling, and the requested and attained figures (korvena/analysis.h):
// for the doubles, beside what they attain, what Q15 and the report's printed
// coefficients attain; for a word, what its integers attain, plotted over the
// doubles' response, and the fewest bits that attain the request. A warning
// in red when the design falls short of the request, with a button that puts
// the shortest design that attains it (in the word's integers, when one is
// chosen) in the report box instead, "Izvoz…", which writes the
// coefficients to a file in one of the export formats (korvena/export.h),
// integers in the chosen word, and "Spremi dizajn…", which writes the design
// file (.korvena) that opens it again.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export_file.h"
#include "korvena/analysis.h"
#include "korvena/design.h"
#include "korvena/design_file.h"
#include "korvena/progress.h"
#include "korvena/views.h"

class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabBar;
class PlotView;

// Designs with more coefficients than this take long enough to analyse that
// the dialog shows the busy cursor meanwhile.
inline constexpr std::int32_t kResponseBusyCount = 20000;
// Designs with more coefficients than this are analysed on a worker, with
// progress and "Prekini" (about 0.05 s of work at this length).
inline constexpr std::int32_t kResponseWorkerCount = 100000;

// Impulse and step responses plot as stems (a line from 0 to each value and
// a marker) while each stem has at least this many pixels of the plot's
// width, so that they stay apart; as a line beyond.
inline constexpr int kStemPixels = 5;

// Whether count values plot as stems on a plot width pixels wide.
bool PlotsAsStems(std::size_t count, int width);

// The taps' form the last response dialog showed, kept while the program
// runs: the next dialog opens with it.
WordChoice& LastWordChoice();

// The size the user last left a response dialog at, kept while the program
// runs: the next dialog opens with it. Invalid before the first one closes.
QSize& LastResponseSize();

// The folder a file was last written to or opened from ("Izvoz…", "Spremi
// sliku…", "Spremi dizajn…", a design file opened), kept while the program
// runs: the file choosers start there. Empty at first.
QString& LastFolder();

// The type of design files in the toolkit's file dialogs.
inline constexpr char kDesignFileFilter[] = "Korvena dizajn (*.korvena)";

// What writing a design file said, in the words of "Izvoz…": "Zapisano: …" or
// "Nije zapisano: … (reason)"; empty when the user chose no file.
struct DesignSaving {
  bool written = false;
  QString line;
};

// Asks for a design file to write with the toolkit's file dialog, starting in
// LastFolder, and writes the design of request by plan there, recording
// options as how it was made (WriteDesignFile), with progress and "Prekini".
DesignSaving SaveDesignFile(QWidget* parent, const korvena::DesignRequest& request,
                            const korvena::DesignPlan& plan, const korvena::DesignOptions& options);

// Asks for a design file to open with the toolkit's file dialog, starting in
// LastFolder; empty when the user chose none.
QString AskDesignFileToOpen(QWidget* parent);

// The views of the dialog, in the order of its tabs.
enum class ResponseView : std::uint8_t {
  MagnitudeDb,      // "Amplituda [dB]"
  MagnitudeLinear,  // "Amplituda"
  Phase,            // "Faza"
  GroupDelay,       // "Grupno kašnjenje"
  Impulse,          // "Impulsni odziv"
  Step,             // "Odziv na skok"
};

// What the dialog shows of a design measured for a form of its taps.
struct MeasuredDesign {
  WordChoice choice;                   // the form it was measured for
  korvena::ResponseAnalysis analysis;  // of the doubles
  // Without integers, of the taps stored as Q15; with them, of the integers
  // of the chosen word (ChooseWord for the design's largest tap).
  std::optional<korvena::QuantisedResponse> quantised;
  // The figures: without integers with Q15's and the printed coefficients';
  // with them with the word's and the fewest bits that attain the request.
  korvena::DesignSummary summary;
  // The curves the plot draws, thinned to its width (ResponseOutline) when
  // the design is measured, so that showing them never goes over the full
  // response: the doubles' in dB and linear, and with integers the word's
  // in dB (empty without them).
  QList<QPointF> dbOutline;
  QList<QPointF> linearOutline;
  QList<QPointF> wordDbOutline;
};

// How many passes over a design's full response (a measurement, an outline)
// ran on the window's thread and on other threads; tests read it to see
// that a long design's work stays off the window's thread.
struct FullLengthWork {
  std::atomic<int> onWindowThread{0};
  std::atomic<int> elsewhere{0};
};
FullLengthWork& FullLengthWorkCount();

// Measures the design of request by plan for choice; empty when the analysis
// does not reach it (see AnalyseDesign) or progress asked to stop. A known
// analysis of the doubles is taken instead of being made again.
std::optional<MeasuredDesign> MeasureDesign(
    const korvena::DesignRequest& request, const korvena::DesignPlan& plan,
    const WordChoice& choice = {}, korvena::ProgressPart progress = {},
    std::optional<korvena::ResponseAnalysis> known = std::nullopt);

// The response in (Hz, dB) thinned for a plot about `columns` wide: the grid
// points of each column give their lowest and highest value, in frequency
// order, so narrow peaks and notches survive. Grids no wider than two points
// a column are returned whole.
QList<QPointF> ResponseOutline(const korvena::ResponseAnalysis& analysis, int columns);

class ResponseDialog : public QDialog {
  Q_OBJECT

 public:
  // Puts a design of the request, made as options say, in the place of the
  // one shown.
  using ReplaceDesign =
      std::function<void(const korvena::DesignPlan& plan, const korvena::DesignOptions& options)>;

  // options say how plan was made, for "Spremi dizajn…".
  // measured is what request designed by plan attains, for the taps' form
  // the dialog opens with; decimalSeparator is the one of the regional
  // settings, for the figures under the plot. Without replace the dialog
  // offers no other design.
  // Without a measure (a design too long for the analysis) the dialog says so
  // in place of the plot and the figures, opens with LastWordChoice, and
  // still exports.
  ResponseDialog(const korvena::DesignRequest& request, const korvena::DesignPlan& plan,
                 const korvena::DesignOptions& options, std::optional<MeasuredDesign> measured,
                 const QString& decimalSeparator, ReplaceDesign replace, QWidget* parent = nullptr);

  // A long design's arrays are freed off the window's thread.
  ~ResponseDialog() override;

 public slots:
  // Replaces the design with the shortest one that attains the request and
  // shows its response.
  void btnPostigniClick();
  // Asks for a file and a format and writes the design's export there.
  void btnIzvozClick();
  // Asks for a file and writes the design file of the design shown there.
  void btnSpremiDizajnClick();
  // Asks for a PNG or SVG file and writes the plot as shown there.
  void btnSlikaClick();
  // Keeps the size the user left the dialog at for the next one.
  void done(int result) override;

 protected:
  // Opens centred over the window of its parent, within the screen.
  void showEvent(QShowEvent* event) override;

 private:
  // Shows the view of the tab at index; one that needs the phase, made on
  // a worker for a long design and stopped there, leaves the dB view shown.
  void ShowView(int index);
  // Makes the taps and step response, and with phase the phase and group
  // delay, unless made; false when the user stopped it.
  bool MakeViews(bool phase);
  // Measures the design again for the form of its taps the controls now
  // show; stopped, the controls go back to the form shown.
  void WordChoiceChanged();
  void Show(MeasuredDesign measured);
  void ShowUnmeasured();
  // The plot's width in pixels, for the stems.
  int PlotWidth() const;
  // The form of the taps the controls show.
  WordChoice ControlsChoice() const;
  void ShowChoice(const WordChoice& choice);

  korvena::DesignRequest request_;
  korvena::DesignPlan plan_;        // the design shown
  korvena::DesignOptions options_;  // how plan_ was made
  std::string decimalSeparator_;
  ReplaceDesign replace_;
  WordChoice choice_;                              // the form of the taps shown and exported
  std::optional<MeasuredDesign> shown_;            // empty while the design is beyond the analysis
  bool refusalShown_ = false;                      // lblPromjena says why no design was found
  ResponseView view_ = ResponseView::MagnitudeDb;  // the view shown
  // Of the design shown, made when a view first needs them, with the
  // outlines the plot draws of them and the group delay's axis range.
  std::vector<double> taps_;
  std::vector<double> step_;
  std::optional<korvena::PhaseViews> phase_;
  QList<QPointF> impulseOutline_;
  QList<QPointF> stepOutline_;
  QList<QPointF> phaseOutline_;
  QList<QPointF> delayOutline_;
  std::pair<double, double> delayRange_;

  // Each control's object name is its name here.
  QTabBar* tabPrikaz;  // the views, in the order of ResponseView
  // The view shown: in dB the doubles' response ("serOdziv") and the word's
  // ("serRijec"); "serLinearno", "serFaza", "serKasnjenje"; the impulse
  // ("serImpuls") and step ("serSkok") responses, with "serImpulsStapici" and
  // "serSkokStapici" as stems.
  PlotView* chtOdziv;
  QLabel* lblOcitanje;             // the value under the pointer
  QPushButton* btnCijeliPrikaz;    // "Cijeli prikaz": the whole plot after a zoom
  QCheckBox* chkCijeli;            // "Cijeli brojevi": the taps as integers of a word
  QSpinBox* sbRijec;               // the word's length, 2 to 32 bits
  QComboBox* cbSkaliranje;         // "bez skaliranja" or "skaliranje 2^k"
  QLabel* lblBezOdziva;            // in place of the plot when the design is too long to analyse
  QLabel* lblTrazeno;              // "Traženo slabljenje: ..."
  QLabel* lblPostignuto;           // "Postignuto slabljenje: ..."
  QLabel* lblDuzinaRijeci;         // "Najmanja dužina riječi: ...", with integers only
  QLabel* lblValovitost;           // "Valovitost propusnog opsega: ..."
  QLabel* lblKasnjenje;            // "Kašnjenje: ..."
  QLabel* lblUpozorenje;           // red; hidden while the design (or the word's integers) attains
  QLabel* lblUpozorenjeIzvjestaj;  // red: the report's printed coefficients fall short
  QLabel* lblPromjena;           // what "Postigni traženo slabljenje" changed, or why it could not
  QPushButton* btnPostigni;      // "Postigni traženo slabljenje", while the design falls short
  QPushButton* btnIzvoz;         // "Izvoz…": the coefficients to a file, in a format for code
  QLabel* lblIzvoz;              // which file "Izvoz…" wrote, or why it could not
  QPushButton* btnSpremiDizajn;  // "Spremi dizajn…": the design file (.korvena)
  QLabel* lblDizajn;             // which file "Spremi dizajn…" wrote, or why it could not
  QPushButton* btnSlika;         // "Spremi sliku…": the plot to a PNG or SVG file
  QLabel* lblSlika;              // which file "Spremi sliku…" wrote, or why it could not
  QPushButton* btnZatvori;       // "Zatvori"
};

// What replacing a design by another changed, for the user: "Broj
// koeficijenata povećan s 53 na 57." with the same window, "Prozor: Blackman,
// 89 koeficijenata." with another, and with the adjustable Kaiser window its
// shape too, in the given decimal separator: "Prozor: Kaizer (β = 5,653), 49
// koeficijenata.".
QString ChangeLine(const korvena::DesignPlan& before, const korvena::DesignPlan& after,
                   const QString& decimalSeparator);

// Analyses the design of request by plan (made as options say), under the busy cursor beyond
// kResponseBusyCount coefficients and on a worker beyond kResponseWorkerCount,
// and shows its response in a modal dialog, which can replace the design
// through replace; a design too long to analyse (see AnalyseDesign) gets the
// dialog that says so. Stopped by the user, the analysis opens no dialog.
void ShowResponseDialog(const korvena::DesignRequest& request, const korvena::DesignPlan& plan,
                        const korvena::DesignOptions& options, const QString& decimalSeparator,
                        QWidget* parent, ResponseDialog::ReplaceDesign replace = {});
