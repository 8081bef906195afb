#pragma once
// The target format choices of the conversion dialogs: three groups of radio buttons (channels, bits,
// sample rate), the preselection taken from a source wave, and the chosen format as a PCM record,
// built whenever the dialog hides (whichever way it closed). Main thread only.

#include "platform/wave_format.h"

#include <array>
#include <cstdint>

#include <QObject>

class QButtonGroup;
class QDialog;
class QGroupBox;

namespace cantrevo {

class MMWave;

// The rates of the sample-rate group, one per button.
inline constexpr std::array<int32_t, 6> targetRates{8000, 11025, 22050, 32000, 44100, 48000};

class WaveFormatChoice : public QObject {
    Q_OBJECT
public:
    // The groups of the dialog hold their radio buttons in the order of the values they stand for.
    WaveFormatChoice(QDialog* dialog, QGroupBox* channels, QGroupBox* bits, QGroupBox* rates);

    // Selects the buttons for the source's channels, bits and rate, or for 2, 16 and 44100 without
    // one; each target then takes its group's value, or keeps the start value where no button is
    // selected.
    void preselect(const MMWave* source);

    int targetChannels() const { return channels_; }
    int targetBits() const { return bits_; }
    int32_t targetRate() const { return rate_; }
    // The targets as a PCM format record, as they were when the dialog last hid; zeroed before.
    const WaveFormatEx& targetFormat() const { return targetFormat_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each target takes the value of its group's selected button, if there is one.
    void takeSelection();
    static void select(QButtonGroup* group, int button);

    QButtonGroup* channelsGroup_;
    QButtonGroup* bitsGroup_;
    QButtonGroup* ratesGroup_;
    int channels_ = 2;
    int bits_ = 16;
    int32_t rate_ = 44100;
    WaveFormatEx targetFormat_{};
};

} // namespace cantrevo
