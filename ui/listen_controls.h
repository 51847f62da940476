// "Preslušaj ulaz" and "Preslušaj izlaz": a signal before and after the
// filter played on the desktop's sound output (Qt Multimedia), from the file
// the dialog gives for it. While one plays its button says "Zaustavi" and
// stops it; the other plays its own in its place. Without a sound output
// both are disabled and say why, and no player is made.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QAudioOutput;
class QMediaDevices;
class QMediaPlayer;
class QPushButton;

class ListenControls : public QWidget {
  Q_OBJECT

 public:
  // The file to play of the input (output false) or of the output; empty
  // when there is none, the user having stopped its making or the dialog
  // having said why.
  using FileOf = std::function<QString(bool output)>;

  explicit ListenControls(FileOf fileOf, QWidget* parent = nullptr);

 signals:
  // The player could not play: "Nije preslušano (reason)".
  void failed(const QString& line);

 private:
  // Plays the input or the output, or stops it where it plays.
  void Toggle(bool output);
  // The buttons as they are when nothing plays.
  void ShowStopped();
  // The buttons enabled while the desktop has a sound output.
  void ShowOutputs();

  FileOf fileOf_;
  QMediaDevices* devices_;
  QMediaPlayer* player_ = nullptr;  // made when something first plays
  QAudioOutput* sound_ = nullptr;
  std::optional<bool> playing_;  // the output (true) or the input plays

  // Each control's object name is its name here.
  QPushButton* btnPreslusajUlaz;   // "Preslušaj ulaz": the signal as read
  QPushButton* btnPreslusajIzlaz;  // "Preslušaj izlaz": the signal filtered
};
