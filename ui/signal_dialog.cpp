/*
 * Shows a signal read from a file beside the same signal filtered: their spectra with the filter's
 * response, and their waveforms, one channel at a time. The constructor takes over the prepared
 * data, then creates the widgets, lays them out, fills in the texts and shows the first channel,
 * in that order, as the later steps use what the earlier ones made. ShowChannel redraws both pages
 * from view_ when another channel is chosen. Saving and listening work from path_ and order_
 * instead, and the WAV files made for listening share one temporary folder that is removed with
 * the dialog.
 */
#include "signal_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <thread>
#include <utility>

#include "dialog_parts.h"
#include "file_actions.h"
#include "korvena/number_format.h"
#include "korvena/summary.h"
#include "listen_controls.h"
#include "long_task.h"
#include "response_charts.h"
#include "response_plot.h"
#include "waveform_view.h"

namespace {

// The plots' least size in pixels, as the response dialog's.
constexpr int kPlotLeastWidth = 480;
constexpr int kPlotLeastHeight = 260;
// Lines of room kept for the result of a file written.
constexpr int kResultLines = 2;
// Decimals of the signal's length in seconds.
constexpr int kSecondsDecimals = 3;

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// look.view must not be null: its contents are moved into view_, so the caller should not use them
// afterwards.
SignalDialog::SignalDialog(const QString& path, korvena::DesignOrder order, SignalLook look,
                           QList<QPointF> response, const std::string& decimalSeparator,
                           QWidget* parent)
    : QDialog(parent),
      path_(path),
      order_(std::move(order)),
      view_(std::move(*look.view)),
      info_(std::move(look.info)),
      response_(std::move(response)),
      decimalSeparator_(decimalSeparator) {
  setWindowTitle(QStringLiteral("Filtrirani signal"));
  setModal(true);
  // The filter at the signal's frequency: its response moves with it.
  if (order_.request.Fs > 0 && view_.sampleRate > 0) {
    // A digital filter's response is fixed relative to the sampling rate. Designed for 8000 Hz and
    // used on a signal at 16000 Hz, the scale is 2 and a point at 1000 Hz moves to 2000 Hz. The
    // cast keeps the fraction of the quotient.
    const double scale = static_cast<double>(view_.sampleRate) / order_.request.Fs;
    for (QPointF& point : response_) point.setX(point.x() * scale);
  }
  MakeViews();
  MakeButtons();
  Arrange();
  Describe();
  ShowChannel(0);
}

SignalDialog::~SignalDialog() {
  // A long signal's WAV files take a while to remove.
  if (played_) {
    // The thread takes the folder over and refers to nothing of the dialog, so it may outlive it.
    // Closing does not wait for the removal, which happens when gone is destroyed. The lambda is
    // mutable so that its capture can be moved from.
    std::thread([files = std::move(*played_)]() mutable {
      const QTemporaryDir gone(std::move(files));
    }).detach();
  }
}

void SignalDialog::MakeViews() {
  lblOpis = MakeLine(this, "lblOpis");
  lblFrekvencija = MakeLine(this, "lblFrekvencija");
  lblKanal = MakeLabel(this, "lblKanal");
  lblKanal->setText(QStringLiteral("Kanal:"));
  cbKanal = new QComboBox(this);
  cbKanal->setObjectName(QStringLiteral("cbKanal"));
  for (std::int32_t c = 0; c < view_.channels; ++c) {
    const auto column = static_cast<std::size_t>(c);
    // Channels are numbered from 1 here, and those beyond the end of the header get the number
    // alone: with the header "L" and two channels, the list reads "1: L" and "2".
    cbKanal->addItem(column < info_.header.size()
                         ? QStringLiteral("%1: %2").arg(c + 1).arg(Text(info_.header[column]))
                         : QString::number(c + 1));
  }
  lblKanal->setBuddy(cbKanal);
  // Connected only after the list is filled: the first item added to an empty combo box becomes
  // the current one, and ShowChannel would then run before the plots exist.
  connect(cbKanal, &QComboBox::currentIndexChanged, this, &SignalDialog::ShowChannel);

  tabPrikaz = new QTabBar(this);
  tabPrikaz->setObjectName(QStringLiteral("tabPrikaz"));
  tabPrikaz->setExpanding(false);
  tabPrikaz->setDrawBase(false);
  tabPrikaz->addTab(QStringLiteral("Spektar"));
  tabPrikaz->addTab(QStringLiteral("Valni oblik"));

  chtSpektar = new PlotView(this);
  chtSpektar->setObjectName(QStringLiteral("chtSpektar"));
  chtSpektar->setRenderHint(QPainter::Antialiasing);
  chtSpektar->setMinimumSize(kPlotLeastWidth, kPlotLeastHeight);
  chtSpektar->setToolTip(
      QStringLiteral("Povucite mišem pravougaonik ili okrenite kotačić za uvećanje; dvoklik "
                     "vraća cijeli prikaz."));
  lblOcitanje = MakeLabel(this, "lblOcitanje");
  connect(chtSpektar, &PlotView::pointed, lblOcitanje, &QLabel::setText);
  btnCijeliSpektar = MakeButton(this, "btnCijeliSpektar", QStringLiteral("Cijeli spektar"));
  connect(btnCijeliSpektar, &QPushButton::clicked, chtSpektar, &PlotView::ShowWhole);
  lblBezSpektra = MakeLine(this, "lblBezSpektra");
  lblBezSpektra->setText(
      QStringLiteral("Signal je kraći od %1 uzoraka: njegov spektar se ne procjenjuje.")
          .arg(korvena::kSpectrumSegment));

  wavSignal = new WaveformView(this);
  wavSignal->setObjectName(QStringLiteral("wavSignal"));
  btnCijeliSignal = MakeButton(this, "btnCijeliSignal", QStringLiteral("Cijeli signal"));
  connect(btnCijeliSignal, &QPushButton::clicked, wavSignal, &WaveformView::ShowWhole);
}

void SignalDialog::MakeButtons() {
  btnSpremiSignal =
      MakeButton(this, "btnSpremiSignal", QStringLiteral("Spremi filtrirani signal…"));
  connect(btnSpremiSignal, &QPushButton::clicked, this, &SignalDialog::btnSpremiSignalClick);
  lblSpremanje = MakeLine(this, "lblSpremanje");
  lblSpremanje->hide();
  // The controls get a function instead of a path, so that FileToPlay makes a WAV only when one is
  // asked for. true asks for the filtered signal, false for the one read.
  listen_ = new ListenControls([this](bool output) { return FileToPlay(output); }, this);
  lblZvuk = MakeLine(this, "lblZvuk");
  lblZvuk->hide();
  connect(listen_, &ListenControls::failed, this, [this](const QString& line) {
    ShowResult(lblZvuk, {false, line});
  });
  btnZatvori = new QPushButton(QStringLiteral("Zatvori"), this);
  btnZatvori->setObjectName(QStringLiteral("btnZatvori"));
  btnZatvori->setDefault(true);
  connect(btnZatvori, &QPushButton::clicked, this, &QDialog::accept);
}

void SignalDialog::Arrange() {
  auto* channel = new QHBoxLayout;
  channel->addWidget(lblKanal);
  channel->addWidget(cbKanal);
  channel->addStretch();

  auto* spectra = new QWidget(this);
  auto* spectraLayout = new QVBoxLayout(spectra);
  spectraLayout->setContentsMargins(0, 0, 0, 0);
  spectraLayout->addWidget(chtSpektar, 1);
  auto* readout = new QHBoxLayout;
  readout->addWidget(lblOcitanje, 1);
  readout->addWidget(btnCijeliSpektar);
  spectraLayout->addLayout(readout);
  spectraLayout->addWidget(lblBezSpektra);

  auto* waves = new QWidget(this);
  auto* wavesLayout = new QVBoxLayout(waves);
  wavesLayout->setContentsMargins(0, 0, 0, 0);
  wavesLayout->addWidget(wavSignal, 1);
  auto* whole = new QHBoxLayout;
  whole->addStretch();
  whole->addWidget(btnCijeliSignal);
  wavesLayout->addLayout(whole);

  pages_ = new QStackedWidget(this);
  // The pages must be added in the order of the tabs in MakeViews, as the tab's index is used as
  // the page's: 0 the spectra, 1 the waveforms.
  pages_->addWidget(spectra);
  pages_->addWidget(waves);
  connect(tabPrikaz, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnSpremiSignal);
  buttons->addWidget(listen_);
  buttons->addStretch();
  buttons->addWidget(btnZatvori);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblOpis);
  layout->addWidget(lblFrekvencija);
  layout->addLayout(channel);
  layout->addWidget(tabPrikaz);
  layout->addWidget(pages_, 1);
  // What the last "Spremi filtrirani signal…" wrote, or why the signal
  // could not be played.
  layout->addWidget(MakeResultRoom(this, {lblSpremanje, lblZvuk}, kResultLines));
  layout->addLayout(buttons);
}

void SignalDialog::Describe() {
  const std::int32_t rate = view_.sampleRate;
  const std::string_view channels =
      korvena::BosnianCountNoun(view_.channels, "kanal", "kanala", "kanala");
  const std::string_view samples =
      korvena::BosnianCountNoun(static_cast<double>(view_.frames), "uzorak", "uzorka", "uzoraka");
  // Without a positive rate the length is given as 0, which avoids dividing by zero; 12000 frames
  // at 8000 Hz make 1.5 s.
  const QString seconds = QString::fromStdString(
      korvena::FormatFixed(rate > 0 ? static_cast<double>(view_.frames) / rate : 0,
                           kSecondsDecimals, decimalSeparator_));
  const std::optional<korvena::IntegerWord>& integers = order_.options.integers;
  const QString form =
      integers ? QStringLiteral("filtrirano cijelim brojevima od %1 bita").arg(integers->bits)
               : QStringLiteral("filtrirano s pomičnim zarezom");
  lblOpis->setText(QStringLiteral("%1: %2 %3, %4 %5 po kanalu (%6 s na %7 Hz); %8.")
                       .arg(QFileInfo(path_).fileName())
                       .arg(view_.channels)
                       .arg(Text(channels))
                       .arg(view_.frames)
                       .arg(Text(samples), seconds)
                       .arg(rate)
                       .arg(form));
  const std::int32_t designed = order_.request.Fs;
  // info_ holds the rate the file states, view_ the one in use. The line tells of a missing rate
  // or of one unlike the design's, and is hidden when the two agree.
  if (info_.sampleRate <= 0) {
    lblFrekvencija->setText(
        QStringLiteral("Fajl ne navodi frekvenciju uzorkovanja: uzeta je frekvencija "
                       "uzorkovanja filtra, %1 Hz.")
            .arg(designed));
  } else if (info_.sampleRate != designed) {
    lblFrekvencija->setText(
        QStringLiteral("Signal je uzorkovan na %1 Hz, a filtar je projektovan za %2 Hz: odziv "
                       "filtra je nacrtan na frekvencijama signala.")
            .arg(info_.sampleRate)
            .arg(designed));
  } else {
    lblFrekvencija->hide();
  }
  // The channel's list is for several.
  lblKanal->setVisible(view_.channels > 1);
  cbKanal->setVisible(view_.channels > 1);
}

void SignalDialog::ShowChannel(int channel) {
  // A combo box reports -1 when nothing is selected, which the clamp turns into the first channel.
  // view_ must have at least one channel, or the clamp's bounds would cross.
  const auto c = static_cast<std::size_t>(std::clamp(channel, 0, view_.channels - 1));
  const korvena::Spectrum& input = view_.inputSpectra[c];
  const korvena::Spectrum& output = view_.outputSpectra[c];
  // SetPlot deletes the previous channel's chart and takes the new ranges as the whole, so a zoom
  // does not carry over to another channel. The chart's last argument is half the sampling rate,
  // the highest frequency a sampled signal can represent: 22050 Hz at 44100 Hz.
  chtSpektar->SetPlot(SpectrumChart(input, output, response_, view_.sampleRate / 2.0),
                      SpectrumReadout(input, output, decimalSeparator_));
  lblBezSpektra->setVisible(input.db.empty());
  // These are addresses into view_, which no method here changes after construction, so they hold
  // from one channel to the next.
  wavSignal->SetWaves(&view_.inputWaves[c], &view_.outputWaves[c], view_.sampleRate,
                      decimalSeparator_);
}

void SignalDialog::btnSpremiSignalClick() {
  ShowResult(lblSpremanje, SaveFilteredSignal(this, path_, order_, decimalSeparator_));
}

// Gives the path of a file to play, or an empty string when the work was stopped or failed. A WAV
// made once is remembered in playedInput_ or playedOutput_ and reused; its path is stored only
// after success, so a later call tries again.
QString SignalDialog::FileToPlay(bool output) {
  // Audio the player reads as it is.
  if (!output && !info_.text) return path_;
  QString& made = output ? playedOutput_ : playedInput_;
  if (!made.isEmpty()) return made;
  QString target;
  SignalWriting writing;
  const bool done = RunLongTask(
      this, QStringLiteral("Priprema za preslušavanje…"), [&](korvena::Progress& progress) {
        // One folder serves both files, under different names. It is created at first need, so a
        // dialog that plays nothing, or only an audio file as it is, makes none.
        if (!played_) played_.emplace();
        if (!played_->isValid()) {
          writing.outcome.reason = played_->errorString();
          return;
        }
        target =
            played_->filePath(output ? QStringLiteral("izlaz.wav") : QStringLiteral("ulaz.wav"));
        // Floats every player plays, never clipped.
        writing = WriteSignalFile(
            path_, target, order_, ".", korvena::ProgressPart(&progress),
            output ? SignalPart::Filtered : SignalPart::Read,
            korvena::SignalEncoding{korvena::SignalContainer::Wav, korvena::SampleType::Float});
      });
  // A stopped run ends without a message, while a failed one gives its reason in lblZvuk.
  if (!done || writing.outcome.stopped) return {};
  if (!writing.outcome.written) {
    ShowResult(lblZvuk,
               {false, QStringLiteral("Nije preslušano (%1)").arg(writing.outcome.reason)});
    return {};
  }
  made = target;
  return made;
}
