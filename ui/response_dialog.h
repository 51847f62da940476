// The "Frekvencijski odziv" dialog of step 5: the magnitude response of the
// design in the report box, in dB against Hz from 0 to Fs/2, with its pass and
// stop bands shaded and a line at the requested attenuation; under the plot
// the requested and attained figures (korvena/analysis.h, the attained one
// also after quantising to Q15), a warning in red when the design falls short
// of the request, with a button that puts the shortest design that attains
// it in the report box instead, and "Izvoz…", which writes the coefficients
// to a file in one of the export formats (korvena/export.h).
#pragma once

#include <QDialog>
#include <QList>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "korvena/analysis.h"
#include "korvena/design.h"
#include "korvena/progress.h"

class QChartView;
class QLabel;
class QPushButton;

// Designs with more coefficients than this take long enough to analyse that
// the dialog shows the busy cursor meanwhile.
inline constexpr std::int32_t kResponseBusyCount = 20000;
// Designs with more coefficients than this are analysed on a worker, with
// progress and "Prekini" (about 0.05 s of work at this length).
inline constexpr std::int32_t kResponseWorkerCount = 100000;

// What the dialog shows of a design: its response and what its taps attain
// stored as Q15.
struct MeasuredDesign {
  korvena::ResponseAnalysis analysis;
  std::optional<korvena::QuantisedResponse> q15;
};

// Measures the design of request by plan; empty when the analysis does not
// reach it (see AnalyseDesign) or progress asked to stop.
std::optional<MeasuredDesign> MeasureDesign(const korvena::DesignRequest& request,
                                            const korvena::DesignPlan& plan,
                                            korvena::ProgressPart progress = {});

// The response in (Hz, dB) thinned for a plot about `columns` wide: the grid
// points of each column give their lowest and highest value, in frequency
// order, so narrow peaks and notches survive. Grids no wider than two points
// a column are returned whole.
QList<QPointF> ResponseOutline(const korvena::ResponseAnalysis& analysis, int columns);

class ResponseDialog : public QDialog {
  Q_OBJECT

 public:
  // Puts a design of the request in the place of the one shown.
  using ReplaceDesign = std::function<void(const korvena::DesignPlan& plan)>;

  // measured is what request designed by plan attains; decimalSeparator is
  // the one of the regional settings, for the figures under the plot. Without
  // replace the dialog offers no other design.
  // Without a measure (a design too long for the analysis) the dialog says so
  // in place of the plot and the figures, and still exports.
  ResponseDialog(const korvena::DesignRequest& request, const korvena::DesignPlan& plan,
                 const std::optional<MeasuredDesign>& measured, const QString& decimalSeparator,
                 ReplaceDesign replace, QWidget* parent = nullptr);

 public slots:
  // Replaces the design with the shortest one that attains the request and
  // shows its response.
  void btnPostigniClick();
  // Asks for a file and a format and writes the design's export there.
  void btnIzvozClick();

 private:
  void Show(const MeasuredDesign& measured);
  void ShowUnmeasured();

  korvena::DesignRequest request_;
  korvena::DesignPlan plan_;  // the design shown
  std::string decimalSeparator_;
  ReplaceDesign replace_;

  // Each control's object name is its name here.
  QChartView* chtOdziv;
  QLabel* lblBezOdziva;      // in place of the plot when the design is too long to analyse
  QLabel* lblTrazeno;        // "Traženo slabljenje: ..."
  QLabel* lblPostignuto;     // "Postignuto slabljenje: ..."
  QLabel* lblValovitost;     // "Valovitost propusnog opsega: ..."
  QLabel* lblKasnjenje;      // "Kašnjenje: ..."
  QLabel* lblUpozorenje;     // the red warning; hidden while the design meets the request
  QLabel* lblPromjena;       // what "Postigni traženo slabljenje" changed, or why it could not
  QPushButton* btnPostigni;  // "Postigni traženo slabljenje", while the design falls short
  QPushButton* btnIzvoz;     // "Izvoz…": the coefficients to a file, in a format for code
  QLabel* lblIzvoz;          // which file "Izvoz…" wrote, or why it could not
  QPushButton* btnZatvori;   // "Zatvori"
};

// What replacing a design by another changed, for the user: "Broj
// koeficijenata povećan s 53 na 57." with the same window, "Prozor: Blackman,
// 89 koeficijenata." with another, and with the adjustable Kaiser window its
// shape too, in the given decimal separator: "Prozor: Kaizer (β = 5,653), 49
// koeficijenata.".
QString ChangeLine(const korvena::DesignPlan& before, const korvena::DesignPlan& after,
                   const QString& decimalSeparator);

// Analyses the design of request by plan, under the busy cursor beyond
// kResponseBusyCount coefficients and on a worker beyond kResponseWorkerCount,
// and shows its response in a modal dialog, which can replace the design
// through replace; a design too long to analyse (see AnalyseDesign) gets the
// dialog that says so. Stopped by the user, the analysis opens no dialog.
void ShowResponseDialog(const korvena::DesignRequest& request, const korvena::DesignPlan& plan,
                        const QString& decimalSeparator, QWidget* parent,
                        ResponseDialog::ReplaceDesign replace = {});
