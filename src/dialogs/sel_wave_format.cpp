#include "dialogs/sel_wave_format.h"

#include "audio/wave.h"
#include "dialogs/dialog_frame_p.h"
#include "dialogs/wave_format_choice.h"
#include "ui_sel_wave_format.h"

#include <QShowEvent>

namespace cantrevo {

SelWaveFormat::SelWaveFormat(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), ui_(std::make_unique<Ui::SelWaveFormat>()) {
    ui_->setupUi(this);
    choice_ = new WaveFormatChoice(this, ui_->rgChannels, ui_->rgBits, ui_->rgSampleRate);
    markOkAndCancel(*this, ui_->BitBtn1, ui_->BitBtn2);
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

SelWaveFormat::~SelWaveFormat() = default;

void SelWaveFormat::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        // A name too long for the label loses its middle, so that its folder's start and the file's
        // own name show; the whole name is its tooltip.
        const QString name =
            sourceWave_ != nullptr ? QString::fromStdString(sourceWave_->FileName()) : QString();
        ui_->lFilename->setText(
            ui_->lFilename->fontMetrics().elidedText(name, Qt::ElideMiddle, ui_->lFilename->width()));
        ui_->lFilename->setToolTip(name);
        choice_->preselect(sourceWave_);
        centreOnScreen(*this);
    }
    QDialog::showEvent(event);
}

} // namespace cantrevo
