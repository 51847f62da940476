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
// integers in the chosen word, "Spremi dizajn…", which writes the design
// file (.korvena) that opens it again, and "Probaj na signalu…", which
// filters a signal file in the taps' form shown and shows what the filter
// did to it (signal_dialog.h).
//
// The dialog only arranges its parts and keeps the design shown: the charts
// (response_charts.h), the taps' form (word_controls.h), the figures
// (figures_panel.h), the files it writes (file_actions.h), and what it
// measures (response_measure.h).
#pragma once

#include <QDialog>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export_file.h"
#include "korvena/design.h"
#include "korvena/views.h"
#include "response_measure.h"
#include "word_controls.h"

class FiguresPanel;
class QLabel;
class QPushButton;
class QTabBar;
class PlotView;

// The size the user last left a response dialog at, kept while the program
// runs: the next dialog opens with it. Invalid before the first one closes.
QSize& LastResponseSize();

// The views of the dialog, in the order of its tabs.
enum class ResponseView : std::uint8_t {
  MagnitudeDb,      // "Amplituda [dB]"
  MagnitudeLinear,  // "Amplituda"
  Phase,            // "Faza"
  GroupDelay,       // "Grupno kašnjenje"
  Impulse,          // "Impulsni odziv"
  Step,             // "Odziv na skok"
};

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
  // Asks for a signal file, filters it by the design shown, in its integers
  // when they are chosen, and shows the signal dialog of it; says in
  // lblSignal why not when the design cannot filter it or the file cannot
  // be read.
  void btnSignalClick();
  // Keeps the size the user left the dialog at for the next one.
  void done(int result) override;

 protected:
  // Opens centred over the window of its parent, within the screen.
  void showEvent(QShowEvent* event) override;

 private:
  // The parts, made in the order the keyboard's focus visits them.
  void MakeViewControls();
  void MakeButtons();
  // Lays the parts out, top to bottom.
  void Arrange();
  // Shows the view of the tab at index; one that needs the phase, made on
  // a worker for a long design and stopped there, leaves the dB view shown.
  void ShowView(int index);
  // Makes the taps and step response, and with phase the phase and group
  // delay, unless made; false when the user stopped it.
  bool MakeViews(bool phase);
  // Measures the design again for the form of its taps the controls now
  // show (wanted); stopped, the controls go back to the form shown.
  void WordChoiceChanged(const WordChoice& wanted);
  void Show(MeasuredDesign measured);
  void ShowUnmeasured();
  // Says in lblPromjena why the search gave no other design; said of the
  // form of the taps shown.
  void ShowRefusal(const QString& refusal);
  // Takes plan, found by the search for the form wanted, as the design shown.
  void Adopt(const korvena::DesignPlan& plan, const WordChoice& wanted);
  // The plot's width in pixels, for the stems.
  int PlotWidth() const;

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
  QLabel* lblOcitanje;           // the value under the pointer
  QPushButton* btnCijeliPrikaz;  // "Cijeli prikaz": the whole plot after a zoom
  QLabel* lblBezOdziva;          // in place of the plot when the design is too long to analyse
  WordControls* words_;          // "Cijeli brojevi", the word's length and scaling
  FiguresPanel* figures_;        // the figures of the design and its warnings
  QLabel* lblPromjena;           // what "Postigni traženo slabljenje" changed, or why it could not
  QPushButton* btnPostigni;      // "Postigni traženo slabljenje", while the design falls short
  QPushButton* btnIzvoz;         // "Izvoz…": the coefficients to a file, in a format for code
  QLabel* lblIzvoz;              // which file "Izvoz…" wrote, or why it could not
  QPushButton* btnSpremiDizajn;  // "Spremi dizajn…": the design file (.korvena)
  QLabel* lblDizajn;             // which file "Spremi dizajn…" wrote, or why it could not
  QPushButton* btnSlika;         // "Spremi sliku…": the plot to a PNG or SVG file
  QLabel* lblSlika;              // which file "Spremi sliku…" wrote, or why it could not
  QPushButton* btnSignal;        // "Probaj na signalu…": a signal file through the filter
  QLabel* lblSignal;             // why "Probaj na signalu…" could not filter the file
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
