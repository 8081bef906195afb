#pragma once
// The preview pane of the WAVE file dialogs: the format, sample rate, bits, mode and length of the
// highlighted file, and a Play/Stop button that plays it through a player and wave output of the
// pane's own. Main thread only; the output reports to it through the event loop.

#include <memory>

#include <QGroupBox>
#include <QString>

namespace Ui {
class WavePreview;
}

namespace cantrevo {

class MMWaveFile;
class MMWaveOut;

class WavePreview : public QGroupBox {
    Q_OBJECT
public:
    explicit WavePreview(QWidget* parent = nullptr);
    ~WavePreview() override;

    // Stops playing and shows the file's facts; a path that names no WAVE file the program can read
    // shows none and cannot be played.
    void showFile(const QString& path);
    // The file shown; empty when none.
    const QString& fileShown() const { return fileShown_; }

    bool playing() const { return playing_; }
    void play();
    void stop();

private:
    void togglePlay();
    void showPlaying(bool playing);

    std::unique_ptr<Ui::WavePreview> ui_;
    // The output goes first: it is linked to the player.
    std::unique_ptr<MMWaveFile> player_;
    std::unique_ptr<MMWaveOut> output_;
    QString fileShown_;
    bool playing_ = false;
};

} // namespace cantrevo
