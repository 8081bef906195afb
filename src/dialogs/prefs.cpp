/*
 * Fills a dialog from the stored settings and the window's present colours and fonts, shows
 * changes on sample lists and meter panels, and hands them over on OK. The constructor connects
 * the signals and installs the drop filter before formCreate fills the widgets, so the filling
 * runs through the connected handlers as well. Dropped colours and chosen fonts alter just the
 * samples and raise changed flags, which bbOKClick reads together with the samples themselves. The
 * font dialog, the program dialog and the modal loop can each be replaced by a function kept in a
 * function-local static. showPreferences refuses during playback, runs the dialog on the stack and
 * then has the window read its settings again.
 */
#include "dialogs/prefs.h"

#include "components/help_topics.h"
#include "components/message_dialog.h"
#include "components/message_texts.h"
#include "components/settings_file.h"
#include "components/settings_keys.h"
#include "dialogs/dialog_frame_p.h"
#include "dialogs/main_window_access.h"
#include "dialogs/program_dialog.h"
#include "ui_prefs.h"
#include "widgets/background_colors.h"
#include "widgets/color_grid.h"

#include <utility>

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDialog>

namespace cantrevo {

namespace keys = SettingsKeys;

namespace {

// One chooser shared by all Prefs objects, empty until setFontChooser fills it. It is returned by
// reference so that the setter can exchange it in place, and an empty one makes chooseFont go on
// to Qt's dialog.
Prefs::FontChooser& fontChooser() {
    static Prefs::FontChooser chooser;
    return chooser;
}

Prefs::ProgramChooser& programChooser() {
    static Prefs::ProgramChooser chooser;
    return chooser;
}

Prefs::ModalRunner& modalRunner() {
    static Prefs::ModalRunner runner;
    return runner;
}

// The font dialog's own starting font: the system's sans-serif face, 11 pixels high.
QFont fontDialogStartFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    // The hint steers Qt's choice of a substitute where no font family of that name is installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

// A chooser that is set answers alone, and its empty optional means the same as a Cancel in the
// dialog: bbPrefFontClick then changes nothing.
std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial) {
    if (const Prefs::FontChooser& chooser = fontChooser())
        return chooser(parent, initial);
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, initial, parent);
    // getFont returns the initial font after a Cancel, so the flag is what tells a Cancel from
    // choosing the same font again.
    if (!chosen)
        return std::nullopt;
    return font;
}

// Cancel and an accepted dialog without a file both give an empty text, which bbMixSelectClick
// takes as no change.
QString chooseProgram(QWidget* parent, const QString& title, const QString& start) {
    if (const Prefs::ProgramChooser& chooser = programChooser())
        return chooser(parent, title, start);
    const std::unique_ptr<QFileDialog> dialog = programDialog(parent, title, start);
    // The second test guards constFirst, which must not be called on an empty list.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

// Colours are kept as whole numbers whose low 24 bits are red, green and blue (0xRRGGBB).
int colorNumber(const QColor& color) {
    // rgb() sets the top byte to 0xff, so the number comes out negative: pure red is 0xFFFF0000,
    // which is -65536 as an int.
    return static_cast<int>(color.rgb());
}

// The constructor from QRgb ignores the top byte and makes an opaque colour, so 0x00FF0000 and
// -65536 both give pure red.
QColor colorOfNumber(int number) {
    return QColor(static_cast<QRgb>(number));
}

// The mask drops the alpha byte, so opacity plays no part; 0xfffffe is already not white.
// bbOKClick uses this to tell which list samples to pass on.
bool isPureWhite(const QColor& color) {
    return (color.rgb() & 0xffffffU) == 0xffffffU;
}

// The two texts are built once and live until the program ends, so the returned reference stays
// valid.
const QString& trueOrFalse(bool value) {
    static const QString trueText = keys::TrueText;
    static const QString falseText = keys::FalseText;
    return value ? trueText : falseText;
}

} // namespace

// The order matters: setupUi creates the widgets, the connections and the filter use them, and
// formCreate comes last because it sets values whose signals should already find their handlers.
Prefs::Prefs(MainWindowAccess& window, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui_(std::make_unique<Ui::Prefs>()),
      window_(window), fontDialogFont_(fontDialogStartFont()) {
    ui_->setupUi(this);
    connectHelp(*this, ui_->BitBtn2);
    connect(ui_->bbOK, &QPushButton::clicked, this, &Prefs::bbOKClick);
    connect(ui_->bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->deDefOP, &QLineEdit::textChanged, this, &Prefs::deDefOPChange);
    // The signal also comes when a selection is cleared. Without the test, selecting in ListBox2
    // would clear ListBox3, whose signal would run listBox3Click and clear the new selection in
    // ListBox2 again.
    connect(ui_->ListBox2, &QListWidget::itemSelectionChanged, this, [this] {
        if (!ui_->ListBox2->selectedItems().isEmpty())
            listBox2Click();
    });
    connect(ui_->ListBox3, &QListWidget::itemSelectionChanged, this, [this] {
        if (!ui_->ListBox3->selectedItems().isEmpty())
            listBox3Click();
    });
    connect(ui_->bbPrefFont, &QPushButton::clicked, this, &Prefs::bbPrefFontClick);
    connect(ui_->bbMixSelect, &QPushButton::clicked, this, &Prefs::bbMixSelectClick);
    // An item view gets its drag and drop events on its viewport, so the two lists are watched
    // there, while the panels are watched themselves. dropColor compares against these same five
    // objects.
    for (QWidget* target :
         {ui_->ListBox2->viewport(), ui_->ListBox3->viewport(), static_cast<QWidget*>(ui_->pMeter1),
          static_cast<QWidget*>(ui_->pmeter2), static_cast<QWidget*>(ui_->pmeter3)}) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }

    formCreate();

    centreOnScreen(*this);
}

// Defined here because the header only declares Ui::Prefs, and the unique_ptr needs the complete
// type to delete it.
Prefs::~Prefs() = default;

// Passing the returned chooser back in restores the earlier state; an empty one brings the real
// dialog back.
Prefs::FontChooser Prefs::setFontChooser(FontChooser chooser) {
    return std::exchange(fontChooser(), std::move(chooser));
}

Prefs::ProgramChooser Prefs::setProgramChooser(ProgramChooser chooser) {
    return std::exchange(programChooser(), std::move(chooser));
}

Prefs::ModalRunner Prefs::setModalRunner(ModalRunner runner) {
    return std::exchange(modalRunner(), std::move(runner));
}

// The runner's number is returned as if exec had given it.
int Prefs::run() {
    if (const ModalRunner& runner = modalRunner())
        return runner(*this);
    return exec();
}

// List colours come from the settings, with the window's colour as the fallback, whereas fonts and
// meter colours come from the window directly. The sample flags are cleared after the samples are
// set, so that they tell of the user's changes alone.
void Prefs::formCreate() {
    const SettingsFile& settings = window_.settings();
    // With no stored colour, the window's colour passes through colorNumber and back unchanged:
    // red becomes -65536 and then opaque red again.
    setListBackground(*ui_->ListBox2,
                      colorOfNumber(settings.readInteger(
                          keys::AuditionColour, colorNumber(window_.listColor(WindowList::Audition)))));
    setListBackground(*ui_->ListBox3,
                      colorOfNumber(settings.readInteger(
                          keys::PassedColour, colorNumber(window_.listColor(WindowList::Passed)))));
    ui_->ListBox2->setFont(window_.listFont(WindowList::Audition));
    ui_->ListBox3->setFont(window_.listFont(WindowList::Passed));
    auditionSampleChanged_ = false;
    passedSampleChanged_ = false;
    // The output folder first: with the wave folder still empty its change raises no warning.
    ui_->deDefOP->setText(settings.readString(keys::DefaultOutputDir));
    ui_->deDefWave->setText(settings.readString(keys::DefaultWaveDir));
    // Here and for the boxes below, the box is ticked on an exact match only; any other stored
    // text, even one differing in letter case, leaves it unticked.
    ui_->cbIgnoreRoot->setChecked(settings.readString(keys::IgnoreRoot, keys::IgnoreRootDefault) ==
                                  keys::IgnoreRootOn);
    ui_->seDelay->setValue(settings.readInteger(keys::Delay, keys::DelayDefault));
    ui_->cbCheckExist->setChecked(settings.readString(keys::CheckFilesExist, keys::CheckFilesExistDefault) ==
                                  keys::TrueText);
    // Upper case is for show; bbMixSelectClick goes back to the stored text for the real path.
    ui_->lMixApp->setText(settings.readString(keys::Mixer, window_.defaultMixer()).toUpper());
    ui_->ListBox2->setCurrentRow(0);
    // Called directly so that the other lists are cleared and the font button enabled even if
    // choosing the row sends no selection signal.
    listBox2Click();
    // The panels show the left meter's bars, yet OK gives a changed colour to the same bar of both
    // meters.
    setPanelBackground(*ui_->pMeter1, window_.meterBarColor(WindowMeter::Left, 1));
    setPanelBackground(*ui_->pmeter2, window_.meterBarColor(WindowMeter::Left, 2));
    setPanelBackground(*ui_->pmeter3, window_.meterBarColor(WindowMeter::Left, 3));
    ui_->cbShowHints->setChecked(settings.readString(keys::ShowHints, keys::ShowHintsPreferencesDefault) ==
                                 keys::TrueText);
    ui_->cbStopInvalid->setChecked(settings.readString(keys::NotifyInvalid, keys::NotifyInvalidDefault) ==
                                   keys::TrueText);
}

// The folders are not required to differ: the warning is all.
void Prefs::deDefOPChange() {
    // Runs at each change of the output field, so the warning appears the moment the two texts
    // match. The raw texts are compared: /wav and /wav/ count as different.
    if (ui_->deDefOP->text() == ui_->deDefWave->text())
        showMessage(this, MessageKind::Warning, texts::foldersMustDiffer, MessageButton::OK,
                    HelpContext::FoldersMustDiffer);
}

// Makes ListBox2 the sample that takes the next font; bbPrefFontClick finds its target by the
// selection.
void Prefs::listBox2Click() {
    ui_->ListBox1->clearSelection();
    ui_->ListBox3->clearSelection();
    ui_->bbPrefFont->setEnabled(true);
}

// Clearing ListBox2 is essential here: bbPrefFontClick looks at it first and would otherwise give
// it the font meant for ListBox3.
void Prefs::listBox3Click() {
    ui_->ListBox2->clearSelection();
    ui_->ListBox1->clearSelection();
    ui_->bbPrefFont->setEnabled(true);
}

bool Prefs::sampleDragOver(const QMimeData* data) {
    return ColorGrid::droppedColor(data).has_value();
}

// Returning true keeps the drag and drop events from the watched widget, so a list's own drop
// handling never sees them. Other kinds of event go on to QDialog.
bool Prefs::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so the one cast serves both kinds.
        auto* over = static_cast<QDragMoveEvent*>(event);
        if (sampleDragOver(over->mimeData()))
            over->acceptProposedAction();
        else
            over->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The data is decoded anew at the drop, and data without a colour is refused here as it is
        // during the drag.
        const std::optional<QColor> color = ColorGrid::droppedColor(drop->mimeData());
        if (!color) {
            drop->ignore();
            return true;
        }
        dropColor(watched, *color);
        drop->acceptProposedAction();
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// A target that is none of the five watched widgets changes nothing.
void Prefs::dropColor(QObject* target, const QColor& color) {
    if (target == ui_->ListBox2->viewport())
        listBox2DragDrop(color);
    else if (target == ui_->ListBox3->viewport())
        listBox3DragDrop(color);
    else if (target == ui_->pMeter1)
        pMeter1DragDrop(color);
    else if (target == ui_->pmeter2)
        pmeter2DragDrop(color);
    else if (target == ui_->pmeter3)
        pmeter3DragDrop(color);
}

// The flag decides in bbOKClick whether the sample's font is applied; the colour is read from the
// sample there whatever the flag says.
void Prefs::listBox2DragDrop(const QColor& color) {
    setListBackground(*ui_->ListBox2, color);
    auditionSampleChanged_ = true;
}

void Prefs::listBox3DragDrop(const QColor& color) {
    setListBackground(*ui_->ListBox3, color);
    passedSampleChanged_ = true;
}

// A panel's colour reaches the window only through its flag, unlike a list's colour.
void Prefs::pMeter1DragDrop(const QColor& color) {
    setPanelBackground(*ui_->pMeter1, color);
    meter1Changed_ = true;
}

void Prefs::pmeter2DragDrop(const QColor& color) {
    setPanelBackground(*ui_->pmeter2, color);
    meter2Changed_ = true;
}

void Prefs::pmeter3DragDrop(const QColor& color) {
    setPanelBackground(*ui_->pmeter3, color);
    meter3Changed_ = true;
}

void Prefs::bbPrefFontClick() {
    const std::optional<QFont> chosen = chooseFont(this, fontDialogFont_);
    if (!chosen)
        return;
    // Remembered even when neither sample list is selected, so the next font dialog starts from
    // this font in any case.
    fontDialogFont_ = *chosen;
    if (!ui_->ListBox2->selectedItems().isEmpty()) {
        ui_->ListBox2->setFont(*chosen);
        auditionSampleChanged_ = true;
    } else if (!ui_->ListBox3->selectedItems().isEmpty()) {
        ui_->ListBox3->setFont(*chosen);
        passedSampleChanged_ = true;
    }
}

// The program is written at once, so that it outlives a Cancel of the dialog.
void Prefs::bbMixSelectClick() {
    SettingsFile& settings = window_.settings();
    // The dialog starts from the stored path, not from the label, whose upper-case text need not
    // name the same file where file names are case-sensitive.
    const QString chosen = chooseProgram(this, texts::selectMixerTitle,
                                         settings.readString(keys::Mixer, window_.defaultMixer()));
    if (chosen.isEmpty())
        return;
    ui_->lMixApp->setText(chosen.toUpper());
    if (!settings.writeString(keys::Mixer, chosen))
        showMessage(this, MessageKind::Error, settings.errorString(), MessageButton::OK);
}

// Writes the settings one after another and applies them to the window as it goes. A failed write
// stops nothing: the remaining steps still run, one message follows at the end, and the dialog
// closes.
void Prefs::bbOKClick() {
    SettingsFile& settings = window_.settings();
    QString failure;
    // Keeps the error text of the first failure, taken at once, before further writes. If the
    // second and the fourth write fail, the second one's text is shown.
    const auto noteFailure = [&settings, &failure](bool written) {
        if (!written && failure.isEmpty())
            failure = settings.errorString();
    };
    const auto writeString = [&](QLatin1String key, const QString& value) {
        noteFailure(settings.writeString(key, value));
    };

    // An empty folder field leaves the stored folder as it is; the same holds for the wave folder
    // below.
    if (const QString output = ui_->deDefOP->text(); !output.isEmpty())
        writeString(keys::DefaultOutputDir, output);
    if (const QString wave = ui_->deDefWave->text(); !wave.isEmpty()) {
        window_.setTreeDirectory(wave);
        writeString(keys::DefaultWaveDir, wave);
    }
    writeString(keys::IgnoreRoot, ui_->cbIgnoreRoot->isChecked() ? keys::IgnoreRootOn : keys::IgnoreRootOff);
    noteFailure(settings.writeInteger(keys::Delay, ui_->seDelay->value()));
    // Read back from the settings rather than taken from the spin box, so the window gets the
    // delay that the settings now answer.
    window_.setDelaySecs(settings.readInteger(keys::Delay, keys::DelayDefault));
    writeString(keys::CheckFilesExist, trueOrFalse(ui_->cbCheckExist->isChecked()));
    writeString(keys::NotifyInvalid, trueOrFalse(ui_->cbStopInvalid->isChecked()));
    window_.setNotifyInvalid(ui_->cbStopInvalid->isChecked());

    // White cannot be given to a list: a white sample leaves its list's colour as it is.
    if (const QColor color = listBackground(*ui_->ListBox2); !isPureWhite(color))
        window_.setListColor(WindowList::Audition, color);
    if (const QColor color = listBackground(*ui_->ListBox3); !isPureWhite(color))
        window_.setListColor(WindowList::Passed, color);
    if (auditionSampleChanged_)
        window_.setListFont(WindowList::Audition, ui_->ListBox2->font());
    if (passedSampleChanged_)
        window_.setListFont(WindowList::Passed, ui_->ListBox3->font());
    // The position in the array gives the bar number, so the panels must stay in the order 1, 2,
    // 3.
    const std::pair<bool, QFrame*> meterBars[] = {
        {meter1Changed_, ui_->pMeter1}, {meter2Changed_, ui_->pmeter2}, {meter3Changed_, ui_->pmeter3}};
    for (int bar = 1; const auto& [changed, panel] : meterBars) {
        if (changed) {
            window_.setMeterBarColor(WindowMeter::Left, bar, panelBackground(*panel));
            window_.setMeterBarColor(WindowMeter::Right, bar, panelBackground(*panel));
        }
        // Counted for unchanged panels too: if just pmeter3 was changed, bar passes 1 and 2 and
        // the colour goes to bar 3.
        ++bar;
    }

    const bool hints = ui_->cbShowHints->isChecked();
    writeString(keys::ShowHints, trueOrFalse(hints));
    if (hints)
        window_.showButtonHints();
    else
        window_.hideButtonHints();

    if (!failure.isEmpty())
        showMessage(this, MessageKind::Error, failure, MessageButton::OK);
    accept();
}

// The dialog lives on the stack and is given the window's widget as its parent; its result is not
// needed, because bbOKClick has applied the changes by the time run returns.
void showPreferences(MainWindowAccess& window) {
    if (window.playing()) {
        showMessage(window.window(), MessageKind::Warning, texts::stopPlaybackFirst, MessageButton::OK,
                    HelpContext::StopPlaybackFirst);
        return;
    }
    Prefs fPrefs(window, window.window());
    fPrefs.run();
    // Wanted after a Cancel too, since bbMixSelectClick may already have written another mixer
    // program.
    window.getPrefs();
}

} // namespace cantrevo
