#include "dialogs/wave_format_choice.h"

#include "audio/pcm_sup.h"
#include "audio/wave.h"

#include <algorithm>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QRadioButton>

namespace cantrevo {

namespace {

constexpr int channelButtons = 2;
constexpr int bitsButtons = 2;

// The group's radio buttons, numbered 0 up in the order they were made.
QButtonGroup* groupOf(QGroupBox* box) {
    auto* group = new QButtonGroup(box);
    int id = 0;
    for (QRadioButton* button : box->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        group->addButton(button, id++);
    return group;
}

// The button of each group that a start value selects; -1 for none.
int channelsButton(int channels) {
    const int button = channels - 1;
    return button >= 0 && button < channelButtons ? button : -1;
}

// bits div 8 - 1, limited to the last button; none below 8 bits.
int bitsButton(int bits) {
    const int button = bits / 8 - 1;
    return button < 0 ? -1 : std::min(button, bitsButtons - 1);
}

// The rate's band: 8000-10099, 11000-21999, 22000-31999, 32000-39999, 40000-44150, else 48000 Hz.
int rateButton(int32_t rate) {
    if (rate >= 8000 && rate <= 10099)
        return 0;
    if (rate >= 11000 && rate <= 21999)
        return 1;
    if (rate >= 22000 && rate <= 31999)
        return 2;
    if (rate >= 32000 && rate <= 39999)
        return 3;
    if (rate >= 40000 && rate <= 44150)
        return 4;
    return 5;
}

} // namespace

WaveFormatChoice::WaveFormatChoice(QDialog* dialog, QGroupBox* channels, QGroupBox* bits, QGroupBox* rates)
    : QObject(dialog), channelsGroup_(groupOf(channels)), bitsGroup_(groupOf(bits)),
      ratesGroup_(groupOf(rates)) {
    dialog->installEventFilter(this);
    // A button that becomes selected, by the user or by the preselection, sets its target.
    for (QButtonGroup* group : {channelsGroup_, bitsGroup_, ratesGroup_}) {
        connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
            if (on)
                takeSelection();
        });
    }
}

void WaveFormatChoice::preselect(const MMWave* source) {
    channels_ = 2;
    bits_ = 16;
    rate_ = 44100;
    if (source != nullptr) {
        channels_ = source->Mode() == mStereo ? 2 : 1;
        bits_ = source->BitLength();
        rate_ = source->SampleRate();
    }
    // The buttons first: each selection takes every group's selected value at once.
    const int channels = channelsButton(channels_);
    const int bits = bitsButton(bits_);
    const int rate = rateButton(rate_);
    select(channelsGroup_, channels);
    select(bitsGroup_, bits);
    select(ratesGroup_, rate);
    takeSelection();
}

void WaveFormatChoice::takeSelection() {
    if (const int id = channelsGroup_->checkedId(); id >= 0)
        channels_ = id + 1;
    if (const int id = bitsGroup_->checkedId(); id >= 0)
        bits_ = (id + 1) * 8;
    if (const int id = ratesGroup_->checkedId(); id >= 0)
        rate_ = targetRates.at(static_cast<std::size_t>(id));
}

void WaveFormatChoice::select(QButtonGroup* group, int button) {
    if (QAbstractButton* wanted = group->button(button)) {
        wanted->setChecked(true);
        return;
    }
    // No button stands for the value: the group shows none selected.
    group->setExclusive(false);
    for (QAbstractButton* each : group->buttons())
        each->setChecked(false);
    group->setExclusive(true);
}

bool WaveFormatChoice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Hide && !event->spontaneous())
        pcmBuildWaveHeader(targetFormat_, static_cast<uint16_t>(bits_), static_cast<uint16_t>(channels_),
                           static_cast<uint32_t>(rate_));
    return QObject::eventFilter(watched, event);
}

} // namespace cantrevo
