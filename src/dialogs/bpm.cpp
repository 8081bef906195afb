#include "dialogs/bpm.h"

#include "audio/wave.h"
#include "components/decimal_text.h"
#include "components/message_dialog.h"
#include "components/message_texts.h"
#include "dialogs/dialog_frame_p.h"
#include "playback/wave_file.h"
#include "ui_bpm.h"

#include <QFileInfo>
#include <QStyle>

namespace cantrevo {

BPM::BPM(MainWindowAccess& window, const QString& fileName)
    : QDialog(window.window(), Qt::Tool | Qt::WindowStaysOnTopHint), ui_(std::make_unique<Ui::BPM>()),
      window_(window) {
    ui_->setupUi(this);
    ui_->lFilename->setText(fileName);
    ui_->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    connect(ui_->seNumLoops, &QSpinBox::valueChanged, this, &BPM::seNumLoopsChange);
    connect(ui_->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

BPM::~BPM() = default;

void BPM::setVisible(bool visible) {
    if (visible && !isVisible())
        FormShow();
    QDialog::setVisible(visible);
}

void BPM::FormShow() {
    seNumLoopsChange();
    // Centred on the screen at the size the figures give it.
    centreOnScreen(*this);
}

void BPM::seNumLoopsChange() {
    const int beats = ui_->seNumLoops->value();
    if (beats < 1)
        return;
    const MMWave& wave = window_.player().Wave();
    const double rate = wave.SampleRate();
    const double frames = wave.SampleLength();
    // Both figures divide by these; a file without frames has neither a length nor a tempo.
    if (rate <= 0 || frames <= 0) {
        ui_->lFileLength->clear();
        ui_->lBPM->clear();
        return;
    }
    const double bpm = beats * 60.0 * rate / frames;
    ui_->lFileLength->setText(texts::lengthInSeconds.arg(generalText(frames / rate)));
    // The tempo is held in single precision before it is written, as the calculator always did.
    ui_->lBPM->setText(texts::beatsPerMinute.arg(floatToStrDec(3, static_cast<float>(bpm))));
}

void checkBpmOfSelected(MainWindowAccess& window, WindowList list) {
    const int selected = window.selectedEntry(list);
    if (selected < 0) {
        showMessage(window.window(), MessageKind::Information, texts::selectFileToCheck, MessageButton::OK);
        return;
    }
    const QString entry = window.entries(list).at(selected);
    window.player().LoadFromFile(entry.toStdString());
    BPM dialog(window, QFileInfo(entry).fileName());
    dialog.exec();
}

} // namespace cantrevo
