/*
 * Collects the settings of a batch conversion and accepts them only when the destination folder
 * passes its checks. listFiles fills the list and proposes a folder, and showEvent resets the
 * format choice and centres the dialog. A click on OK runs destinationReady, which may offer to
 * create the folder; on success the answers are copied from the widgets and the dialog is
 * accepted, otherwise it is rejected. The prefix field is guarded twice, by a key filter and by a
 * validator.
 */
#include "dialogs/batch_wave_format.h"

#include "components/help_topics.h"
#include "components/message_dialog.h"
#include "components/message_texts.h"
#include "dialogs/dialog_frame_p.h"
#include "dialogs/wave_format_choice.h"
#include "ui_batch_wave_format.h"

#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>

namespace cantrevo {

namespace {

// The characters a file name prefix may hold: safe in a file name on every file system.
const QString prefixCharacter = QStringLiteral("[ #$0-9A-Za-z_]");

// Anchored, so the character must match as a whole: "a" and "#" pass, "-" and "." do not. The
// expression is compiled once, on first use.
bool allowedInPrefix(QChar c) {
    static const QRegularExpression one(QRegularExpression::anchoredPattern(prefixCharacter));
    return one.match(QString(c)).hasMatch();
}

// One beeper shared by all dialogs of this class; while it is empty, beep falls back to the
// application's own.
BatchWaveFormat::Beeper& beeper() {
    static BatchWaveFormat::Beeper installed;
    return installed;
}

void beep() {
    if (beeper())
        beeper()();
    else
        QApplication::beep();
}

// Keeps the layout from shifting when the prefix field and its label are hidden or shown.
void keepPlaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

BatchWaveFormat::BatchWaveFormat(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), ui_(std::make_unique<Ui::BatchWaveFormat>()) {
    ui_->setupUi(this);
    choice_ = new WaveFormatChoice(this, ui_->rgChannels, ui_->rgBits, ui_->rgSampleRate);
    markOkAndCancel(*this, ui_->bbOK, ui_->bbCancel);
    ui_->llbConv->setOnlyWhenFocused(false);
    ui_->llbConv->setBackColor(QColor(0xFF, 0xFF, 0xEA));
    ui_->llbConv->setTextColor(Qt::black);
    ui_->llbConv->Loaded();
    keepPlaceWhenHidden(ui_->StaticText4);
    keepPlaceWhenHidden(ui_->ePrefix);
    // Typed characters are filtered with a beep; pasted text is held to the same characters.
    ui_->ePrefix->installEventFilter(this);
    // The star also admits an empty prefix.
    ui_->ePrefix->setValidator(
        new QRegularExpressionValidator(QRegularExpression(prefixCharacter + u'*'), ui_->ePrefix));

    connect(ui_->cbUsePrefix, &QCheckBox::toggled, this, [this](bool ticked) {
        ui_->ePrefix->setVisible(ticked);
        ui_->StaticText4->setVisible(ticked);
    });
    // OK follows the folder field, so an empty destination cannot be confirmed by a click.
    connect(ui_->deBatConvDir, &QLineEdit::textChanged, this,
            [this](const QString& folder) { ui_->bbOK->setEnabled(!folder.isEmpty()); });
    connect(ui_->bbOK, &QPushButton::clicked, this, &BatchWaveFormat::bbOKClick);
}

BatchWaveFormat::~BatchWaveFormat() = default;

// "/music/a.wav" is listed as "a.wav" and proposes "/music". Only the first file decides the
// folder, and an empty list clears it.
void BatchWaveFormat::listFiles(const QStringList& fullNames) {
    ui_->llbConv->clear();
    for (const QString& name : fullNames)
        ui_->llbConv->addItem(QFileInfo(name).fileName());
    // The folder without a closing "/", except the root itself.
    ui_->deBatConvDir->setText(fullNames.isEmpty() ? QString() : QFileInfo(fullNames.first()).absolutePath());
}

BatchWaveFormat::Beeper BatchWaveFormat::setBeeper(Beeper replacement) {
    return std::exchange(beeper(), std::move(replacement));
}

void BatchWaveFormat::showEvent(QShowEvent* event) {
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored; the format chosen so far must survive those.
    if (!event->spontaneous()) {
        choice_->preselect(nullptr);
        centreOnScreen(*this);
    }
    QDialog::showEvent(event);
}

bool BatchWaveFormat::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->ePrefix && event->type() == QEvent::KeyPress) {
        // Backspace, for instance, carries a control character as its text, which does not count
        // as printable.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Keys that type no printable character (editing, moving, Return, shortcuts) pass.
        if (!typed.isEmpty() && typed.front().isPrint() && !allowedInPrefix(typed.front())) {
            beep();
            // Consumes the key, so the field never receives it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void BatchWaveFormat::bbOKClick() {
    const QString folder = ui_->deBatConvDir->text();
    if (!destinationReady(folder)) {
        // The answers keep their earlier values, since they are stored only after this check.
        reject();
        return;
    }
    batchDestDir_ = folder;
    batchOverwrite_ = ui_->cbBatchOverwrite->isChecked();
    // Stored even when the prefix box is unticked, so callers must ask batchUsePrefix whether it
    // counts.
    batchPrefix_ = ui_->ePrefix->text();
    batchUsePrefix_ = ui_->cbUsePrefix->isChecked();
    accept();
}

bool BatchWaveFormat::destinationReady(const QString& folder) {
    if (!QFileInfo(folder).isDir()) {
        if (showMessage(this, MessageKind::Confirmation, texts::createMissingDirectory,
                        MessageButton::Yes | MessageButton::No,
                        HelpContext::CreateFolder) != MessageButton::Yes)
            return false;
        // mkpath also makes missing parents; the second look confirms that a folder is there
        // afterwards.
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            showMessage(this, MessageKind::Error, texts::errorCreatingDirectory, MessageButton::OK);
            return false;
        }
    }
    // Every converted file begins as a temporary file in the folder, so it must take new files.
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0) {
        // Reached, for example, when the effective user lacks write or search permission; creating
        // a file in a folder takes both.
        showMessage(this, MessageKind::Error, texts::directoryNotWritable.arg(folder), MessageButton::OK,
                    HelpContext::ConversionError);
        return false;
    }
    return true;
}

} // namespace cantrevo
