#include "dialogs/bpm.h"

#include "audio/wave.h"
#include "components/message_dialog.h"
#include "dialogs/dialog_frame_p.h"
#include "dialogs/tool_texts.h"
#include "playback/wave_file.h"
#include "ui_bpm.h"

#include <QFileInfo>
#include <QLocale>
#include <QStyle>

namespace cantrevo {

namespace {

// The shortest text of up to 15 figures, with the locale's decimal separator and no grouping.
QString generalText(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

} // namespace

QString FloatToStrDec(int digits, float value) {
    QString text = generalText(value);
    const QString separator = QLocale().decimalPoint();
    const qsizetype at = text.indexOf(separator);
    if (at < 0)
        return text;
    return text.left(at + separator.size() + digits);
}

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
    ui_->lBPM->setText(texts::beatsPerMinute.arg(FloatToStrDec(3, static_cast<float>(bpm))));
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
