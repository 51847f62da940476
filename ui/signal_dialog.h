// "Filtrirani signal": what the filter of the design shown did to a signal
// file, as the engine saw it while it filtered (signal_work.h), one channel
// at a time, chosen in a list when there are several. Two views on tabs:
// the spectra before and after the filter over the filter's magnitude
// response (the plot of the response dialog, response_plot.h), and the
// waveforms before and after (waveform_view.h), each with a button back to
// the whole of it. "Spremi filtrirani signal…" filters the file again into
// one the user chooses (file_actions.h); "Preslušaj ulaz" and "Preslušaj
// izlaz" play it where the desktop has a sound output (listen_controls.h).
#pragma once

#include <QDialog>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <optional>
#include <string>

#include "korvena/road.h"
#include "korvena/signal_file.h"
#include "korvena/signal_view.h"
#include "signal_work.h"

class ListenControls;
class PlotView;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class WaveformView;

// The views of the dialog, in the order of its tabs.
enum class SignalViewTab : std::uint8_t {
  Spectra,    // "Spektar"
  Waveforms,  // "Valni oblik"
};

class SignalDialog : public QDialog {
  Q_OBJECT

 public:
  // look is the view of the signal in path filtered as order asks
  // (LookAtSignal). response is the filter's magnitude in dB against the Hz
  // of the request's sampling frequency, drawn against the signal's own;
  // empty for none. Numbers show in decimalSeparator, which text files
  // written take too.
  SignalDialog(const QString& path, korvena::DesignOrder order, SignalLook look,
               QList<QPointF> response, const std::string& decimalSeparator,
               QWidget* parent = nullptr);
  // The files written for playing are removed off the window's thread.
  ~SignalDialog() override;

 public slots:
  // Asks for a file and writes the filtered signal there.
  void btnSpremiSignalClick();

 private:
  void MakeViews();
  void MakeButtons();
  void Arrange();
  // What the signal is and how it was filtered, above the views.
  void Describe();
  // Shows the channel of cbKanal's index in both views.
  void ShowChannel(int channel);
  // The file to play of the input or the output: the input's own where it
  // is audio, else a WAV written once on a worker; empty when stopped or
  // not written, lblZvuk saying why.
  QString FileToPlay(bool output);

  QString path_;
  korvena::DesignOrder order_;
  korvena::SignalView view_;
  korvena::SignalInfo info_;
  QList<QPointF> response_;  // in the signal's Hz
  std::string decimalSeparator_;
  // The WAV files played, made when first needed.
  std::optional<QTemporaryDir> played_;
  QString playedInput_;
  QString playedOutput_;

  // Each control's object name is its name here.
  QLabel* lblOpis;         // the file, its channels, frequency and length, the filter's form
  QLabel* lblFrekvencija;  // the frequency taken where the file states none or another
  QLabel* lblKanal;        // "Kanal:", with several channels only
  QComboBox* cbKanal;      // the channel shown
  QTabBar* tabPrikaz;      // the views, in the order of SignalViewTab
  QStackedWidget* pages_;  // a view a page
  // The spectra, "serUlaz" and "serIzlaz", over the response, "serFiltar".
  PlotView* chtSpektar;
  QLabel* lblOcitanje;            // the spectra's values under the pointer
  QPushButton* btnCijeliSpektar;  // "Cijeli spektar": the whole plot after a zoom
  QLabel* lblBezSpektra;          // a signal too short for a spectrum says so
  WaveformView* wavSignal;        // the input's and the output's waveforms
  QPushButton* btnCijeliSignal;   // "Cijeli signal": the whole signal after a zoom
  QPushButton* btnSpremiSignal;   // "Spremi filtrirani signal…"
  QLabel* lblSpremanje;           // which file it wrote, or why it could not
  ListenControls* listen_;        // "Preslušaj ulaz", "Preslušaj izlaz"
  QLabel* lblZvuk;                // why the signal could not be played
  QPushButton* btnZatvori;        // "Zatvori"
};
