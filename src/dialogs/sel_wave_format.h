#pragma once
// The format dialog of a single conversion, "fSelWaveFormat": it names the file to convert and offers
// the target's channels, bits and sample rate, preselected from the source when shown; the format is
// built when the dialog hides, whichever way it closes. Main thread only.

#include "platform/wave_format.h"

#include <memory>

#include <QDialog>

namespace Ui {
class SelWaveFormat;
}

namespace cantrevo {

class MMWave;
class WaveFormatChoice;

class SelWaveFormat : public QDialog {
    Q_OBJECT
public:
    explicit SelWaveFormat(QWidget* parent = nullptr);
    ~SelWaveFormat() override;

    // The wave whose file is named and whose format preselects the choices; not owned.
    const MMWave* sourceWave() const { return sourceWave_; }
    void setSourceWave(const MMWave* wave) { sourceWave_ = wave; }

    int targetChannels() const;
    int targetBits() const;
    int32_t targetRate() const;
    // Built from the three targets when the dialog hides; zeroed before.
    const WaveFormatEx& targetFormat() const { return targetFormat_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<Ui::SelWaveFormat> ui_;
    WaveFormatChoice* choice_;
    const MMWave* sourceWave_ = nullptr;
    WaveFormatEx targetFormat_{};
};

} // namespace cantrevo
