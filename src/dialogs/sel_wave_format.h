#pragma once
// The format dialog of a single conversion, "fSelWaveFormat": it names the file to convert and offers
// the target's channels, bits and sample rate, preselected from the source when shown; the format is
// built when the dialog hides, whichever way it closes. Main thread only.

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
    void setSourceWave(const MMWave* wave) { sourceWave_ = wave; }

    // The target channels, bits and rate as chosen so far, and the format they made when the
    // dialog hid.
    const WaveFormatChoice& formatChoice() const { return *choice_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::SelWaveFormat> ui_;
    WaveFormatChoice* choice_;
    const MMWave* sourceWave_ = nullptr;
};

} // namespace cantrevo
