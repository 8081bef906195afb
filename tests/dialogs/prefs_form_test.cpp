// The preferences dialog as it opens: its pages and controls, and what it shows of the settings
// file and the window.
#include "../named_cases.h"
#include "components/help_topics.h"
#include "prefs_fixture.h"

namespace cantrevo::test {
namespace {

using named_cases::PrintTo;

// Opens the preferences dialog through the fixture, finds its controls by object name and compares
// what they show with fixed expectations. Whatever the dialog is to show has to be in place
// beforehand: a test writes the settings file or sets the window's colours and fonts first, and
// then calls openDialog. Two table-driven suites, one for captions and one for stored settings,
// turn different kinds of control into one text, so that a single comparison serves every row.
// Other tests click or type into the controls, or check that opening leaves the file as it was.
TEST_F(PrefsTest, IsTheFixedPreferencesDialogWithItsFourPagesTheDirectoriesFirst) {
    Prefs& dialog = openDialog();
    EXPECT_EQ(dialog.objectName(), "fPrefs");
    EXPECT_EQ(dialog.windowTitle(), "Preferences");
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.property("helpContext").toInt(), HelpContext::Preferences);
    // Equal minimum and maximum sizes are what stop Qt from letting the window be resized, so this
    // checks the fixed size without naming one.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    auto& pages = child<QTabWidget>("PageControl1");
    // Stops the test on a wrong page count, since the texts by index below would then belong to
    // other pages or to none.
    ASSERT_EQ(pages.count(), 4);
    EXPECT_EQ(pages.tabText(0), "Directories");
    EXPECT_EQ(pages.tabText(1), "Colours");
    EXPECT_EQ(pages.tabText(2), "Mixer");
    EXPECT_EQ(pages.tabText(3), "General");
    EXPECT_EQ(pages.currentIndex(), 0);
}

TEST_F(PrefsTest, IsCentredOnTheScreen) {
    Prefs& dialog = openDialog();
    const QRect screen = dialog.screen()->availableGeometry();
    // The Manhattan length adds the offsets across and down: 25 pixels right and 15 down make 40
    // and still pass, 30 and 15 do not.
    EXPECT_LE((dialog.frameGeometry().center() - screen.center()).manhattanLength(), 40);
}

// control is the object name that child looks up; text is the exact caption in UTF-8, with leading
// blanks and the ampersand that marks a shortcut key.
struct CaptionCase {
    const char* name;
    const char* control;
    const char* text;
};

class PrefsCaptions : public PrefsTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(PrefsCaptions, ReadAsTheProgramWords) {
    openDialog();
    const CaptionCase& row = GetParam();
    QWidget& control = child<QWidget>(row.control);
    QString text;
    // The kind of control decides where its caption is read. The four kinds do not derive from one
    // another, so the order of the casts does not matter, and a control of another kind leaves
    // text empty and fails its row. A list must hold exactly one item: with none or several it
    // reads as "<0 items>" or "<3 items>", which fails with the count shown and never touches a
    // missing first item.
    if (auto* label = qobject_cast<QLabel*>(&control))
        text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(&control))
        text = button->text();
    else if (auto* group = qobject_cast<QGroupBox*>(&control))
        text = group->title();
    else if (auto* list = qobject_cast<QListWidget*>(&control))
        text = list->count() == 1 ? list->item(0)->text() : QStringLiteral("<%1 items>").arg(list->count());
    EXPECT_EQ(text, QString::fromUtf8(row.text));
}

// Captions are compared raw. Three check box texts begin with a blank, and "&Select" and "&Help"
// keep their ampersand, because text() returns the shortcut mark along with the words.
INSTANTIATE_TEST_SUITE_P(
    Controls, PrefsCaptions,
    ::testing::Values(
        CaptionCase{"DefaultFoldersHeading", "gbDefaultDirectories", "Default Directories"},
        CaptionCase{"WaveFolderLabel", "lWaveDirectory", "Wave Directory"},
        CaptionCase{"OutputFolderLabel", "lOutputDirectory", "Output Directory"},
        CaptionCase{"IgnoreRootBox", "cbIgnoreRoot", "Ignore Root Directories"},
        CaptionCase{"IgnoreRootNote", "lSpeedsUp", "(Speeds up program operation)"},
        CaptionCase{"DelayLabel", "lPlaybackDelay", "Playback Delay"},
        CaptionCase{"DelayUnit", "lSecs", "Sec(s)"}, CaptionCase{"DirectorySample", "ListBox1", "Directory"},
        CaptionCase{"AuditionSample", "ListBox2", "Audition"},
        CaptionCase{"PassedSample", "ListBox3", "Passed"},
        CaptionCase{"GridText", "lGridText",
                    "Right Click to select the Background Colour and then Drag and Drop"},
        CaptionCase{"FontButton", "bbPrefFont", "Font"},
        CaptionCase{"MeterText", "lMeterText",
                    "Select Meter Colours by Dragging and Dropping on the Meter below"},
        CaptionCase{"MixerHeading", "lMixHeading", "Select the Mixer Application you wish to use"},
        CaptionCase{"CurrentMixerLabel", "lCurrent", "Current :"},
        CaptionCase{"MixerSelectButton", "bbMixSelect", "&Select"},
        CaptionCase{"CheckExistBox", "cbCheckExist", " Automatically Remove Missing Files from Lists"},
        CaptionCase{"ShowHintsBox", "cbShowHints", " Show Button Hints"},
        CaptionCase{"StopInvalidBox", "cbStopInvalid", " Stop if File is Invalid"},
        CaptionCase{"OkButton", "bbOK", "OK"}, CaptionCase{"CancelButton", "bbCancel", "Cancel"},
        CaptionCase{"HelpButton", "BitBtn2", "&Help"}),
    named_cases::CaseName{});

TEST_F(PrefsTest, FolderEditsTakeNoTypingAndBrowseUnderTheirTitles) {
    openDialog();
    auto& wave = child<FolderEdit>("deDefWave");
    auto& output = child<FolderEdit>("deDefOP");
    EXPECT_TRUE(wave.isReadOnly());
    EXPECT_TRUE(output.isReadOnly());
    EXPECT_EQ(wave.dialogTitle(), "Select Default Wave Directory");
    EXPECT_EQ(output.dialogTitle(), "Select Default Output Directory");
    EXPECT_EQ(wave.toolTip(), "Select Wave Directory");
    EXPECT_EQ(output.toolTip(), "Select Output Directory");

    wave.setFocus();
    // Sends real key events, so the test covers what read-only does to typing and not just the
    // flag. With no settings file the edit starts empty and has to stay so.
    QTest::keyClicks(&wave, QStringLiteral("/typed"));
    EXPECT_EQ(wave.text(), "");

    QStringList titles;
    // Stands in for the folder dialog: it notes the title it was given and returns a null string,
    // as a person choosing nothing would. The edit's text must then stay unchanged.
    FolderEdit::setChooser([&titles](QWidget*, const QString& title, const QString&) {
        titles << title;
        return QString();
    });
    wave.browse();
    output.browse();
    EXPECT_EQ(titles, (QStringList{"Select Default Wave Directory", "Select Default Output Directory"}));
    EXPECT_EQ(wave.text(), "");
}

TEST_F(PrefsTest, IgnoreRootBoxHasItsTextOnTheLeft) {
    openDialog();
    // In a right-to-left layout Qt draws the tick box at the right end, which leaves the caption
    // on its left.
    EXPECT_EQ(child<QCheckBox>("cbIgnoreRoot").layoutDirection(), Qt::RightToLeft);
}

TEST_F(PrefsTest, DelayRunsFromNoneToSixtySeconds) {
    openDialog();
    auto& delay = child<QSpinBox>("seDelay");
    EXPECT_EQ(delay.minimum(), 0);
    EXPECT_EQ(delay.maximum(), 60);
    // Starts at the upper limit, so one more step shows what happens there: the value must stay at
    // 60, neither reaching 61 nor wrapping round to 0.
    delay.setValue(60);
    QTest::keyClick(&delay, Qt::Key_Up);
    EXPECT_EQ(delay.value(), 60);
}

TEST_F(PrefsTest, ColoursPageHasADisabledDirectorySampleAndThreeAdjoiningMeterPanels) {
    openDialog();
    // The page is brought to the front before any geometry is read, as Qt need not lay out a page
    // that is still hidden.
    showPage(QStringLiteral("Colours"));
    EXPECT_FALSE(child<QListWidget>("ListBox1").isEnabled());
    auto& meter1 = child<QFrame>("pMeter1");
    auto& meter2 = child<QFrame>("pmeter2");
    auto& meter3 = child<QFrame>("pmeter3");
    EXPECT_EQ(meter1.width(), 153);
    EXPECT_EQ(meter2.width(), 33);
    EXPECT_EQ(meter3.width(), 25);
    // QRect::right() is the last pixel inside, left + width - 1, so adding 1 gives the first free
    // one. A panel at x = 10 that is 153 wide has right() = 162, and its neighbour must start at
    // 163.
    EXPECT_EQ(meter1.geometry().right() + 1, meter2.x());
    EXPECT_EQ(meter2.geometry().right() + 1, meter3.x());
    EXPECT_EQ(meter1.y(), meter3.y());
}

TEST_F(PrefsTest, ColourGridIsOneRowOfTheStandardColoursWithWhiteAsTheBackground) {
    openDialog();
    auto& grid = child<ColorGrid>("ColorGrid1");
    EXPECT_EQ(grid.backgroundIndex(), 15);
    EXPECT_EQ(grid.backgroundColor(), QColor(Qt::white));
    // Equal tops put the first and the sixteenth cell in the same row, and the comparison of their
    // left edges shows that the row runs from left to right.
    EXPECT_EQ(grid.cellRect(0).top(), grid.cellRect(15).top());
    EXPECT_GT(grid.cellRect(15).left(), grid.cellRect(0).left());
}

TEST_F(PrefsTest, WithoutASettingsFileShowsTheDefaults) {
    openDialog();
    EXPECT_EQ(child<FolderEdit>("deDefWave").text(), "");
    EXPECT_EQ(child<FolderEdit>("deDefOP").text(), "");
    EXPECT_TRUE(child<QCheckBox>("cbIgnoreRoot").isChecked());
    EXPECT_EQ(child<QSpinBox>("seDelay").value(), 0);
    EXPECT_TRUE(child<QCheckBox>("cbCheckExist").isChecked());
    EXPECT_TRUE(child<QCheckBox>("cbShowHints").isChecked());
    EXPECT_FALSE(child<QCheckBox>("cbStopInvalid").isChecked());
    EXPECT_EQ(child<QLabel>("lMixApp").text(), "/USR/BIN/PAVUCONTROL");
    EXPECT_TRUE(messages_.asked.empty());
    // Opening must not create the file either; settingsText gives this marker when there is none.
    EXPECT_EQ(settingsText(), "<no file>");
}

TEST_F(PrefsTest, SamplesShowTheListsColoursAndFontsAndMeterPanelsTheLeftMetersBars) {
    // Each sample and panel gets a value of its own, so that two of them exchanged would show up
    // below.
    window_.setListColorQuietly(WindowList::Audition, QColor(0x80, 0x80, 0x00));
    window_.setListColorQuietly(WindowList::Passed, QColor(0x00, 0x80, 0x80));
    window_.setListFontQuietly(WindowList::Audition, QFont(QStringLiteral("Monospace"), 13));
    window_.setListFontQuietly(WindowList::Passed, QFont(QStringLiteral("Sans"), 7));
    window_.setMeterBarColorQuietly(WindowMeter::Left, 1, QColor(0x00, 0x00, 0x80));
    window_.setMeterBarColorQuietly(WindowMeter::Left, 2, QColor(0x80, 0x00, 0x80));
    window_.setMeterBarColorQuietly(WindowMeter::Left, 3, QColor(0x80, 0x00, 0x00));
    // The right meter's first bar differs from the left's, so a panel filled from the wrong meter
    // would be black.
    window_.setMeterBarColorQuietly(WindowMeter::Right, 1, QColor(Qt::black));
    openDialog();
    EXPECT_EQ(sampleColor("ListBox2"), QColor(0x80, 0x80, 0x00));
    EXPECT_EQ(sampleColor("ListBox3"), QColor(0x00, 0x80, 0x80));
    EXPECT_EQ(child<QListWidget>("ListBox2").font(), QFont(QStringLiteral("Monospace"), 13));
    EXPECT_EQ(child<QListWidget>("ListBox3").font(), QFont(QStringLiteral("Sans"), 7));
    EXPECT_EQ(panelColor("pMeter1"), QColor(0x00, 0x00, 0x80));
    EXPECT_EQ(panelColor("pmeter2"), QColor(0x80, 0x00, 0x80));
    EXPECT_EQ(panelColor("pmeter3"), QColor(0x80, 0x00, 0x00));
    // Filling the samples from the window must not count as a change made in the dialog.
    EXPECT_FALSE(dialog_->auditionSampleChanged());
    EXPECT_FALSE(dialog_->passedSampleChanged());
    EXPECT_FALSE(dialog_->meter1Changed() || dialog_->meter2Changed() || dialog_->meter3Changed());
}

TEST_F(PrefsTest, OpensWithTheAuditionSampleSelectedAndTheFontButtonOn) {
    openDialog();
    EXPECT_TRUE(child<QListWidget>("ListBox2").item(0)->isSelected());
    EXPECT_FALSE(child<QListWidget>("ListBox3").item(0)->isSelected());
    EXPECT_TRUE(child<QPushButton>("bbPrefFont").isEnabled());
}

TEST_F(PrefsTest, ClickingASampleMakesItTheOnlySelectedOne) {
    openDialog();
    showPage(QStringLiteral("Colours"));
    auto& audition = child<QListWidget>("ListBox2");
    auto& passed = child<QListWidget>("ListBox3");
    // A list view takes item clicks on its viewport, and visualItemRect is in the viewport's
    // coordinates, so both the click and its position refer to that widget.
    QTest::mouseClick(passed.viewport(), Qt::LeftButton, {}, passed.visualItemRect(passed.item(0)).center());
    EXPECT_TRUE(passed.item(0)->isSelected());
    EXPECT_FALSE(audition.item(0)->isSelected());
    // Clicking back shows that the selection moves in both directions, not just away from the
    // sample selected at opening.
    QTest::mouseClick(audition.viewport(), Qt::LeftButton, {},
                      audition.visualItemRect(audition.item(0)).center());
    EXPECT_TRUE(audition.item(0)->isSelected());
    EXPECT_FALSE(passed.item(0)->isSelected());
}

// What each stored text shows. Switches are compared exactly: only "true" ticks Ignore Root, only
// "True" the other boxes.
struct FillCase {
    const char* name;
    // One or more settings lines, each with its own line end; the test puts the [General] heading
    // above them.
    const char* file;
    const char* control;
    const char* shown; // "ticked", "clear", or the text or number shown
};

class PrefsFilling : public PrefsTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(PrefsFilling, ShowsTheStoredText) {
    const FillCase& row = GetParam();
    writeSettings(QByteArray("[General]\n") + row.file);
    openDialog();
    QWidget& control = child<QWidget>(row.control);
    QString shown;
    // A list is read by its background colour, written as "#rrggbb", and the other controls by
    // their state, number or text.
    if (auto* box = qobject_cast<QCheckBox*>(&control))
        shown = box->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear");
    else if (auto* spin = qobject_cast<QSpinBox*>(&control))
        shown = QString::number(spin->value());
    else if (auto* edit = qobject_cast<QLineEdit*>(&control))
        shown = edit->text();
    else if (auto* label = qobject_cast<QLabel*>(&control))
        shown = label->text();
    else if (auto* list = qobject_cast<QListWidget*>(&control))
        shown = list->palette().color(QPalette::Base).name();
    EXPECT_EQ(shown, QString::fromUtf8(row.shown));
}

// Numbers may be decimal or hexadecimal after "0x" or "$": 0x1E is 16 + 14 = 30 and $3C is 48 + 12
// = 60. Text that is no number gives a delay of 0 but leaves a list's colour alone, and 90 is held
// to the spin box's limit of 60. Colours keep red in the highest byte: 16711680 is FF0000 in
// hexadecimal, shown as "#ff0000". The absent-key row still has a file, with just another key in
// it.
INSTANTIATE_TEST_SUITE_P(
    StoredTexts, PrefsFilling,
    ::testing::Values(
        FillCase{"IgnoreRootLowerTrueTicks", "Ignore Root=true\n", "cbIgnoreRoot", "ticked"},
        FillCase{"IgnoreRootCapitalTrueReadsAsFalse", "Ignore Root=True\n", "cbIgnoreRoot", "clear"},
        FillCase{"IgnoreRootFalseClears", "Ignore Root=false\n", "cbIgnoreRoot", "clear"},
        FillCase{"CheckFilesExistFalseClears", "Check Files Exist=False\n", "cbCheckExist", "clear"},
        FillCase{"CheckFilesExistLowerTrueReadsAsFalse", "Check Files Exist=true\n", "cbCheckExist", "clear"},
        FillCase{"ShowHintsFalseClears", "Show Hints=False\n", "cbShowHints", "clear"},
        FillCase{"ShowHintsInCapitalsReadsAsFalse", "Show Hints=TRUE\n", "cbShowHints", "clear"},
        FillCase{"ShowHintsAbsentTicks", "Delay=3\n", "cbShowHints", "ticked"},
        FillCase{"NotifyInvalidTrueTicks", "Notify Invalid=True\n", "cbStopInvalid", "ticked"},
        FillCase{"NotifyInvalidLowerTrueReadsAsFalse", "Notify Invalid=true\n", "cbStopInvalid", "clear"},
        FillCase{"DelayDecimal", "Delay=12\n", "seDelay", "12"},
        FillCase{"DelayHexadecimalAfter0x", "Delay=0x1E\n", "seDelay", "30"},
        FillCase{"DelayHexadecimalAfterDollar", "Delay=$3C\n", "seDelay", "60"},
        FillCase{"DelayNotANumberIsNone", "Delay=ten\n", "seDelay", "0"},
        FillCase{"DelayAboveSixtyShowsSixty", "Delay=90\n", "seDelay", "60"},
        FillCase{"WaveFolder", "Default Wave Dir=/home/x/My Waves\n", "deDefWave", "/home/x/My Waves"},
        FillCase{"OutputFolder", "Default Output Dir=/home/x/Kept\n", "deDefOP", "/home/x/Kept"},
        FillCase{"MixerInUpperCase", "Mixer=/opt/Mix/bin/qasMixer\n", "lMixApp", "/OPT/MIX/BIN/QASMIXER"},
        FillCase{"AuditionColourDecimal", "alColour=16711680\n", "ListBox2", "#ff0000"},
        FillCase{"PassedColourHexadecimal", "plColour=$00FF00\n", "ListBox3", "#00ff00"},
        FillCase{"ColourNotANumberKeepsTheListsColour", "alColour=red\n", "ListBox2", "#ffffff"}),
    named_cases::CaseName{});

TEST_F(PrefsTest, FillingWithEqualStoredFoldersGivesNoWarning) {
    writeSettings("[General]\nDefault Wave Dir=/same\nDefault Output Dir=/same\n");
    openDialog();
    EXPECT_EQ(child<FolderEdit>("deDefWave").text(), "/same");
    EXPECT_EQ(child<FolderEdit>("deDefOP").text(), "/same");
    EXPECT_TRUE(messages_.asked.empty());
}

TEST_F(PrefsTest, OpeningWritesNothing) {
    // Both values differ from what the dialog shows for them: "true" leaves the hints box clear
    // and 70 is held to 60. A dialog that wrote its controls back on opening would therefore alter
    // the text.
    writeSettings("[General]\nShow Hints=true\nDelay=70\n");
    openDialog();
    EXPECT_EQ(settingsText(), "[General]\nShow Hints=true\nDelay=70\n");
}

} // namespace
} // namespace cantrevo::test
