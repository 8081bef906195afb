/*
 * Loads the highlighted file into a player of its own, shows its format facts and plays it on
 * request. showFile fills the labels and enables the button; play and stop then drive the output,
 * whose callbacks reset the button when the sound ends. A file must have loaded before play does
 * anything, and a second play during playback is ignored.
 */
#include "dialogs/wave_preview.h"

#include "audio/utils.h"
#include "audio/wave.h"
#include "components/message_dialog.h"
#include "playback/wave_file.h"
#include "playback/wave_out.h"
#include "ui_wave_preview.h"

#include <exception>

#include <QFileInfo>

namespace cantrevo {

namespace {

const QString playText = QStringLiteral("Play");
const QString stopText = QStringLiteral("Stop");

} // namespace

WavePreview::WavePreview(QWidget* parent)
    : QGroupBox(parent), ui_(std::make_unique<Ui::WavePreview>()), player_(std::make_unique<MMWaveFile>()),
      output_(std::make_unique<MMWaveOut>()) {
    ui_->setupUi(this);
    output_->setDeviceID(MapperId);
    player_->setOutput(output_.get());
    // At the end of the file the output stops; closing it lets the device go.
    output_->OnStop = [](MMWaveOut& sender) { sender.Close(); };
    output_->OnClose = [this](MMWaveOut&) { showPlaying(false); };
    connect(ui_->bbPlay, &QPushButton::clicked, this, &WavePreview::togglePlay);
}

WavePreview::~WavePreview() {
    // Detached first, so that the Close below cannot call showPlaying on a pane that is being
    // destroyed.
    output_->OnStop = nullptr;
    output_->OnClose = nullptr;
    output_->Close();
    output_.reset();
}

void WavePreview::showFile(const QString& path) {
    stop();
    fileShown_.clear();
    for (QLabel* value : {ui_->lFormat, ui_->lSampleRate, ui_->lBits, ui_->lMode, ui_->lLength})
        value->clear();
    ui_->bbPlay->setEnabled(false);
    // A folder or an empty path ends here, with the labels blank and the button disabled.
    if (!QFileInfo(path).isFile())
        return;
    MMWave& wave = player_->Wave();
    try {
        player_->LoadFromFile(path.toStdString());
    } catch (const std::exception&) {
        // Not a file the program can read: nothing to show.
        wave.Clear();
        return;
    }
    // Set only after a successful load, because play takes a non-empty name as proof that the
    // player holds a wave.
    fileShown_ = path;
    ui_->lFormat->setText(QString::fromStdString(wave.FormatString()));
    ui_->lSampleRate->setText(QStringLiteral("%1 Hz").arg(wave.SampleRate()));
    ui_->lBits->setText(QString::number(wave.BitLength()));
    ui_->lMode->setText(wave.Mode() == mStereo ? QStringLiteral("Stereo") : QStringLiteral("Mono"));
    // Length is read in milliseconds for the text, then the wave shared with the player goes back
    // to samples.
    wave.setTimeFormat(tfMillisecond);
    ui_->lLength->setText(QString::fromStdString(TimeToTextMs(wave.Length())));
    wave.setTimeFormat(tfSample);
    ui_->bbPlay->setEnabled(true);
}

void WavePreview::play() {
    if (playing_ || fileShown_.isEmpty())
        return;
    try {
        output_->Start();
    } catch (const std::exception& error) {
        output_->Close();
        showError(window(), error);
        return;
    }
    showPlaying(true);
}

void WavePreview::stop() {
    if (playing_)
        output_->Close();
    // Resets the flag and the button at once, without relying on OnClose; repeating it is
    // harmless.
    showPlaying(false);
}

void WavePreview::togglePlay() {
    if (playing_)
        stop();
    else
        play();
}

void WavePreview::showPlaying(bool playing) {
    playing_ = playing;
    ui_->bbPlay->setText(playing ? stopText : playText);
}

} // namespace cantrevo
