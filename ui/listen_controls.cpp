/*
 * Plays one of two files at a time and keeps the button captions in step with it. Toggle handles
 * both buttons: it gets a path from fileOf_, builds the player on first use and notes in playing_
 * which side sounds. The player's signals lead back to ShowStopped, which clears playing_ and both
 * captions together.
 */
#include "listen_controls.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QHBoxLayout>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPushButton>
#include <QUrl>
#include <utility>

#include "dialog_parts.h"

namespace {

const QString kInputCaption = QStringLiteral("Preslušaj ulaz");
const QString kOutputCaption = QStringLiteral("Preslušaj izlaz");

}  // namespace

ListenControls::ListenControls(FileOf fileOf, QWidget* parent)
    : QWidget(parent), fileOf_(std::move(fileOf)), devices_(new QMediaDevices(this)) {
  btnPreslusajUlaz = MakeButton(this, "btnPreslusajUlaz", kInputCaption);
  btnPreslusajIzlaz = MakeButton(this, "btnPreslusajIzlaz", kOutputCaption);
  // As wide as the longer caption either says, so that "Zaustavi" moves
  // nothing.
  for (QPushButton* button : {btnPreslusajUlaz, btnPreslusajIzlaz}) {
    button->setMinimumWidth(button->sizeHint().width());
  }
  connect(btnPreslusajUlaz, &QPushButton::clicked, this, [this] { Toggle(false); });
  connect(btnPreslusajIzlaz, &QPushButton::clicked, this, [this] { Toggle(true); });
  // A sound output plugged in or taken away while the dialog is open.
  connect(devices_, &QMediaDevices::audioOutputsChanged, this, &ListenControls::ShowOutputs);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(btnPreslusajUlaz);
  row->addWidget(btnPreslusajIzlaz);
  ShowOutputs();
}

void ListenControls::ShowOutputs() {
  const bool sound = !QMediaDevices::audioOutputs().isEmpty();
  btnPreslusajUlaz->setEnabled(sound);
  btnPreslusajIzlaz->setEnabled(sound);
  if (sound) {
    btnPreslusajUlaz->setToolTip(QStringLiteral("Pušta signal kakav je u fajlu."));
    btnPreslusajIzlaz->setToolTip(QStringLiteral("Pušta signal kakav izlazi iz filtra."));
  } else {
    const QString none = QStringLiteral("Nema izlaza za zvuk: signal se ne može preslušati.");
    btnPreslusajUlaz->setToolTip(none);
    btnPreslusajIzlaz->setToolTip(none);
    // player_ stays null until something first plays; stopping it restores the captions through
    // the state handler.
    if (player_) player_->stop();
  }
}

void ListenControls::ShowStopped() {
  playing_.reset();
  btnPreslusajUlaz->setText(kInputCaption);
  btnPreslusajIzlaz->setText(kOutputCaption);
}

void ListenControls::Toggle(bool output) {
  // An empty playing_ equals neither true nor false, so a match means this side is playing and
  // player_ exists. With the input playing, Toggle(false) stops it and Toggle(true) goes on to
  // switch.
  if (playing_ == output) {
    player_->stop();
    ShowStopped();
    return;
  }
  if (QMediaDevices::audioOutputs().isEmpty()) return;
  // Asked before anything is stopped, so an empty path leaves the other side's playback alone.
  const QString path = fileOf_(output);
  if (path.isEmpty()) return;
  if (!player_) {
    player_ = new QMediaPlayer(this);
    sound_ = new QAudioOutput(this);
    player_->setAudioOutput(sound_);
    // Played to its end, stopped or failed, the buttons say so.
    connect(player_, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
              // The state is read again because a stop reported after a new start must not reset
              // the new caption.
              if (state == QMediaPlayer::StoppedState &&
                  player_->playbackState() == QMediaPlayer::StoppedState) {
                ShowStopped();
              }
            });
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& why) {
              ShowStopped();
              emit failed(QStringLiteral("Nije preslušano (%1)").arg(why));
            });
  }
  player_->stop();
  // The default output is looked up at each start, so a changed desktop choice takes effect on the
  // next play.
  sound_->setDevice(QMediaDevices::defaultAudioOutput());
  player_->setSource(QUrl::fromLocalFile(path));
  ShowStopped();
  // Set before play(), so that an error raised during the start finds it and clears it.
  playing_ = output;
  (output ? btnPreslusajIzlaz : btnPreslusajUlaz)->setText(QStringLiteral("Zaustavi"));
  player_->play();
}
