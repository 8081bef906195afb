// OK writes the settings and applies them to the window in one fixed order; Cancel does neither.
#include "../named_cases.h"
#include "prefs_fixture.h"

#include <QDir>

namespace cantrevo::test {
namespace {

using named_cases::PrintTo;

TEST_F(PrefsTest, OkWithoutASettingsFileWritesEverySwitchInItsStoredForm) {
    openDialog();
    click("bbOK");
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(settingsText(), "[General]\n"
                              "Ignore Root=true\n"
                              "Delay=0\n"
                              "Check Files Exist=True\n"
                              "Notify Invalid=False\n"
                              "Show Hints=True\n");
}

TEST_F(PrefsTest, OkWritesAndAppliesInItsOrder) {
    writeSettings("[General]\nMixer=/usr/bin/mixer\n");
    window_.setListColorQuietly(WindowList::Audition, QColor(Qt::gray));
    window_.setListColorQuietly(WindowList::Passed, QColor(Qt::darkGreen));
    openDialog();
    chooseFolder("deDefWave", QStringLiteral("/music/in"));
    chooseFolder("deDefOP", QStringLiteral("/music/out"));
    showPage(QStringLiteral("Colours"));
    // The cell is olive, #808000, which the two meter bar calls below carry.
    rightClickCell(3);
    dragFromGrid(3, "pMeter1");
    Prefs::setFontChooser([](QWidget*, const QFont&) { return QFont(QStringLiteral("Monospace")); });
    // With no sample clicked, the font goes to the audition sample, so only that list gets a
    // setListFont call.
    click("bbPrefFont");
    window_.forgetCalls();

    click("bbOK");
    // The keys in brackets place each write before or after a call. At setTreeDirectory the file
    // has Default Output Dir but not yet Default Wave Dir, so the tree moves between the two
    // writes. Delay, Notify Invalid and Show Hints are each on disk before the window hears of
    // them, and the colours and fonts add no key. Moving a write past a call changes these lists.
    EXPECT_EQ(
        window_.callsWithKeys(),
        (QStringList{
            "setTreeDirectory /music/in [Mixer, Default Output Dir]",
            "setDelaySecs 0 [Mixer, Default Output Dir, Default Wave Dir, Ignore Root, Delay]",
            "setNotifyInvalid off [Mixer, Default Output Dir, Default Wave Dir, Ignore Root, Delay, "
            "Check Files Exist, Notify Invalid]",
            "setListColor audition #a0a0a4 [Mixer, Default Output Dir, Default Wave Dir, Ignore Root, "
            "Delay, Check Files Exist, Notify Invalid]",
            "setListColor passed #008000 [Mixer, Default Output Dir, Default Wave Dir, Ignore Root, "
            "Delay, Check Files Exist, Notify Invalid]",
            "setListFont audition Monospace [Mixer, Default Output Dir, Default Wave Dir, Ignore Root, "
            "Delay, Check Files Exist, Notify Invalid]",
            "setMeterBarColor left 1 #808000 [Mixer, Default Output Dir, Default Wave Dir, Ignore Root, "
            "Delay, Check Files Exist, Notify Invalid]",
            "setMeterBarColor right 1 #808000 [Mixer, Default Output Dir, Default Wave Dir, Ignore Root, "
            "Delay, Check Files Exist, Notify Invalid]",
            "showButtonHints [Mixer, Default Output Dir, Default Wave Dir, Ignore Root, Delay, "
            "Check Files Exist, Notify Invalid, Show Hints]",
        }));
    // Mixer stays first because it was there before; new keys are added behind it in the order OK
    // writes them, which is why the output folder precedes the wave folder.
    EXPECT_EQ(settingsText(), "[General]\n"
                              "Mixer=/usr/bin/mixer\n"
                              "Default Output Dir=/music/out\n"
                              "Default Wave Dir=/music/in\n"
                              "Ignore Root=true\n"
                              "Delay=0\n"
                              "Check Files Exist=True\n"
                              "Notify Invalid=False\n"
                              "Show Hints=True\n");
}

// One control changed by the user, and what OK then stores and tells the window.
struct ChoiceCase {
    const char* name;
    const char* page;
    const char* control;
    const char* typed; // keys typed into the control after selecting its text; nullptr: clicked
    const char* stored;
    const char* call; // the call that carries it to the window, or nullptr
};

class PrefsChoices : public PrefsTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(PrefsChoices, AreStoredInTheirExactFormOnOk) {
    const ChoiceCase& row = GetParam();
    openDialog();
    showPage(QString::fromLatin1(row.page));
    if (row.typed == nullptr) {
        click(row.control);
    } else {
        QWidget& control = child<QWidget>(row.control);
        control.setFocus();
        // Selecting everything first makes the typed digits replace the current value instead of
        // being added to it.
        QTest::keyClick(&control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&control, QString::fromLatin1(row.typed));
    }
    click("bbOK");
    // The five keys are the four switches and Delay. A sixth would mean that OK had stored an
    // empty folder or a mixer nobody chose.
    EXPECT_TRUE(keysIn(settingsPath()).size() == 5) << settingsText().toStdString();
    // The line end belongs to the comparison: without it, an expected "Delay=7" would also be
    // found in "Delay=75".
    EXPECT_TRUE(settingsText().contains(QByteArray(row.stored) + '\n')) << settingsText().toStdString();
    if (row.call != nullptr) {
        EXPECT_TRUE(window_.calls().contains(QString::fromLatin1(row.call)))
            << window_.calls().join(u'\n').toStdString();
    }
}

// The clicked controls start from the values used without a file, so one click clears the boxes
// that are on and ticks cbStopInvalid, which is off. Of the typed 75, the 7 is accepted and the 5
// is refused because 75 is over the limit, leaving 7; 45 is taken whole.
INSTANTIATE_TEST_SUITE_P(Controls, PrefsChoices,
                         ::testing::Values(ChoiceCase{"IgnoreRootClearedAsLowerFalse", "Directories",
                                                      "cbIgnoreRoot", nullptr, "Ignore Root=false", nullptr},
                                           ChoiceCase{"DelayTypedAsDecimal", "Directories", "seDelay", "45",
                                                      "Delay=45", "setDelaySecs 45"},
                                           ChoiceCase{"DelayTypedPastSixtyKeepsTheLastValidValue",
                                                      "Directories", "seDelay", "75", "Delay=7",
                                                      "setDelaySecs 7"},
                                           ChoiceCase{"CheckExistClearedAsFalse", "General", "cbCheckExist",
                                                      nullptr, "Check Files Exist=False", nullptr},
                                           ChoiceCase{"StopInvalidTickedAsTrue", "General", "cbStopInvalid",
                                                      nullptr, "Notify Invalid=True", "setNotifyInvalid on"},
                                           ChoiceCase{"ShowHintsClearedAsFalse", "General", "cbShowHints",
                                                      nullptr, "Show Hints=False", "hideButtonHints"}),
                         named_cases::CaseName{});

TEST_F(PrefsTest, OkReplacesStoredSwitchesOfAnyCaseWithTheirExactForms) {
    // Each stored value misses the one spelling its switch accepts: Ignore Root wants "true" and
    // gets "TRUE", the next two want "True" and get "true", and "yes" matches nothing. So all four
    // boxes open cleared, and OK writes them as off.
    writeSettings(
        "[General]\nIgnore Root=TRUE\nCheck Files Exist=true\nShow Hints=true\nNotify Invalid=yes\n");
    openDialog();
    click("bbOK");
    // Replaced keys keep their places in the file; Delay was not there and is added at the end.
    EXPECT_EQ(settingsText(), "[General]\n"
                              "Ignore Root=false\n"
                              "Check Files Exist=False\n"
                              "Show Hints=False\n"
                              "Notify Invalid=False\n"
                              "Delay=0\n");
    EXPECT_TRUE(window_.calls().contains("hideButtonHints"));
}

TEST_F(PrefsTest, OkWithEmptyFoldersLeavesTheStoredFoldersAndTheTreeAlone) {
    writeSettings("[General]\nDefault Wave Dir=\nDefault Output Dir=\n");
    openDialog();
    click("bbOK");
    // The two lines must survive as they were, with their empty values: an empty folder is neither
    // written nor removed.
    EXPECT_TRUE(settingsText().startsWith("[General]\nDefault Wave Dir=\nDefault Output Dir=\n"));
    for (const QString& call : window_.calls())
        EXPECT_FALSE(call.startsWith("setTreeDirectory")) << call.toStdString();
}

TEST_F(PrefsTest, OkMovesTheTreeToTheWaveFolderEveryTimeEvenUnchanged) {
    writeSettings("[General]\nDefault Wave Dir=/music/in\n");
    for (int opening = 0; opening < 2; ++opening) {
        openDialog();
        click("bbOK");
    }
    EXPECT_EQ(window_.calls().count("setTreeDirectory /music/in"), 2);
}

TEST_F(PrefsTest, CancelWritesNothingAndAppliesNothing) {
    writeSettings("[General]\nIgnore Root=true\nDelay=4\n");
    window_.setListColorQuietly(WindowList::Audition, QColor(Qt::gray));
    openDialog();
    chooseFolder("deDefWave", QStringLiteral("/music/in"));
    child<QCheckBox>("cbIgnoreRoot").setChecked(false);
    child<QSpinBox>("seDelay").setValue(9);
    showPage(QStringLiteral("Colours"));
    // One change of every kind is made before Cancel: folder, switch, number, sample colour, meter
    // colour and font. If any were applied before OK, the checks at the end would show it.
    rightClickCell(9);
    dragFromGrid(9, "ListBox2");
    dragFromGrid(9, "pmeter3");
    Prefs::setFontChooser([](QWidget*, const QFont&) { return QFont(QStringLiteral("Monospace")); });
    click("bbPrefFont");
    window_.forgetCalls();

    click("bbCancel");
    EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    EXPECT_EQ(settingsText(), "[General]\nIgnore Root=true\nDelay=4\n");
    EXPECT_TRUE(window_.calls().isEmpty()) << window_.calls().join(u'\n').toStdString();
    EXPECT_EQ(window_.listColor(WindowList::Audition), QColor(Qt::gray));
}

TEST_F(PrefsTest, EscapeAndClosingTheWindowCancelToo) {
    for (const bool escape : {true, false}) {
        openDialog();
        child<QCheckBox>("cbStopInvalid").setChecked(true);
        if (escape)
            QTest::keyClick(dialog_.get(), Qt::Key_Escape);
        else
            dialog_->close();
        EXPECT_EQ(dialog_->result(), QDialog::Rejected);
    }
    // The placeholder is what the fixture returns for a file that cannot be opened, so neither way
    // of closing even created one.
    EXPECT_EQ(settingsText(), "<no file>");
    EXPECT_TRUE(window_.calls().isEmpty());
}

TEST_F(PrefsTest, EnterConfirms) {
    openDialog();
    // The key is sent to the dialog itself, not to bbOK, so it must reach OK as the dialog's
    // default action.
    QTest::keyClick(dialog_.get(), Qt::Key_Return);
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_TRUE(settingsText().contains("Show Hints=True\n"));
}

TEST_F(PrefsTest, ASettingsFileThatCannotBeWrittenIsReportedOnceAndTheChoicesStillApply) {
    // A file where the settings folder should be: no write can succeed.
    QFile blocker(dir_.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    StandInWindow window(dir_.filePath(QStringLiteral("blocked/Cantrevo.INI")));
    // A window and dialog of its own are needed, as the fixture's window is bound to a writable
    // path. The dialog is declared after the window and is destroyed first; in the other order its
    // parent widget would try to delete an object on the stack.
    Prefs dialog(window, window.window());
    dialog.show();
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("bbOK"));
    QTest::mouseClick(ok, Qt::LeftButton);
    // OK attempts several writes and each one fails, yet the user must see a single message and
    // not one for every key.
    ASSERT_EQ(messages_.asked.size(), 1U);
    EXPECT_EQ(messages_.asked[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages_.asked[0].text.startsWith("Cannot write the settings file"))
        << messages_.asked[0].text.toStdString();
    // The failed write does not keep the dialog open: it still ends as accepted, and the window
    // gets the choices for the running session.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(window.calls().contains("showButtonHints"));
    EXPECT_TRUE(window.calls().contains("setDelaySecs 0"));
}

} // namespace
} // namespace cantrevo::test
