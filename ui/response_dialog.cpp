#include "response_dialog.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScatterSeries>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QTabBar>
#include <QThread>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "controls.h"
#include "export_file.h"
#include "korvena/number_format.h"
#include "korvena/shortest_design.h"
#include "korvena/summary.h"
#include "long_task.h"
#include "response_plot.h"

namespace {

// The plot is about this many pixels wide; ResponseOutline keeps two points a
// column of it.
constexpr int kPlotColumns = 1200;

// dB a step on the magnitude axis.
constexpr double kDbTick = 20;
// The magnitude axis reaches this far below the deeper of the requested and
// the attained attenuation, and never below the analysis floor.
constexpr double kDbMargin = 30;
constexpr double kDbFloor = -300;

// Shading of the bands: translucent, so the grid shows through.
const QColor kPassShade(0, 150, 0, 36);
const QColor kStopShade(200, 0, 0, 30);
const QColor kResponseColour(0, 70, 190);
const QColor kWordColour(230, 120, 0);
const QColor kRequestColour(200, 0, 0);

// The scaling list's entries, in this order.
constexpr korvena::Scaling kScalings[] = {korvena::Scaling::None, korvena::Scaling::Pow2};

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Lets go of value on a thread of its own: freeing a long design's arrays
// takes tens of milliseconds.
template <typename T>
void FreeOffThread(T value) {
  std::thread([held = std::move(value)]() mutable { const T gone = std::move(held); }).detach();
}

// Of the result lines, the one last shown: showing one hides the others.
class LastResultOnly : public QObject {
 public:
  LastResultOnly(QList<QLabel*> lines, QObject* parent)
      : QObject(parent), lines_(std::move(lines)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      for (QLabel* line : lines_) {
        if (line != watched) line->hide();
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QList<QLabel*> lines_;
};

// The word's length field: Enter takes the number typed and leaves the
// dialog open, rather than pressing its default button too.
class WordSpin : public QSpinBox {
 public:
  using QSpinBox::QSpinBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    QSpinBox::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) event->accept();
  }
};

// True when the design falls short of its request, or, with integers, when
// they do.
bool ShortOfRequest(const MeasuredDesign& measured) {
  const korvena::DesignSummary& summary = measured.summary;
  if (summary.FallsShort()) return true;
  return measured.choice.integers && summary.QuantisedFallsShort();
}

// A step of 1, 2 or 5 times a power of ten that cuts span into at most
// `ticks` parts.
double NiceStep(double span, int ticks) {
  if (!(span > 0)) return 1;
  const double raw = span / ticks;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * decade >= raw) return factor * decade;
  }
  return 10 * decade;
}

QLineSeries* Curve(QList<QPointF> points, const QPen& pen) {
  auto* series = new QLineSeries;
  series->replace(points);
  series->setPen(pen);
  return series;
}

// A band shaded over the full height of the plot. The area does not own its
// two edges: they are made its children, so they go with it.
QAreaSeries* Shade(const korvena::Band& band, double bottomDb, double topDb) {
  auto* area = new QAreaSeries;
  auto* upper = new QLineSeries(area);
  upper->append(band.lowHz, topDb);
  upper->append(band.highHz, topDb);
  auto* lower = new QLineSeries(area);
  lower->append(band.lowHz, bottomDb);
  lower->append(band.highHz, bottomDb);
  area->setUpperSeries(upper);
  area->setLowerSeries(lower);
  area->setPen(Qt::NoPen);
  area->setBrush(band.role == korvena::BandRole::Pass ? kPassShade : kStopShade);
  return area;
}

// The response of measured in dB, and with integers the word's over it, both
// named in the legend.
QChart* MakeChart(const MeasuredDesign& measured) {
  const korvena::ResponseAnalysis& analysis = measured.analysis;
  const korvena::QuantisedResponse* word =
      measured.choice.integers && measured.quantised ? &*measured.quantised : nullptr;
  const double halfFsHz =
      analysis.gridStepHz *
      static_cast<double>(std::max<std::size_t>(analysis.magnitude.size(), 1) - 1);
  const QList<QPointF>& outline = measured.dbOutline;

  // From a little above the highest gain down past the deeper of the
  // requested and the attained attenuation.
  double peakDb = 0;
  for (const QPointF& point : outline) peakDb = std::max(peakDb, point.y());
  const double requestedDb = std::clamp<double>(analysis.requestedAttenuationDb, 0, 250);
  const double attainedDb = std::clamp(analysis.attainedAttenuationDb.value_or(0), 0.0, 250.0);
  const double topDb = kDbTick * std::ceil((peakDb + 1) / kDbTick);
  const double bottomDb = std::max(
      kDbFloor, -kDbTick * std::ceil((std::max(requestedDb, attainedDb) + kDbMargin) / kDbTick));

  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(4, 4, 8, 4));

  auto* axisX = new QValueAxis;
  axisX->setRange(0, halfFsHz > 0 ? halfFsHz : 1);
  axisX->setTickType(QValueAxis::TicksDynamic);
  axisX->setTickAnchor(0);
  axisX->setTickInterval(NiceStep(halfFsHz, 8));
  axisX->setLabelFormat(QStringLiteral("%.10g"));
  axisX->setTitleText(QStringLiteral("f [Hz]"));
  auto* axisY = new QValueAxis;
  axisY->setRange(bottomDb, topDb);
  axisY->setTickType(QValueAxis::TicksDynamic);
  axisY->setTickAnchor(0);
  axisY->setTickInterval(NiceStep(topDb - bottomDb, 8));
  axisY->setLabelFormat(QStringLiteral("%.10g"));
  axisY->setTitleText(QStringLiteral("|H| [dB]"));
  chart->addAxis(axisX, Qt::AlignBottom);
  chart->addAxis(axisY, Qt::AlignLeft);

  // Bands first, so that the lines lie on top of them.
  std::vector<QAbstractSeries*> series;
  for (const korvena::Band& band : analysis.bands) series.push_back(Shade(band, bottomDb, topDb));
  QPen requestPen(kRequestColour, 1, Qt::DashLine);
  series.push_back(Curve({{0, -requestedDb}, {halfFsHz, -requestedDb}}, requestPen));
  QLineSeries* doubles = Curve(outline, QPen(kResponseColour, 1.5));
  doubles->setObjectName(QStringLiteral("serOdziv"));
  doubles->setName(QStringLiteral("pomični zarez"));
  series.push_back(doubles);
  QLineSeries* integers = nullptr;
  if (word) {
    integers = Curve(measured.wordDbOutline, QPen(kWordColour, 1.5));
    integers->setObjectName(QStringLiteral("serRijec"));
    integers->setName(Text(korvena::WordLabel(word->word)));
    series.push_back(integers);
  }
  for (QAbstractSeries* s : series) {
    chart->addSeries(s);
    s->attachAxis(axisX);
    s->attachAxis(axisY);
  }
  // The legend names the two curves only.
  if (integers) {
    for (QLegendMarker* marker : chart->legend()->markers()) {
      marker->setVisible(marker->series() == doubles || marker->series() == integers);
    }
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->legend()->show();
  }
  return chart;
}

// A value axis from low to high, ticks at round values.
QValueAxis* MakeAxis(double low, double high, const QString& title) {
  if (!(high > low)) high = low + 1;
  auto* axis = new QValueAxis;
  axis->setRange(low, high);
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setTickInterval(NiceStep(high - low, 8));
  axis->setLabelFormat(QStringLiteral("%.10g"));
  axis->setTitleText(title);
  return axis;
}

// A chart of series on the axes x and y, without a legend.
QChart* PlainChart(QValueAxis* x, QValueAxis* y, const std::vector<QAbstractSeries*>& series) {
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(4, 4, 8, 4));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* s : series) {
    chart->addSeries(s);
    s->attachAxis(x);
    s->attachAxis(y);
  }
  return chart;
}

QLineSeries* NamedCurve(QList<QPointF> points, const char* name) {
  QLineSeries* curve = Curve(std::move(points), QPen(kResponseColour, 1.5));
  curve->setObjectName(QString::fromLatin1(name));
  return curve;
}

// low..high widened by a share of their span either side and to at least
// `least` in all.
std::pair<double, double> Padded(double low, double high, double share, double least) {
  const double pad = std::max(share * (high - low), 0.5 * std::max(0.0, least - (high - low)));
  return {low - pad, high + pad};
}

// The lowest and highest y of points, padded as Padded does.
std::pair<double, double> Span(const QList<QPointF>& points, double share, double least) {
  double low = points.isEmpty() ? 0 : points.front().y();
  double high = low;
  for (const QPointF& point : points) {
    low = std::min(low, point.y());
    high = std::max(high, point.y());
  }
  return Padded(low, high, share, least);
}

// Counts a pass over a full-length response on the thread it runs on.
void CountFullLengthWork() {
  const QCoreApplication* application = QCoreApplication::instance();
  FullLengthWork& count = FullLengthWorkCount();
  if (application && QThread::currentThread() == application->thread()) {
    ++count.onWindowThread;
  } else {
    ++count.elsewhere;
  }
}

// values (at x = i * xStep) thinned for the plot.
QList<QPointF> Outline(const std::vector<double>& values, double xStep) {
  CountFullLengthWork();
  return CurveOutline(
      values.size(), xStep, [&](std::size_t i) { return values[i]; }, kPlotColumns);
}

// The group delay's axis range: its values where |H| is within 60 dB of its
// peak (elsewhere it can swing by whole samples), widened a little and to at
// least two samples.
std::pair<double, double> DelayRange(const std::vector<double>& delay,
                                     const std::vector<double>& magnitude) {
  CountFullLengthWork();
  double peak = 0;
  for (const double m : magnitude) peak = std::max(peak, m);
  std::optional<std::pair<double, double>> range;
  for (std::size_t i = 0; i < delay.size() && i < magnitude.size(); ++i) {
    if (!(magnitude[i] >= 1e-3 * peak)) continue;
    if (!range) range.emplace(delay[i], delay[i]);
    range->first = std::min(range->first, delay[i]);
    range->second = std::max(range->second, delay[i]);
  }
  const auto [low, high] = range.value_or(std::pair<double, double>(0, 0));
  return Padded(low, high, 0.05, 2);
}

// The linear magnitude of measured, with the bands shaded under it.
QChart* LinearChart(const MeasuredDesign& measured) {
  const korvena::ResponseAnalysis& analysis = measured.analysis;
  const QList<QPointF>& outline = measured.linearOutline;
  double peak = 1;
  for (const QPointF& point : outline) peak = std::max(peak, point.y());
  const double top = 0.1 * std::ceil(peak * 1.05 / 0.1);
  const double halfFsHz = outline.isEmpty() ? 1 : outline.back().x();
  std::vector<QAbstractSeries*> series;
  for (const korvena::Band& band : analysis.bands) series.push_back(Shade(band, 0, top));
  series.push_back(NamedCurve(outline, "serLinearno"));
  return PlainChart(MakeAxis(0, halfFsHz, QStringLiteral("f [Hz]")),
                    MakeAxis(0, top, QStringLiteral("|H|")), series);
}

// The outline of a view on the frequency grid, the phase or the group delay,
// on a vertical axis from low to high.
QChart* GridChart(const QList<QPointF>& outline, std::pair<double, double> range, const char* name,
                  const QString& title) {
  const auto [low, high] = range;
  const double halfFsHz = outline.isEmpty() ? 1 : outline.back().x();
  return PlainChart(MakeAxis(0, halfFsHz, QStringLiteral("f [Hz]")), MakeAxis(low, high, title),
                    {NamedCurve(outline, name)});
}

// The impulse or step response against n on a plot width pixels wide: stems
// while they stay apart (PlotsAsStems; the stems one line that runs along 0
// between them, the markers the values, no wider than a stem's room), a line
// beyond.
QChart* SampleChart(const std::vector<double>& values, const QList<QPointF>& outline, int width,
                    const char* name, const char* stemsName, const QString& title) {
  const std::size_t count = values.size();
  auto [low, high] = Span(outline, 0.08, 0);
  low = std::min(low, 0.0);
  high = std::max(high, 0.0);
  std::vector<QAbstractSeries*> series;
  if (PlotsAsStems(count, width)) {
    QList<QPointF> stems;
    QList<QPointF> markers;
    for (std::size_t n = 0; n < count; ++n) {
      const auto x = static_cast<double>(n);
      stems << QPointF(x, 0) << QPointF(x, values[n]) << QPointF(x, 0);
      markers << QPointF(x, values[n]);
    }
    QLineSeries* stemLine = NamedCurve(stems, stemsName);
    stemLine->setPen(QPen(kResponseColour, 1));
    auto* dots = new QScatterSeries;
    dots->setObjectName(QString::fromLatin1(name));
    dots->replace(markers);
    const double room =
        static_cast<double>(width) / static_cast<double>(std::max<std::size_t>(count, 1));
    dots->setMarkerSize(std::clamp(room - 2, 3.0, 7.0));
    dots->setColor(kResponseColour);
    dots->setBorderColor(kResponseColour);
    series = {stemLine, dots};
  } else {
    series = {NamedCurve(outline, name)};
  }
  const double last = std::max<double>(static_cast<double>(count) - 1, 1);
  return PlainChart(MakeAxis(-0.5, last + 0.5, QStringLiteral("n")), MakeAxis(low, high, title),
                    series);
}

// value in the dialog's decimal separator, its minus the typographic one.
QString Figure(double value, int decimals, const std::string& separator) {
  QString text = QString::fromStdString(korvena::FormatFixed(value, decimals, separator));
  return text.replace(u'-', QChar(0x2212));
}

QLabel* MakeLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A button that Enter does not press unless it is made the default.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

QList<QPointF> ResponseOutline(const korvena::ResponseAnalysis& analysis, int columns) {
  CountFullLengthWork();
  const std::vector<double>& magnitude = analysis.magnitude;
  return CurveOutline(
      magnitude.size(), analysis.gridStepHz,
      [&](std::size_t i) { return korvena::MagnitudeDb(magnitude[i]); }, columns);
}

bool PlotsAsStems(std::size_t count, int width) {
  return width > 0 && count <= static_cast<std::size_t>(width / kStemPixels);
}

FullLengthWork& FullLengthWorkCount() {
  static FullLengthWork count;
  return count;
}

WordChoice& LastWordChoice() {
  static WordChoice last;
  return last;
}

QSize& LastResponseSize() {
  static QSize last;
  return last;
}

QString& LastFolder() {
  static QString last;
  return last;
}

std::optional<MeasuredDesign> MeasureDesign(const korvena::DesignRequest& request,
                                            const korvena::DesignPlan& plan,
                                            const WordChoice& choice,
                                            korvena::ProgressPart progress,
                                            std::optional<korvena::ResponseAnalysis> known) {
  // Progress: each analysis an equal share, the fewest bits (a few
  // analyses, most ruled out at the stop-band edges) four.
  const int shares = (known ? 0 : 1) + 1 + (choice.integers ? 4 : 1);
  int done = 0;
  const auto next = [&](int share) {
    const korvena::ProgressPart slice = progress.Sub(static_cast<double>(done) / shares,
                                                     static_cast<double>(done + share) / shares);
    done += share;
    return slice;
  };
  MeasuredDesign measured{choice, {}, {}, {}, {}, {}, {}};
  CountFullLengthWork();
  if (known) {
    measured.analysis = std::move(*known);
  } else {
    auto analysis = korvena::AnalyseDesign(request, plan, next(1));
    if (!analysis || progress.StopRequested()) return std::nullopt;
    measured.analysis = std::move(*analysis);
  }
  const korvena::WordFormat word =
      choice.integers ? korvena::ChooseWordFor(request, plan, choice.bits, choice.scaling)
                      : korvena::WordOf(korvena::FixedPoint::Q15);
  measured.quantised = korvena::AnalyseQuantised(request, plan, word, next(1));
  if (progress.StopRequested()) return std::nullopt;
  measured.summary =
      korvena::Summarise(measured.analysis, measured.quantised ? &*measured.quantised : nullptr);
  if (choice.integers) {
    measured.summary.smallestWord = korvena::DesignSummary::WordNeed{
        korvena::SmallestWord(request, plan, choice.scaling, next(4))};
  } else if (const auto printed = korvena::AnalysePrinted(request, plan, next(1))) {
    measured.summary.printed =
        korvena::Attained{printed->unmeasured, printed->attainedAttenuationDb};
  }
  if (progress.StopRequested()) return std::nullopt;
  measured.dbOutline = ResponseOutline(measured.analysis, kPlotColumns);
  measured.linearOutline = Outline(measured.analysis.magnitude, measured.analysis.gridStepHz);
  if (choice.integers && measured.quantised) {
    measured.wordDbOutline = ResponseOutline(measured.quantised->analysis, kPlotColumns);
  }
  return measured;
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
  chtOdziv->setMinimumSize(480, 260);
  chtOdziv->setToolTip(
      QStringLiteral("Povucite mišem pravougaonik ili okrenite kotačić za uvećanje; dvoklik "
                     "vraća cijeli prikaz."));
  lblOcitanje = MakeLabel(this, "lblOcitanje");
  connect(chtOdziv, &PlotView::pointed, lblOcitanje, &QLabel::setText);
  btnCijeliPrikaz = MakeButton(this, "btnCijeliPrikaz", QStringLiteral("Cijeli prikaz"));
  connect(btnCijeliPrikaz, &QPushButton::clicked, chtOdziv, &PlotView::ShowWhole);
  lblBezOdziva = MakeLabel(this, "lblBezOdziva");
  lblBezOdziva->setWordWrap(true);
  lblBezOdziva->hide();

  // The taps' form: floating point unless "Cijeli brojevi" is ticked.
  chkCijeli = new QCheckBox(QStringLiteral("Cijeli brojevi od"), this);
  chkCijeli->setObjectName(QStringLiteral("chkCijeli"));
  chkCijeli->setToolTip(QStringLiteral("Bez kvačice koeficijenti su brojevi s pomičnim zarezom."));
  sbRijec = new WordSpin(this);
  sbRijec->setObjectName(QStringLiteral("sbRijec"));
  sbRijec->setRange(korvena::kMinWordBits, korvena::kMaxWordBits);
  sbRijec->setSuffix(QStringLiteral(" bita"));
  // A number typed counts once it is whole: Enter, or the focus leaving.
  sbRijec->setKeyboardTracking(false);
  cbSkaliranje = new QComboBox(this);
  cbSkaliranje->setObjectName(QStringLiteral("cbSkaliranje"));
  for (const korvena::Scaling scaling : kScalings) {
    cbSkaliranje->addItem(scaling == korvena::Scaling::None ? QStringLiteral("bez skaliranja")
                                                            : QStringLiteral("skaliranje 2^k"));
  }
  choice_ = measured ? measured->choice : LastWordChoice();
  ShowChoice(choice_);
  connect(chkCijeli, &QCheckBox::toggled, this, &ResponseDialog::WordChoiceChanged);
  connect(sbRijec, &QSpinBox::valueChanged, this, &ResponseDialog::WordChoiceChanged);
  connect(cbSkaliranje, &QComboBox::currentIndexChanged, this, &ResponseDialog::WordChoiceChanged);

  lblTrazeno = MakeLabel(this, "lblTrazeno");
  lblPostignuto = MakeLabel(this, "lblPostignuto");
  lblDuzinaRijeci = MakeLabel(this, "lblDuzinaRijeci");
  lblDuzinaRijeci->hide();
  lblValovitost = MakeLabel(this, "lblValovitost");
  lblKasnjenje = MakeLabel(this, "lblKasnjenje");
  lblUpozorenje = MakeLabel(this, "lblUpozorenje");
  lblUpozorenje->setText(QString::fromUtf8(korvena::kMsgAttenuationNotMet.data(),
                                           korvena::kMsgAttenuationNotMet.size()));
  QPalette warning = lblUpozorenje->palette();
  warning.setColor(QPalette::WindowText, Qt::red);
  lblUpozorenje->setPalette(warning);
  lblUpozorenjeIzvjestaj = MakeLabel(this, "lblUpozorenjeIzvjestaj");
  lblUpozorenjeIzvjestaj->setText(Text(korvena::kMsgPrintedNotMet));
  lblUpozorenjeIzvjestaj->setWordWrap(true);
  lblUpozorenjeIzvjestaj->setPalette(warning);
  lblUpozorenjeIzvjestaj->hide();
  lblPromjena = MakeLabel(this, "lblPromjena");
  lblPromjena->hide();

  btnPostigni = MakeButton(this, "btnPostigni", QStringLiteral("Postigni traženo slabljenje"));
  connect(btnPostigni, &QPushButton::clicked, this, &ResponseDialog::btnPostigniClick);
  lblIzvoz = MakeLabel(this, "lblIzvoz");
  lblIzvoz->setWordWrap(true);
  lblIzvoz->hide();
  btnSlika = MakeButton(this, "btnSlika", QStringLiteral("Spremi sliku…"));
  connect(btnSlika, &QPushButton::clicked, this, &ResponseDialog::btnSlikaClick);
  lblSlika = MakeLabel(this, "lblSlika");
  lblSlika->setWordWrap(true);
  lblSlika->hide();
  btnIzvoz = MakeButton(this, "btnIzvoz", QStringLiteral("Izvoz…"));
  connect(btnIzvoz, &QPushButton::clicked, this, &ResponseDialog::btnIzvozClick);
  btnSpremiDizajn = MakeButton(this, "btnSpremiDizajn", QStringLiteral("Spremi dizajn…"));
  connect(btnSpremiDizajn, &QPushButton::clicked, this, &ResponseDialog::btnSpremiDizajnClick);
  lblDizajn = MakeLabel(this, "lblDizajn");
  lblDizajn->hide();
  btnZatvori = new QPushButton(QStringLiteral("Zatvori"), this);
  btnZatvori->setObjectName(QStringLiteral("btnZatvori"));
  btnZatvori->setDefault(true);
  connect(btnZatvori, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnPostigni);
  buttons->addWidget(btnIzvoz);
  buttons->addWidget(btnSpremiDizajn);
  buttons->addWidget(btnSlika);
  buttons->addStretch();
  buttons->addWidget(btnZatvori);
  auto* word = new QHBoxLayout;
  word->addWidget(chkCijeli);
  word->addWidget(sbRijec);
  word->addWidget(cbSkaliranje);
  word->addStretch();
  auto* readout = new QHBoxLayout;
  readout->addWidget(lblOcitanje, 1);
  readout->addWidget(btnCijeliPrikaz);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabPrikaz);
  layout->addWidget(chtOdziv, 1);
  layout->addLayout(readout);
  layout->addLayout(word);
  // Every line wraps rather than be cut at the dialog's edge.
  for (QLabel* line : {lblBezOdziva, lblTrazeno, lblPostignuto, lblDuzinaRijeci, lblValovitost,
                       lblKasnjenje, lblUpozorenje, lblUpozorenjeIzvjestaj, lblPromjena}) {
    line->setWordWrap(true);
    layout->addWidget(line);
  }
  // What the last "Izvoz…", "Spremi dizajn…" or "Spremi sliku…" wrote, in
  // room of two lines kept for it: a result appearing moves no button from
  // under the pointer.
  auto* results = new QWidget(this);
  auto* resultRoom = new QHBoxLayout(results);
  resultRoom->setContentsMargins(0, 0, 0, 0);
  resultRoom->addSpacerItem(
      new QSpacerItem(0, 2 * fontMetrics().lineSpacing(), QSizePolicy::Fixed, QSizePolicy::Fixed));
  // The lines share one place: the last shown hides the others.
  auto* resultLines = new QGridLayout;
  resultRoom->addLayout(resultLines, 1);
  auto* lastOnly = new LastResultOnly({lblIzvoz, lblDizajn, lblSlika}, this);
  for (QLabel* line : {lblIzvoz, lblDizajn, lblSlika}) {
    line->setWordWrap(true);
    line->installEventFilter(lastOnly);
    resultLines->addWidget(line, 0, 0);
  }
  layout->addWidget(results);
  layout->addLayout(buttons);
  if (measured) {
    Show(std::move(*measured));
  } else {
    ShowUnmeasured();
  }
  if (LastResponseSize().isValid()) resize(LastResponseSize().expandedTo(minimumSizeHint()));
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
  for (QLabel* line : {lblTrazeno, lblPostignuto, lblDuzinaRijeci, lblValovitost, lblKasnjenje,
                       lblUpozorenje, lblUpozorenjeIzvjestaj}) {
    line->hide();
  }
  btnPostigni->hide();
  lblBezOdziva->setText(
      QStringLiteral("Frekvencijski odziv se mjeri za filtre od najviše %1 koeficijenata; ovaj "
                     "ih ima %2. Koeficijente zapisuje „Izvoz…“.")
          .arg(korvena::kMaxAnalysedCount)
          .arg(plan_.count));
  lblBezOdziva->show();
}

void ResponseDialog::Show(MeasuredDesign measured) {
  // Beside the design's attenuation, what its taps attain as integers: Q15's
  // and the printed report's for the doubles, or the chosen word's.
  const korvena::DesignSummary& summary = measured.summary;
  lblTrazeno->setText(QString::fromStdString(korvena::RequestedLine(summary)));
  lblPostignuto->setText(QString::fromStdString(korvena::AttainedLine(summary, decimalSeparator_)));
  const std::string wordLine = korvena::WordLine(summary);
  lblDuzinaRijeci->setText(QString::fromStdString(wordLine));
  lblDuzinaRijeci->setVisible(!wordLine.empty());
  lblValovitost->setText(QString::fromStdString(korvena::RippleLine(summary, decimalSeparator_)));
  lblKasnjenje->setText(QString::fromStdString(korvena::DelayLine(summary, decimalSeparator_)));
  const bool fallsShort = ShortOfRequest(measured);
  lblUpozorenje->setVisible(fallsShort);
  lblUpozorenjeIzvjestaj->setVisible(summary.PrintedFallsShort());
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
  const auto make = [&](korvena::ProgressPart progress) {
    if (taps_.empty()) {
      std::vector<double> taps = korvena::DesignCoefficients(request_, plan_, progress.Sub(0, 0.3));
      if (progress.StopRequested()) return;
      step_ = korvena::StepResponse(taps);
      impulseOutline_ = Outline(taps, 1);
      stepOutline_ = Outline(step_, 1);
      taps_ = std::move(taps);
    }
    if (phase && !taps_.empty() && shown_) {
      std::optional<korvena::PhaseViews> views = korvena::AnalysePhase(
          taps_, request_.Fs, shown_->analysis.magnitude.size(), progress.Sub(0.3, 1));
      if (!views) return;
      phaseOutline_ = Outline(views->phase, views->gridStepHz);
      delayOutline_ = Outline(views->groupDelay, views->gridStepHz);
      delayRange_ = DelayRange(views->groupDelay, shown_->analysis.magnitude);
      phase_ = std::move(views);
    }
  };
  if (plan_.count > kResponseWorkerCount) {
    RunLongTask(this, QStringLiteral("Mjerenje odziva (%1 koeficijenata)…").arg(plan_.count),
                [&](korvena::Progress& progress) { make(korvena::ProgressPart(&progress)); });
  } else {
    std::optional<BusyCursor> busy;
    if (plan_.count > kResponseBusyCount) busy.emplace();
    make({});
  }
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

  // A frequency view's readout: the grid point nearest the pointer.
  const auto atFrequency = [this](const std::function<QString(std::size_t)>& value) {
    return [this, value](double hz) -> QString {
      const korvena::ResponseAnalysis& a = shown_->analysis;
      if (a.magnitude.empty() || !(a.gridStepHz > 0)) return {};
      const double index = std::round(hz / a.gridStepHz);
      if (!(index >= 0) || index > static_cast<double>(a.magnitude.size() - 1)) return {};
      const auto i = static_cast<std::size_t>(index);
      return QStringLiteral("f = %1 Hz, %2")
          .arg(Figure(static_cast<double>(i) * a.gridStepHz, 1, decimalSeparator_), value(i));
    };
  };
  const auto atSample = [this](const std::vector<double>& values, const QString& name) {
    return [this, &values, name](double x) -> QString {
      const double n = std::round(x);
      if (!(n >= 0) || n > static_cast<double>(values.size()) - 1) return {};
      return QStringLiteral("n = %1, %2 = %3")
          .arg(static_cast<qint64>(n))
          .arg(name, Figure(values[static_cast<std::size_t>(n)], 6, decimalSeparator_));
    };
  };
  switch (view) {
    case ResponseView::MagnitudeDb:
      chtOdziv->SetPlot(MakeChart(*shown_), atFrequency([this](std::size_t i) {
                          return QStringLiteral("|H| = %1 dB")
                              .arg(Figure(korvena::MagnitudeDb(shown_->analysis.magnitude[i]), 1,
                                          decimalSeparator_));
                        }));
      break;
    case ResponseView::MagnitudeLinear:
      chtOdziv->SetPlot(LinearChart(*shown_), atFrequency([this](std::size_t i) {
                          return QStringLiteral("|H| = %1")
                              .arg(Figure(shown_->analysis.magnitude[i], 5, decimalSeparator_));
                        }));
      break;
    case ResponseView::Phase:
      chtOdziv->SetPlot(
          GridChart(phaseOutline_, Span(phaseOutline_, 0.05, 0.1), "serFaza",
                    QStringLiteral("φ [rad]")),
          atFrequency([this](std::size_t i) {
            return QStringLiteral("φ = %1 rad").arg(Figure(phase_->phase[i], 4, decimalSeparator_));
          }));
      break;
    case ResponseView::GroupDelay:
      chtOdziv->SetPlot(
          GridChart(delayOutline_, delayRange_, "serKasnjenje", QStringLiteral("τ [uzoraka]")),
          atFrequency([this](std::size_t i) {
            return QStringLiteral("τ = %1 uzoraka")
                .arg(Figure(phase_->groupDelay[i], 3, decimalSeparator_));
          }));
      break;
    case ResponseView::Impulse:
      chtOdziv->SetPlot(SampleChart(taps_, impulseOutline_, PlotWidth(), "serImpuls",
                                    "serImpulsStapici", QStringLiteral("h[n]")),
                        atSample(taps_, QStringLiteral("h[n]")));
      break;
    case ResponseView::Step:
      chtOdziv->SetPlot(SampleChart(step_, stepOutline_, PlotWidth(), "serSkok", "serSkokStapici",
                                    QStringLiteral("s[n]")),
                        atSample(step_, QStringLiteral("s[n]")));
      break;
  }
}

int ResponseDialog::PlotWidth() const {
  // Before the dialog first shows, the plot is not laid out yet: its least.
  return chtOdziv->isVisible() ? chtOdziv->width() : chtOdziv->minimumWidth();
}

WordChoice ResponseDialog::ControlsChoice() const {
  const int scaling =
      std::clamp(cbSkaliranje->currentIndex(), 0, static_cast<int>(std::size(kScalings)) - 1);
  return WordChoice{chkCijeli->isChecked(), sbRijec->value(), kScalings[scaling]};
}

void ResponseDialog::ShowChoice(const WordChoice& choice) {
  const QSignalBlocker quietBox(chkCijeli);
  const QSignalBlocker quietBits(sbRijec);
  const QSignalBlocker quietScaling(cbSkaliranje);
  chkCijeli->setChecked(choice.integers);
  sbRijec->setValue(choice.bits);
  const auto scaling = std::find(std::begin(kScalings), std::end(kScalings), choice.scaling);
  cbSkaliranje->setCurrentIndex(static_cast<int>(scaling - std::begin(kScalings)));
  // The word's controls mean something with integers only.
  sbRijec->setEnabled(choice.integers);
  cbSkaliranje->setEnabled(choice.integers);
}

void ResponseDialog::WordChoiceChanged() {
  const WordChoice wanted = ControlsChoice();
  ShowChoice(wanted);
  if (wanted == choice_) return;
  if (shown_) {
    std::optional<MeasuredDesign> measured;
    // The doubles' response stays: only the integers' figures are new.
    if (plan_.count > kResponseWorkerCount) {
      RunLongTask(this, QStringLiteral("Mjerenje odziva (%1 koeficijenata)…").arg(plan_.count),
                  [&](korvena::Progress& progress) {
                    measured = MeasureDesign(request_, plan_, wanted,
                                             korvena::ProgressPart(&progress), shown_->analysis);
                  });
    } else {
      std::optional<BusyCursor> busy;
      if (plan_.count > kResponseBusyCount) busy.emplace();
      measured = MeasureDesign(request_, plan_, wanted, {}, shown_->analysis);
    }
    // Stopped, the dialog shows the form it showed before.
    if (!measured) {
      ShowChoice(choice_);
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

void ResponseDialog::btnPostigniClick() {
  const WordChoice choice = choice_;
  korvena::MeetChoice wanted;
  if (choice.integers) wanted.integers = korvena::MeetChoice::Integers{choice.bits, choice.scaling};
  korvena::MeetResult met;
  std::optional<korvena::BitsToMeet> needed;
  std::optional<MeasuredDesign> measured;
  const bool searched = RunLongTask(
      this, QStringLiteral("Traženje najkraćeg filtra koji postiže traženo slabljenje…"),
      [&](korvena::Progress& progress) {
        const korvena::ProgressPart whole(&progress);
        met = korvena::ShortestPassingDesign(request_, korvena::kMaxSearchedCount,
                                             whole.Sub(0, 0.6), wanted);
        if (met.outcome == korvena::MeetOutcome::TooLong && wanted.integers) {
          // No design's integers attain it: how many bits would.
          needed = korvena::FewestBitsToMeet(request_, korvena::kMaxSearchedCount,
                                             whole.Sub(0.6, 1), wanted);
          return;
        }
        if (met.outcome != korvena::MeetOutcome::Met) return;
        // With integers the search's analysis is of them: the doubles' is made anew.
        std::optional<korvena::ResponseAnalysis> known;
        if (!wanted.integers) known = std::move(met.analysis);
        measured = MeasureDesign(request_, met.plan, choice, whole.Sub(0.6, 1), std::move(known));
      });
  // Stopped, the dialog and the design stay as they were.
  if (!searched) return;
  if (met.outcome != korvena::MeetOutcome::Met) {
    const std::string refusal = met.outcome == korvena::MeetOutcome::TooLong && wanted.integers
                                    ? korvena::IntegersRefusal(choice.bits, needed)
                                    : std::string(korvena::MeetRefusal(met));
    lblPromjena->setText(QString::fromStdString(refusal));
    lblPromjena->show();
    refusalShown_ = true;
    btnPostigni->hide();
    return;
  }
  if (!measured) return;
  const bool attained = shown_ && !ShortOfRequest(*shown_);
  if (attained && met.plan.count >= plan_.count) {
    // Nothing shorter attains the request: the design stays. Said of this
    // word, as a refusal is: another word's search may find more.
    lblPromjena->setText(
        QStringLiteral("Prikazani dizajn je već najkraći koji postiže traženo slabljenje."));
    lblPromjena->show();
    refusalShown_ = true;
    btnPostigni->hide();
    return;
  }
  QString change = ChangeLine(plan_, met.plan, QString::fromStdString(decimalSeparator_));
  if (attained) {
    const std::int32_t saved = plan_.count - met.plan.count;
    const std::string_view noun =
        korvena::BosnianCountNoun(saved, "koeficijent", "koeficijenta", "koeficijenata");
    change += QStringLiteral(" %1 %2 manje.").arg(saved).arg(Text(noun));
  }
  lblPromjena->setText(change);
  lblPromjena->show();
  refusalShown_ = false;
  plan_ = met.plan;
  // The search's result, with the window it found (the table's Kaiser window
  // has no name of its own there: any window the search allows is recorded
  // then), the adjustable Kaiser window's shape, and the word it is met in.
  options_ = korvena::DesignOptions{};
  options_.shortest = true;
  if (plan_.window != korvena::WindowKind::Kaiser) options_.window = plan_.window;
  if (plan_.window == korvena::WindowKind::AdjustableKaiser) options_.beta = plan_.beta;
  if (wanted.integers) {
    options_.integers = korvena::DesignOptions::Integers{choice.bits, choice.scaling};
  }
  // The old design's views are made anew when shown; a long one's arrays
  // are freed beside the window's thread.
  auto views = std::make_tuple(std::exchange(taps_, {}), std::exchange(step_, {}),
                               std::exchange(phase_, {}));
  if (std::get<0>(views).size() > static_cast<std::size_t>(kResponseWorkerCount)) {
    FreeOffThread(std::move(views));
  }
  replace_(plan_, options_);
  Show(std::move(*measured));
}

void ResponseDialog::btnIzvozClick() {
  const QList<ExportChoice>& choices = ExportChoices();
  QFileDialog chooser(this, QStringLiteral("Izvoz koeficijenata"));
  chooser.setObjectName(QStringLiteral("dlgIzvoz"));
  chooser.setAcceptMode(QFileDialog::AcceptSave);
  // Qt's own dialog, which speaks the toolkit's Croatian like the rest.
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  QStringList filters;
  for (const ExportChoice& choice : choices) filters << choice.filter;
  chooser.setNameFilters(filters);
  chooser.setDefaultSuffix(choices.front().extension);
  connect(&chooser, &QFileDialog::filterSelected, &chooser, [&](const QString& filter) {
    for (const ExportChoice& choice : choices) {
      if (choice.filter == filter) chooser.setDefaultSuffix(choice.extension);
    }
  });
  if (!LastFolder().isEmpty()) chooser.setDirectory(LastFolder());
  chooser.selectFile(QStringLiteral("korvena_fir"));
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
  LastFolder() = QFileInfo(chooser.selectedFiles().front()).absolutePath();

  const QString filter = chooser.selectedNameFilter();
  const auto choice = std::find_if(choices.begin(), choices.end(),
                                   [&](const ExportChoice& c) { return c.filter == filter; });
  const QString path = chooser.selectedFiles().front();
  const ExportChoice& chosen = choice != choices.end() ? *choice : choices.front();
  const QString shown = QDir::toNativeSeparators(path);
  ExportOutcome outcome;
  RunLongTask(this, QStringLiteral("Zapisivanje: %1").arg(shown), [&](korvena::Progress& progress) {
    outcome = WriteExportFile(path, chosen, request_, plan_, decimalSeparator_, choice_,
                              korvena::ProgressPart(&progress));
  });
  if (outcome.written) {
    lblIzvoz->setText(QStringLiteral("Zapisano: %1").arg(shown));
  } else {
    lblIzvoz->setText(
        QStringLiteral("Nije zapisano: %1 (%2)")
            .arg(shown, outcome.stopped ? QStringLiteral("prekinuto") : outcome.reason));
  }
  QPalette colours = lblIzvoz->palette();
  colours.setColor(QPalette::WindowText,
                   outcome.written ? palette().color(QPalette::WindowText) : QColor(Qt::red));
  lblIzvoz->setPalette(colours);
  lblIzvoz->show();
}

void ResponseDialog::btnSpremiDizajnClick() {
  const DesignSaving saving = SaveDesignFile(this, request_, plan_, options_);
  if (saving.line.isEmpty()) return;
  lblDizajn->setText(saving.line);
  QPalette colours = lblDizajn->palette();
  colours.setColor(QPalette::WindowText,
                   saving.written ? palette().color(QPalette::WindowText) : QColor(Qt::red));
  lblDizajn->setPalette(colours);
  lblDizajn->show();
}

DesignSaving SaveDesignFile(QWidget* parent, const korvena::DesignRequest& request,
                            const korvena::DesignPlan& plan,
                            const korvena::DesignOptions& options) {
  QFileDialog chooser(parent, QStringLiteral("Spremanje dizajna"));
  chooser.setObjectName(QStringLiteral("dlgDizajn"));
  chooser.setAcceptMode(QFileDialog::AcceptSave);
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setNameFilter(QString::fromUtf8(kDesignFileFilter));
  chooser.setDefaultSuffix(QStringLiteral("korvena"));
  if (!LastFolder().isEmpty()) chooser.setDirectory(LastFolder());
  chooser.selectFile(QStringLiteral("korvena_fir"));
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return {};
  const QString path = chooser.selectedFiles().front();
  LastFolder() = QFileInfo(path).absolutePath();

  const QString shown = QDir::toNativeSeparators(path);
  ExportOutcome outcome;
  RunLongTask(
      parent, QStringLiteral("Zapisivanje: %1").arg(shown), [&](korvena::Progress& progress) {
        outcome = WriteDesignFile(path, request, plan, options, korvena::ProgressPart(&progress));
      });
  if (outcome.written) return {true, QStringLiteral("Zapisano: %1").arg(shown)};
  return {false, QStringLiteral("Nije zapisano: %1 (%2)")
                     .arg(shown, outcome.stopped ? QStringLiteral("prekinuto") : outcome.reason)};
}

QString AskDesignFileToOpen(QWidget* parent) {
  QFileDialog chooser(parent, QStringLiteral("Otvaranje dizajna"));
  chooser.setObjectName(QStringLiteral("dlgOtvori"));
  chooser.setAcceptMode(QFileDialog::AcceptOpen);
  chooser.setFileMode(QFileDialog::ExistingFile);
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setNameFilter(QString::fromUtf8(kDesignFileFilter));
  if (!LastFolder().isEmpty()) chooser.setDirectory(LastFolder());
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return {};
  const QString path = chooser.selectedFiles().front();
  LastFolder() = QFileInfo(path).absolutePath();
  return path;
}

void ResponseDialog::btnSlikaClick() {
  const QString png = QStringLiteral("PNG slika (*.png)");
  const QString svg = QStringLiteral("SVG crtež (*.svg)");
  QFileDialog chooser(this, QStringLiteral("Spremanje slike"));
  chooser.setObjectName(QStringLiteral("dlgSlika"));
  chooser.setAcceptMode(QFileDialog::AcceptSave);
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setNameFilters({png, svg});
  chooser.setDefaultSuffix(QStringLiteral("png"));
  connect(&chooser, &QFileDialog::filterSelected, &chooser, [&](const QString& filter) {
    chooser.setDefaultSuffix(filter == svg ? QStringLiteral("svg") : QStringLiteral("png"));
  });
  if (!LastFolder().isEmpty()) chooser.setDirectory(LastFolder());
  chooser.selectFile(QStringLiteral("korvena_odziv"));
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
  const QString path = chooser.selectedFiles().front();
  LastFolder() = QFileInfo(path).absolutePath();

  // The name's own suffix decides, else the type chosen.
  const QString suffix = QFileInfo(path).suffix().toLower();
  const bool vector = suffix == u"svg" || (suffix != u"png" && chooser.selectedNameFilter() == svg);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QSize size = chtOdziv->size();
  if (vector) {
    QSvgGenerator drawing;
    drawing.setOutputDevice(&buffer);
    drawing.setSize(size);
    drawing.setViewBox(QRect(QPoint(0, 0), size));
    drawing.setTitle(windowTitle());
    QPainter painter(&drawing);
    // The drawing keeps no clipping: the curves are cut to the plot.
    chtOdziv->RenderClipped(&painter);
  } else {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      chtOdziv->render(&painter);
    }
    image.save(&buffer, "PNG");
  }
  buffer.close();

  // Drawn here, written on a worker: a FIFO or a device may keep the write
  // waiting, and "Prekini" ends it.
  const QString shown = QDir::toNativeSeparators(path);
  ExportOutcome outcome;
  if (!bytes.isEmpty()) {
    RunLongTask(this, QStringLiteral("Zapisivanje: %1").arg(shown),
                [&](korvena::Progress& progress) {
                  outcome = WriteBytesFile(path, bytes, korvena::ProgressPart(&progress));
                });
  }
  const bool written = outcome.written;
  if (written) {
    lblSlika->setText(QStringLiteral("Zapisano: %1").arg(shown));
  } else {
    lblSlika->setText(
        QStringLiteral("Nije zapisano: %1 (%2)")
            .arg(shown, outcome.stopped ? QStringLiteral("prekinuto") : outcome.reason));
  }
  QPalette colours = lblSlika->palette();
  colours.setColor(QPalette::WindowText,
                   written ? palette().color(QPalette::WindowText) : QColor(Qt::red));
  lblSlika->setPalette(colours);
  lblSlika->show();
}

QString ChangeLine(const korvena::DesignPlan& before, const korvena::DesignPlan& after,
                   const QString& decimalSeparator) {
  const bool adjustable = after.window == korvena::WindowKind::AdjustableKaiser;
  if (after.window != before.window || (adjustable && after.beta != before.beta)) {
    const std::string_view window = korvena::WindowLabel(after.window);
    const std::string_view noun =
        korvena::BosnianCountNoun(after.count, "koeficijent", "koeficijenta", "koeficijenata");
    QString named = QString::fromUtf8(window.data(), static_cast<qsizetype>(window.size()));
    if (adjustable) {
      named += QStringLiteral(" (β = %1)")
                   .arg(QString::fromStdString(
                       korvena::FormatFixed(after.beta, 3, decimalSeparator.toStdString())));
    }
    return QStringLiteral("Prozor: %1, %2 %3.")
        .arg(named)
        .arg(after.count)
        .arg(QString::fromUtf8(noun.data(), static_cast<qsizetype>(noun.size())));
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
  if (plan.count > korvena::kMaxAnalysedCount) {
    // Nothing to measure: the dialog says so.
  } else if (plan.count > kResponseWorkerCount) {
    const bool done = RunLongTask(
        parent, QStringLiteral("Mjerenje odziva (%1 koeficijenata)…").arg(plan.count),
        [&](korvena::Progress& progress) {
          measured = MeasureDesign(request, plan, choice, korvena::ProgressPart(&progress));
        });
    if (!done) return;
  } else {
    std::optional<BusyCursor> busy;
    if (plan.count > kResponseBusyCount) busy.emplace();
    measured = MeasureDesign(request, plan, choice);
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
