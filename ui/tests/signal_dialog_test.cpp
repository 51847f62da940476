// "Probaj na signalu…" of the response dialog and the signal dialog it
// opens, through the real dialogs as a user does, compared with the engine
// run on the same files. Runs with LC_ALL=hr_HR.UTF-8: the window's decimal
// separator is ",".
#include "signal_dialog.h"

#include <QApplication>
#include <QAudioDevice>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineSeries>
#include <QMediaDevices>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "file_actions.h"
#include "korvena/road.h"
#include "korvena/signal_file.h"
#include "korvena/signal_filter.h"
#include "korvena/signal_view.h"
#include "long_task.h"
#include "main.h"
#include "response_dialog.h"
#include "response_plot.h"
#include "waveform_view.h"
#include "wizard_driver.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Name(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A test signal: two tones, one in the default low-pass's pass band and one
// in its stop band (a pair for each channel), and a little noise.
class Tones {
 public:
  explicit Tones(int rate) : rate_(rate) {}
  double operator()(std::int64_t frame, int channel) {
    const double t = static_cast<double>(frame) / rate_;
    const double pass = 500 + 300 * channel;
    const double stop = 3000 + 400 * channel;
    return 0.4 * std::sin(2 * kPi * pass * t) + 0.3 * std::sin(2 * kPi * stop * t) +
           0.05 * noise_(generator_);
  }

 private:
  int rate_;
  std::mt19937 generator_{7};
  std::uniform_real_distribution<double> noise_{-1, 1};
};

using Sample = std::function<double(std::int64_t frame, int channel)>;

// Writes a WAV of 16-bit PCM through the engine's writer.
bool WriteWav(const QString& path, int channels, int rate, std::int64_t frames, Sample sample) {
  korvena::SignalLayout layout;
  layout.channels = channels;
  layout.sampleRate = rate;
  const korvena::SignalOutput output = korvena::OpenSignalOutput(
      Name(path), {korvena::SignalContainer::Wav, korvena::SampleType::Pcm16}, layout);
  if (!output.writer) return false;
  constexpr std::int64_t kBlock = 4096;
  std::vector<double> block;
  for (std::int64_t at = 0; at < frames; at += kBlock) {
    const std::int64_t count = std::min(kBlock, frames - at);
    block.clear();
    for (std::int64_t f = at; f < at + count; ++f) {
      for (int c = 0; c < channels; ++c) block.push_back(sample(f, c));
    }
    if (!output.writer->Write(block.data(), count)) return false;
  }
  return output.writer->Commit();
}

// Writes a text signal of one column, "." as decimal point, row by row:
// header first when it is not empty, and bad in place of row badRow (from
// 1, after the header) when it is not empty.
bool WriteCsv(const QString& path, std::int64_t frames, Sample sample,
              const QByteArray& header = {}, std::int64_t badRow = 0, const QByteArray& bad = {}) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray text;
  if (!header.isEmpty()) text += header + '\n';
  for (std::int64_t f = 0; f < frames; ++f) {
    text += f + 1 == badRow ? bad : QByteArray::number(sample(f, 0), 'f', 6);
    text += '\n';
  }
  return file.write(text) == text.size();
}

// What the window asks the engine for: the default request's design, in
// the integers of a word of bits bits scaled by a power of two when bits is
// not 0, filtering a signal.
korvena::DesignOrder EngineOrder(int bits, korvena::DesignRequest request = DefaultRequest()) {
  korvena::DesignOrder order;
  order.request = request;
  order.plan = korvena::PlanDesign(request);
  if (bits != 0) order.options.integers = korvena::IntegerWord{bits, korvena::Scaling::Pow2};
  order.output.kind = korvena::OutputKind::Signal;
  return order;
}

korvena::SignalFilterSpec EngineFilter(const korvena::DesignOrder& order) {
  const korvena::RoadResult made = korvena::MakeDesign(order);
  return korvena::SignalFilterOf(order, made.design);
}

std::int32_t RateOf(const korvena::SignalInfo& info, const korvena::DesignOrder& order) {
  return info.sampleRate > 0 ? info.sampleRate : order.request.Fs;
}

// The view the engine builds of the file filtered as order asks.
korvena::SignalView EngineView(const QString& path, const korvena::DesignOrder& order) {
  const korvena::SignalOpened opened = korvena::OpenSignal(Name(path));
  if (!opened.reader) return {};
  const korvena::SignalInfo& info = opened.reader->Info();
  korvena::SignalViewBuilder builder(info.channels, RateOf(info, order), info.frames);
  korvena::RunSignalFilter(*opened.reader, EngineFilter(order), builder);
  return builder.Finish();
}

// Takes the filtered signal into a writer.
class WriterSink final : public korvena::FilteredSink {
 public:
  WriterSink(korvena::SignalWriter& writer, int channels) : writer_(writer), channels_(channels) {}
  bool Take(std::span<const double>, std::span<const double> output) override {
    return writer_.Write(output.data(), static_cast<std::int64_t>(output.size()) / channels_);
  }

 private:
  korvena::SignalWriter& writer_;
  int channels_;
};

// Filters input into output with the engine alone, text in separator: the
// samples clipped, or -1 when it could not.
std::int64_t EngineWrite(const QString& input, const QString& output,
                         const korvena::DesignOrder& order, const std::string& separator) {
  const korvena::SignalOpened opened = korvena::OpenSignal(Name(input));
  if (!opened.reader) return -1;
  const korvena::SignalInfo& info = opened.reader->Info();
  korvena::SignalLayout layout;
  layout.channels = info.channels;
  layout.sampleRate = RateOf(info, order);
  layout.header = info.header;
  layout.separator = info.text ? info.separator : ',';
  layout.decimalSeparator = separator;
  const auto container = korvena::ContainerOf(Name(output));
  if (!container) return -1;
  const korvena::SignalOutput written =
      korvena::OpenSignalOutput(Name(output), korvena::EncodingFor(*container, info), layout);
  if (!written.writer) return -1;
  WriterSink sink(*written.writer, info.channels);
  const korvena::FilterRun run =
      korvena::RunSignalFilter(*opened.reader, EngineFilter(order), sink);
  if (run.outcome != korvena::FilterRun::Outcome::Done || !written.writer->Commit()) return -1;
  const std::vector<std::int64_t>& clipped = written.writer->Clipped();
  return std::accumulate(clipped.begin(), clipped.end(), std::int64_t{0});
}

// Every sample of a signal file as the engine reads it, and its layout.
struct ReadBack {
  korvena::SignalInfo info;
  std::vector<double> samples;
  bool read = false;
};
ReadBack ReadSignal(const QString& path) {
  ReadBack back;
  const korvena::SignalOpened opened = korvena::OpenSignal(Name(path));
  if (!opened.reader) return back;
  back.info = opened.reader->Info();
  std::vector<double> block(4096 * static_cast<std::size_t>(back.info.channels));
  for (;;) {
    const std::int64_t got = opened.reader->Read(block.data(), 4096);
    if (got < 0) return back;
    if (got == 0) break;
    back.samples.insert(back.samples.end(), block.begin(),
                        block.begin() + got * back.info.channels);
  }
  back.read = true;
  return back;
}

// Why the engine cannot read path: its message, whether it is of the
// content, at opening or while filtering; empty when it can.
std::pair<std::string, bool> EngineReadError(const QString& path) {
  const korvena::SignalOpened opened = korvena::OpenSignal(Name(path));
  if (!opened.reader) return {opened.error, opened.content};
  korvena::SignalViewBuilder builder(opened.reader->Info().channels, 8000);
  const korvena::FilterRun run =
      korvena::RunSignalFilter(*opened.reader, EngineFilter(EngineOrder(0)), builder);
  return {run.error, opened.reader->ContentError()};
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens the response dialog of the design the actions make, sets the taps'
// form (bits 0: the doubles) as a user does, and runs act on it before
// closing it; false when it did not open and close.
bool WithResponse(const QStringList& actions, int bits,
                  const std::function<void(ResponseDialog&)>& act) {
  Wizard wizard;
  if (!wizard.Ready()) return false;
  wizard.Play(actions);
  bool closed = false;
  const OnceModal<ResponseDialog> run([&](ResponseDialog& dialog) {
    auto* integers = Control<QCheckBox>(dialog, "chkCijeli");
    if (integers->isChecked() != (bits != 0)) {
      QTest::mouseClick(integers, Qt::LeftButton, {}, QPoint(6, integers->height() / 2));
    }
    if (bits != 0) {
      auto* length = Control<QSpinBox>(dialog, "sbRijec");
      QTest::keyClick(length, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(length, QString::number(bits));
      QTest::keyClick(length, Qt::Key_Return);
    }
    act(dialog);
    QTest::mouseClick(Control<QPushButton>(dialog, "btnZatvori"), Qt::LeftButton);
    closed = !dialog.isVisible();
  });
  QTest::mouseClick(Control<FlatButton>(wizard.window, "btnOdziv"), Qt::LeftButton);
  return run.Ran() && closed;
}

// Step 5 of the fields' defaults: low-pass, Hamming, 53 taps.
QStringList DefaultDesign() { return {"N", "rbTip1", "N", "N", "seSlabljenje=50", "N"}; }

// Clicks "Probaj na signalu…" and chooses path in the chooser; runs act on
// the signal dialog when one opens, then closes it. Whether one opened.
bool TrySignal(ResponseDialog& dialog, const QString& path,
               const std::function<void(SignalDialog&)> act = {}) {
  const OnceModal<QFileDialog> choose([&](QFileDialog& chooser) {
    chooser.selectFile(path);
    QMetaObject::invokeMethod(&chooser, "accept");
  });
  bool closed = false;
  const OnceModal<SignalDialog> shown([&](SignalDialog& signal) {
    if (act) act(signal);
    QTest::mouseClick(Control<QPushButton>(signal, "btnZatvori"), Qt::LeftButton);
    closed = !signal.isVisible();
  });
  QTest::mouseClick(Control<QPushButton>(dialog, "btnSignal"), Qt::LeftButton);
  return choose.Ran() && shown.Ran() && closed;
}

// The series of the signal dialog's spectra named name.
QList<QPointF> SpectrumSeries(SignalDialog& dialog, const QString& name) {
  for (QAbstractSeries* series : Control<PlotView>(dialog, "chtSpektar")->chart()->series()) {
    if (series->objectName() == name) return qobject_cast<QLineSeries*>(series)->points();
  }
  return {};
}

QList<QPointF> SpectrumPoints(const korvena::Spectrum& spectrum) {
  QList<QPointF> points;
  for (std::size_t i = 0; i < spectrum.db.size(); ++i) {
    points.append({static_cast<double>(i) * spectrum.binHz, spectrum.db[i]});
  }
  return points;
}

// The response the response dialog draws of the taps' form shown.
QList<QPointF> ResponseDrawn(ResponseDialog& dialog, bool word) {
  for (QAbstractSeries* series : Control<PlotView>(dialog, "chtOdziv")->chart()->series()) {
    if (series->objectName() == (word ? u"serRijec" : u"serOdziv")) {
      return qobject_cast<QLineSeries*>(series)->points();
    }
  }
  return {};
}

bool SameWave(const korvena::Waveform& shown, const korvena::Waveform& engine) {
  if (shown.frames != engine.frames || shown.bucket != engine.bucket ||
      shown.levels.size() != engine.levels.size()) {
    return false;
  }
  for (std::size_t j = 0; j < shown.levels.size(); ++j) {
    if (shown.levels[j].low != engine.levels[j].low ||
        shown.levels[j].high != engine.levels[j].high) {
      return false;
    }
  }
  return true;
}

bool SameColumns(const std::vector<korvena::Column>& a, const std::vector<korvena::Column>& b) {
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(),
      [](korvena::Column x, korvena::Column y) { return x.low == y.low && x.high == y.high; });
}

void ChooseTab(SignalDialog& dialog, SignalViewTab tab) {
  auto* tabs = Control<QTabBar>(dialog, "tabPrikaz");
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(static_cast<int>(tab)).center());
}

void Wheel(QWidget* target, QPoint at, int eighths) {
  QWheelEvent wheel(at, target->mapToGlobal(at), {}, QPoint(0, eighths), Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &wheel);
}

}  // namespace

class SignalDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    LastWordChoice() = WordChoice{};
    LastFolder().clear();
  }
  void chooserAsksForASignal();
  void viewIsTheEngines_data();
  void viewIsTheEngines();
  void waveformsAndSpectraZoom();
  void savesTheFilteredSignal_data();
  void savesTheFilteredSignal();
  void stopLeavesNothing_data();
  void stopLeavesNothing();
  void unreadableFileSaysWhy_data();
  void unreadableFileSaysWhy();
  void refusedDesignSaysWhy();
  void noSoundOutputDisablesListening();
};

// "Probaj na signalu…" asks in the toolkit's own chooser, from the folder
// last used, for the kinds of signal the engine reads; cancelled, nothing
// happens, and a file chosen makes its folder the next chooser's.
void SignalDialogTest::chooserAsksForASignal() {
  QTemporaryDir first;
  QTemporaryDir second;
  QVERIFY(first.isValid() && second.isValid());
  const QString path = second.filePath(QStringLiteral("ton.csv"));
  QVERIFY(WriteCsv(path, 5000, Tones(8000)));
  LastFolder() = first.path();
  QStringList filters;
  QString startedIn;
  bool native = true;
  bool opened = true;
  QString said;
  QString nextStartedIn;
  QVERIFY(WithResponse(DefaultDesign(), 0, [&](ResponseDialog& dialog) {
    {
      const OnceModal<QFileDialog> cancel([&](QFileDialog& chooser) {
        filters = chooser.nameFilters();
        startedIn = chooser.directory().absolutePath();
        native = !chooser.testOption(QFileDialog::DontUseNativeDialog);
        chooser.reject();
      });
      const OnceModal<SignalDialog> never([&](SignalDialog&) {});
      QTest::mouseClick(Control<QPushButton>(dialog, "btnSignal"), Qt::LeftButton);
      opened = never.Ran();
      said = Control<QLabel>(dialog, "lblSignal")->isHidden()
                 ? QString()
                 : Control<QLabel>(dialog, "lblSignal")->text();
    }
    QVERIFY(TrySignal(dialog, path));
    const OnceModal<QFileDialog> look([&](QFileDialog& chooser) {
      nextStartedIn = chooser.directory().absolutePath();
      chooser.reject();
    });
    QTest::mouseClick(Control<QPushButton>(dialog, "btnSignal"), Qt::LeftButton);
  }));
  QCOMPARE(filters, (QStringList{"Signal (*.wav *.flac *.aiff *.aif *.ogg *.csv *.txt)",
                                 "Svi fajlovi (*)"}));
  QCOMPARE(startedIn, QDir(first.path()).absolutePath());
  QVERIFY(!native);
  QVERIFY(!opened);
  QCOMPARE(said, QString());
  QCOMPARE(LastFolder(), QDir(second.path()).absolutePath());
  QCOMPARE(nextStartedIn, QDir(second.path()).absolutePath());
}

void SignalDialogTest::viewIsTheEngines_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("channels");
  QTest::addColumn<int>("rate");
  QTest::addColumn<int>("bits");  // 0: the doubles
  QTest::addColumn<QString>("described");
  QTest::addColumn<QString>("frequency");  // empty: hidden
  // Text states no frequency: the request's is taken.
  QTest::newRow("CSV, doubles")
      << "ton.csv" << 1 << 0 << 0
      << "ton.csv: 1 kanal, 10000 uzoraka po kanalu (1,250 s na 8000 Hz); filtrirano s pomičnim "
         "zarezom."
      << "Fajl ne navodi frekvenciju uzorkovanja: uzeta je frekvencija uzorkovanja filtra, 8000 "
         "Hz.";
  QTest::newRow("WAV, stereo, 12-bit integers")
      << "ton.wav" << 2 << 8000 << 12
      << "ton.wav: 2 kanala, 10000 uzoraka po kanalu (1,250 s na 8000 Hz); filtrirano cijelim "
         "brojevima od 12 bita."
      << "";
  // The filter at twice its frequency: its response drawn at twice the Hz.
  QTest::newRow("WAV at 16000 Hz, doubles")
      << "ton16.wav" << 2 << 16000 << 0
      << "ton16.wav: 2 kanala, 10000 uzoraka po kanalu (0,625 s na 16000 Hz); filtrirano s "
         "pomičnim zarezom."
      << "Signal je uzorkovan na 16000 Hz, a filtar je projektovan za 8000 Hz: odziv filtra je "
         "nacrtan na frekvencijama signala.";
}

// The signal dialog shows what the engine's view of the same file filtered
// the same way holds: each channel's spectra before and after the filter,
// over the response the response dialog draws of the taps' form filtered
// with, and its waveforms; the channels chosen in the list.
void SignalDialogTest::viewIsTheEngines() {
  QFETCH(QString, file);
  QFETCH(int, channels);
  QFETCH(int, rate);
  QFETCH(int, bits);
  QFETCH(QString, described);
  QFETCH(QString, frequency);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString path = folder.filePath(file);
  constexpr std::int64_t kFrames = 10000;
  QVERIFY(rate == 0 ? WriteCsv(path, kFrames, Tones(8000))
                    : WriteWav(path, channels, rate, kFrames, Tones(rate)));
  const korvena::SignalView engine = EngineView(path, EngineOrder(bits));
  QCOMPARE(engine.channels, channels);
  QVERIFY(engine.inputSpectra.front().segments > 1);

  QString seenDescribed;
  QString seenFrequency = QStringLiteral("hidden");
  bool listShown = false;
  QList<QPointF> response;
  QList<QPointF> filterDrawn;
  QList<QList<QPointF>> inputs, outputs;
  QList<bool> sameWaves;
  QVERIFY(WithResponse(DefaultDesign(), bits, [&](ResponseDialog& dialog) {
    response = ResponseDrawn(dialog, bits != 0);
    QVERIFY(TrySignal(dialog, path, [&](SignalDialog& signal) {
      seenDescribed = Control<QLabel>(signal, "lblOpis")->text();
      auto* note = Control<QLabel>(signal, "lblFrekvencija");
      seenFrequency = note->isHidden() ? QString() : note->text();
      auto* list = Control<QComboBox>(signal, "cbKanal");
      listShown = list->isVisible();
      filterDrawn = SpectrumSeries(signal, QStringLiteral("serFiltar"));
      auto* waves = Control<WaveformView>(signal, "wavSignal");
      for (int c = 0; c < channels; ++c) {
        if (c > 0) QTest::keyClick(list, Qt::Key_Down);
        inputs << SpectrumSeries(signal, QStringLiteral("serUlaz"));
        outputs << SpectrumSeries(signal, QStringLiteral("serIzlaz"));
        sameWaves << (SameWave(*waves->Input(), engine.inputWaves[c]) &&
                      SameWave(*waves->Output(), engine.outputWaves[c]));
      }
    }));
  }));
  QCOMPARE(seenDescribed, described);
  QCOMPARE(seenFrequency, frequency);
  QCOMPARE(listShown, channels > 1);
  QVERIFY(response.size() > 100);
  const double scale = (rate == 0 ? 8000 : rate) / 8000.0;
  for (QPointF& point : response) point.setX(point.x() * scale);
  QCOMPARE(filterDrawn, response);
  QCOMPARE(inputs.size(), channels);
  for (int c = 0; c < channels; ++c) {
    QCOMPARE(inputs[c], SpectrumPoints(engine.inputSpectra[c]));
    QCOMPARE(outputs[c], SpectrumPoints(engine.outputSpectra[c]));
    QVERIFY(sameWaves[c]);
  }
  // The channels differ: the list does show each one.
  if (channels > 1) QVERIFY(inputs[0] != inputs[1]);
}

// The waveforms zoom in time about the pointer with the wheel and into a
// rectangle drawn with the mouse, always painting the engine's columns of
// the stretch shown; "Cijeli signal" shows all of it again. The spectra zoom
// too, and "Cijeli spektar" shows them whole.
void SignalDialogTest::waveformsAndSpectraZoom() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("ton.wav"));
  constexpr std::int64_t kFrames = 200000;
  QVERIFY(WriteWav(path, 1, 8000, kFrames, Tones(8000)));
  const korvena::SignalView engine = EngineView(path, EngineOrder(0));
  QVERIFY(WithResponse(DefaultDesign(), 0, [&](ResponseDialog& dialog) {
    QVERIFY(TrySignal(dialog, path, [&](SignalDialog& signal) {
      auto* spectra = Control<PlotView>(signal, "chtSpektar");
      const QRectF wholeSpectra = spectra->Shown();
      Wheel(spectra->viewport(), spectra->viewport()->rect().center(), 240);
      QVERIFY(spectra->Shown().width() < wholeSpectra.width());
      QTest::mouseClick(Control<QPushButton>(signal, "btnCijeliSpektar"), Qt::LeftButton);
      QCOMPARE(spectra->Shown(), wholeSpectra);

      ChooseTab(signal, SignalViewTab::Waveforms);
      auto* waves = Control<WaveformView>(signal, "wavSignal");
      QVERIFY(waves->isVisible());
      const WaveformView::Range whole = waves->Shown();
      QCOMPARE(whole.from, 0);
      QCOMPARE(whole.to, kFrames);
      const auto paintsTheEngine = [&] {
        const WaveformView::Range shown = waves->Shown();
        const int width = waves->PlotWidth();
        QVERIFY(SameColumns(
            waves->Columns(*waves->Input()),
            korvena::WaveformColumns(engine.inputWaves[0], shown.from, shown.to, width)));
        QVERIFY(SameColumns(
            waves->Columns(*waves->Output()),
            korvena::WaveformColumns(engine.outputWaves[0], shown.from, shown.to, width)));
      };
      paintsTheEngine();

      // Four notches at a quarter of the way: 0.8^4 of the time, the frame
      // under the pointer staying there.
      const QRect lane = waves->Lane(1);
      const QPoint quarter(lane.left() + lane.width() / 4, lane.center().y());
      Wheel(waves, quarter, 480);
      const WaveformView::Range wheeled = waves->Shown();
      QVERIFY(std::abs(double(wheeled.to - wheeled.from) - 0.4096 * kFrames) < 2);
      QVERIFY(std::abs(double(wheeled.from) - 0.25 * kFrames * (1 - 0.4096)) < 0.01 * kFrames);
      QCOMPARE(wheeled.low, whole.low);
      paintsTheEngine();

      // A rectangle over the middle half of the lane, both ways.
      const QPoint from(lane.left() + lane.width() / 4, lane.top() + lane.height() / 4);
      const QPoint to(lane.left() + 3 * lane.width() / 4, lane.top() + 3 * lane.height() / 4);
      QTest::mousePress(waves, Qt::LeftButton, {}, from);
      QTest::mouseMove(waves, to);
      QTest::mouseRelease(waves, Qt::LeftButton, {}, to);
      const WaveformView::Range drawn = waves->Shown();
      const double span = double(wheeled.to - wheeled.from);
      QVERIFY(std::abs(double(drawn.to - drawn.from) - span / 2) < 0.01 * span);
      QVERIFY(std::abs(double(drawn.from) - (wheeled.from + span / 4)) < 0.01 * span);
      const double height = wheeled.high - wheeled.low;
      QVERIFY(std::abs((drawn.high - drawn.low) - height / 2) < 0.02 * height);
      paintsTheEngine();

      QTest::mouseClick(Control<QPushButton>(signal, "btnCijeliSignal"), Qt::LeftButton);
      QCOMPARE(waves->Shown(), whole);
    }));
  }));
}

void SignalDialogTest::savesTheFilteredSignal_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<int>("bits");
  QTest::addColumn<QString>("filter");  // the type chosen; empty: the one offered
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("written");  // empty: nothing
  QTest::addColumn<bool>("square");      // a full-scale square wave, clipped when filtered
  QTest::newRow("CSV to WAV, doubles") << "ton.csv" << 0 << "WAV (*.wav)"
                                       << "izlaz.wav"
                                       << "izlaz.wav" << false;
  QTest::newRow("WAV to WAV, 12-bit integers") << "ton.wav" << 12 << ""
                                               << "izlaz"
                                               << "izlaz.wav" << false;
  // The window's decimal comma, and ";" between the columns.
  QTest::newRow("WAV to CSV, doubles") << "ton.wav" << 0 << "CSV (*.csv)"
                                       << "izlaz"
                                       << "izlaz.csv" << false;
  QTest::newRow("CSV to CSV, 10-bit integers") << "ton.csv" << 10 << ""
                                               << "izlaz"
                                               << "izlaz.csv" << false;
  QTest::newRow("WAV to FLAC by its name") << "ton.wav" << 0 << ""
                                           << "izlaz.flac"
                                           << "izlaz.flac" << false;
  QTest::newRow("square wave, clipped to 16 bits") << "kvadrat.wav" << 0 << ""
                                                   << "izlaz"
                                                   << "izlaz.wav" << true;
  QTest::newRow("an extension of no signal") << "ton.wav" << 0 << ""
                                             << "izlaz.mp3"
                                             << "" << false;
}

// "Spremi filtrirani signal…" offers the kinds of signal file, the input's
// at first, and writes the file the engine writes of the same input filtered
// the same way, off the window's thread; it says what it wrote, with the
// samples that did not fit the PCM word, or why it could not.
void SignalDialogTest::savesTheFilteredSignal() {
  QFETCH(QString, input);
  QFETCH(int, bits);
  QFETCH(QString, filter);
  QFETCH(QString, typed);
  QFETCH(QString, written);
  QFETCH(bool, square);
  QTemporaryDir folder;
  QTemporaryDir out;
  QVERIFY(folder.isValid() && out.isValid());
  const QString source = folder.filePath(input);
  const Sample squareWave = [](std::int64_t frame, int) {
    return frame / 8 % 2 == 0 ? 0.95 : -0.95;
  };
  if (input.endsWith(u".csv")) {
    QVERIFY(WriteCsv(source, 9000, Tones(8000), "signal"));
  } else {
    QVERIFY(WriteWav(source, square ? 1 : 2, 8000, 9000, square ? squareWave : Tones(8000)));
  }
  QStringList types;
  QString offered;
  QString said;
  QList<QThread*> workers;
  fileWorkWatcher = [&workers] { workers << QThread::currentThread(); };
  QVERIFY(WithResponse(DefaultDesign(), bits, [&](ResponseDialog& dialog) {
    QVERIFY(TrySignal(dialog, source, [&](SignalDialog& signal) {
      const OnceModal<QFileDialog> save([&](QFileDialog& chooser) {
        types = chooser.nameFilters();
        offered = chooser.selectedNameFilter();
        chooser.setDirectory(out.path());
        if (!filter.isEmpty()) {
          auto* list = chooser.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
          for (int i = 0; i < types.size() && list->currentText() != filter; ++i) {
            QTest::keyClick(list, Qt::Key_Down);
          }
        }
        chooser.selectFile(typed);
        QMetaObject::invokeMethod(&chooser, "accept");
      });
      QTest::mouseClick(Control<QPushButton>(signal, "btnSpremiSignal"), Qt::LeftButton);
      auto* line = Control<QLabel>(signal, "lblSpremanje");
      said = line->isHidden() ? QString() : line->text();
    }));
  }));
  fileWorkWatcher = nullptr;
  QCOMPARE(types, (QStringList{"WAV (*.wav)", "FLAC (*.flac)", "AIFF (*.aiff *.aif)",
                               "Ogg Vorbis (*.ogg)", "CSV (*.csv)", "Tekst (*.txt)"}));
  QCOMPARE(offered, input.endsWith(u".csv") ? u"CSV (*.csv)" : u"WAV (*.wav)");
  // The view and the file, each on a worker.
  QCOMPARE(workers.size(), 2);
  for (QThread* worker : workers) QVERIFY(worker != QThread::currentThread());
  if (written.isEmpty()) {
    const QString path = QDir(out.path()).filePath(typed);
    QCOMPARE(said, QStringLiteral("Nije zapisano: %1 (ime fajla nema nastavak .wav, .flac, "
                                  ".aiff, .ogg, .csv ili .txt)")
                       .arg(QDir::toNativeSeparators(path)));
    QVERIFY(QDir(out.path()).isEmpty());
    return;
  }
  const QString path = QDir(out.path()).filePath(written);
  const QString expected = folder.filePath(QStringLiteral("engine.") + QFileInfo(written).suffix());
  const std::int64_t clipped = EngineWrite(source, expected, EngineOrder(bits), ",");
  QVERIFY(clipped >= 0);
  QCOMPARE(clipped > 0, square);
  QCOMPARE(said, QStringLiteral("Zapisano: %1").arg(QDir::toNativeSeparators(path)) +
                     (clipped > 0 ? QStringLiteral(" (broj odsječenih uzoraka: %1)").arg(clipped)
                                  : QString()));
  if (written.endsWith(u".csv")) {
    const QByteArray text = ReadAll(path);
    QVERIFY(text.startsWith(input.endsWith(u".csv") ? "signal\n" : ""));
    QVERIFY(text.contains(';') || !input.endsWith(u".wav"));
    QCOMPARE(text, ReadAll(expected));
    return;
  }
  const ReadBack shown = ReadSignal(path);
  const ReadBack engine = ReadSignal(expected);
  QVERIFY(shown.read && engine.read);
  QCOMPARE(shown.info.channels, engine.info.channels);
  QCOMPARE(shown.info.sampleRate, 8000);
  QCOMPARE(shown.info.type, engine.info.type);
  QCOMPARE(shown.samples.size(), std::size_t(9000 * shown.info.channels));
  QVERIFY(shown.samples == engine.samples);
}

void SignalDialogTest::stopLeavesNothing_data() {
  QTest::addColumn<bool>("saving");  // false: the view's filtering is stopped
  QTest::newRow("filtering for the view") << false;
  QTest::newRow("saving the filtered signal") << true;
}

// "Prekini" while a long signal is filtered in the integers of a long
// filter leaves no dialog when the view was filtered, and no file when the
// filtered signal was saved.
void SignalDialogTest::stopLeavesNothing() {
  QFETCH(bool, saving);
  QTemporaryDir folder;
  QTemporaryDir out;
  QVERIFY(folder.isValid() && out.isValid());
  const QString source = folder.filePath(QStringLiteral("dugo.wav"));
  // Four of the engine's blocks, each a while through 14000 taps.
  QVERIFY(WriteWav(source, 1, 1000000, 4 << 17, Tones(1000000)));
  const QStringList longer{"N",        "N", "seFS=1000000",    "seF1=1000",
                           "seDF=400", "N", "seSlabljenje=80", "N"};
  bool stopped = false;
  bool opened = false;
  QString said;
  QVERIFY(WithResponse(longer, 16, [&](ResponseDialog& dialog) {
    if (!saving) {
      const StopWhenShown stop;
      opened = TrySignal(dialog, source);
      stopped = stop.Clicked();
      said = Control<QLabel>(dialog, "lblSignal")->isHidden()
                 ? QString()
                 : Control<QLabel>(dialog, "lblSignal")->text();
      return;
    }
    opened = TrySignal(dialog, source, [&](SignalDialog& signal) {
      const OnceModal<QFileDialog> save([&](QFileDialog& chooser) {
        chooser.setDirectory(out.path());
        chooser.selectFile(QStringLiteral("izlaz.wav"));
        QMetaObject::invokeMethod(&chooser, "accept");
      });
      const StopWhenShown stop;
      QTest::mouseClick(Control<QPushButton>(signal, "btnSpremiSignal"), Qt::LeftButton);
      stopped = stop.Clicked();
      said = Control<QLabel>(signal, "lblSpremanje")->text();
    });
  }));
  QVERIFY(stopped);
  QCOMPARE(opened, saving);
  QCOMPARE(said, saving ? QStringLiteral("Nije zapisano: %1 (prekinuto)")
                              .arg(QDir::toNativeSeparators(out.filePath("izlaz.wav")))
                        : QString());
  // Neither the file nor the writer's temporary beside it.
  QVERIFY(QDir(out.path()).isEmpty());
  QVERIFY(!QApplication::activeModalWidget());
}

void SignalDialogTest::unreadableFileSaysWhy_data() {
  QTest::addColumn<QByteArray>("bytes");  // empty: a CSV with a row that is no number
  QTest::addColumn<QString>("file");
  QTest::addColumn<int>("badRow");
  QTest::newRow("a row of no number, first") << QByteArray() << "los.csv" << 1;
  QTest::newRow("a row of no number, far in") << QByteArray() << "los.csv" << 7000;
  QTest::newRow("no audio") << QByteArray("RIFF but no more") << "los.wav" << 0;
}

// A file the engine cannot read opens no signal dialog: the response
// dialog says why in the engine's words, the file named.
void SignalDialogTest::unreadableFileSaysWhy() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, file);
  QFETCH(int, badRow);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString path = folder.filePath(file);
  if (bytes.isEmpty()) {
    QVERIFY(WriteCsv(path, 9000, Tones(8000), "x", badRow, "0.5x"));
  } else {
    QFile written(path);
    QVERIFY(written.open(QIODevice::WriteOnly) && written.write(bytes) == bytes.size());
  }
  const auto [why, content] = EngineReadError(path);
  QVERIFY(!why.empty());
  bool opened = true;
  QString said;
  QColor colour;
  QVERIFY(WithResponse(DefaultDesign(), 0, [&](ResponseDialog& dialog) {
    opened = TrySignal(dialog, path);
    auto* line = Control<QLabel>(dialog, "lblSignal");
    said = line->isHidden() ? QString() : line->text();
    colour = line->palette().color(QPalette::WindowText);
  }));
  QVERIFY(!opened);
  // The content's fault in a sentence of its own, the system's reason in
  // brackets.
  const QString shown = QDir::toNativeSeparators(path);
  const QString reason = QString::fromStdString(why);
  QCOMPARE(said, content ? QStringLiteral("Nije pročitano: %1 — %2").arg(shown, reason)
                         : QStringLiteral("Nije pročitano: %1 (%2)").arg(shown, reason));
  QCOMPARE(colour, QColor(Qt::red));
  if (badRow > 0) {
    QVERIFY(content);
    QVERIFY(said.contains(QStringLiteral("Red %1: „0.5x“").arg(badRow + 1)));
  }
}

// A design too long to filter a signal with opens no signal dialog: the
// response dialog gives the road's refusal.
void SignalDialogTest::refusedDesignSaysWhy() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("ton.csv"));
  QVERIFY(WriteCsv(path, 5000, Tones(8000)));
  // Hamming, N = Trunc(3.3 * 700000 / 1 + 1) = 2310001, beyond the analysis.
  korvena::DesignRequest request = DefaultRequest();
  request.Fs = 700000;
  request.Df = 1;
  const korvena::DesignOrder order = EngineOrder(0, request);
  const std::string refusal = korvena::SignalRefusal(order, korvena::MakeDesign(order).design);
  QVERIFY(!refusal.empty());
  bool opened = true;
  QString said;
  QVERIFY(
      WithResponse({"N", "N", "seFS=700000", "seDF=1", "N", "N"}, 0, [&](ResponseDialog& dialog) {
        opened = TrySignal(dialog, path);
        said = Control<QLabel>(dialog, "lblSignal")->text();
      }));
  QVERIFY(!opened);
  QCOMPARE(said, QString::fromStdString(refusal));
}

// Where the desktop has no sound output, as the offscreen platform has
// none, "Preslušaj ulaz" and "Preslušaj izlaz" are disabled and say why;
// clicked, they do nothing and the dialog goes on.
void SignalDialogTest::noSoundOutputDisablesListening() {
  if (!QMediaDevices::audioOutputs().isEmpty()) QSKIP("This desktop has a sound output.");
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("ton.csv"));
  QVERIFY(WriteCsv(path, 5000, Tones(8000)));
  QList<QThread*> workers;
  QVERIFY(WithResponse(DefaultDesign(), 0, [&](ResponseDialog& dialog) {
    QVERIFY(TrySignal(dialog, path, [&](SignalDialog& signal) {
      fileWorkWatcher = [&workers] { workers << QThread::currentThread(); };
      for (const char* name : {"btnPreslusajUlaz", "btnPreslusajIzlaz"}) {
        auto* button = Control<QPushButton>(signal, name);
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->toolTip(),
                 QStringLiteral("Nema izlaza za zvuk: signal se ne može preslušati."));
        QTest::mouseClick(button, Qt::LeftButton);
      }
      fileWorkWatcher = nullptr;
      QVERIFY(Control<QLabel>(signal, "lblZvuk")->isHidden());
      QVERIFY(signal.isVisible());
    }));
  }));
  // Nothing was written to be played.
  QVERIFY(workers.isEmpty());
}

QTEST_MAIN(SignalDialogTest)
#include "signal_dialog_test.moc"
