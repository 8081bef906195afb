// The Preferences command, the mixer program chosen on the Mixer page, the warning about equal
// default folders and the dialog's help.
#include "../named_cases.h"
#include "built_help.h"
#include "components/help_topics.h"
#include "components/help_window.h"
#include "prefs_fixture.h"

namespace cantrevo::test {
namespace {

using named_cases::PrintTo;

// Runs the Preferences command and single actions inside the dialog, with hooks answering for the
// modal loop, the program chooser, the folder dialog and message boxes, which would otherwise wait
// for a person. The command tests look at what surrounds the dialog: the refusal during playback,
// the getPrefs call after either button, and the dialog's release even when its run throws. The
// others open the dialog directly and check what one action does at once: a chosen mixer is
// stored, a chosen output folder may raise a warning, and help opens beside the dialog. The
// fixture's destructor clears the hooks, so each test installs its own.
TEST_F(PrefsTest, CommandWhilePlayingWarnsAndOpensNoDialog) {
    window_.setPlaying(true);
    bool opened = false;
    Prefs::setModalRunner([&opened](Prefs&) {
        opened = true;
        return int(QDialog::Rejected);
    });
    showPreferences(window_);
    EXPECT_FALSE(opened);
    ASSERT_EQ(messages_.asked.size(), 1U);
    EXPECT_EQ(messages_.asked[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages_.asked[0].text, "Please Stop Playback First!");
    EXPECT_EQ(messages_.asked[0].buttons, MessageButtons(MessageButton::OK));
    EXPECT_EQ(messages_.asked[0].helpContext, 309);
    EXPECT_TRUE(window_.calls().isEmpty());
}

// Works the modal dialog as a person does and closes it with the button named.
struct CloseCase {
    const char* name;
    const char* button;
    // The complete list, compared for equality, so an extra call fails too. getPrefs is last
    // because the command makes the window read its settings again after the dialog has closed.
    QStringList calls;
};

class PrefsCommand : public PrefsTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(PrefsCommand, ShowsTheDialogModallyAndReReadsTheSettingsHoweverItCloses) {
    const CloseCase& row = GetParam();
    QPointer<Prefs> shown;
    Prefs::setModalRunner([&](Prefs& dialog) {
        shown = &dialog;
        EXPECT_EQ(dialog.parentWidget(), window_.window());
        // open shows the dialog as modal but returns at once, unlike exec, so the steps below can
        // work it. The runner then returns the result, as exec would.
        dialog.open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_TRUE(dialog.isModal());
        auto* stopInvalid = dialog.findChild<QCheckBox*>(QStringLiteral("cbStopInvalid"));
        // Ticked for both buttons: OK must pass it on as "setNotifyInvalid on", while with Cancel
        // no trace of it may reach the window.
        stopInvalid->setChecked(true);
        auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(row.button));
        QTest::mouseClick(button, Qt::LeftButton);
        return dialog.result();
    });
    showPreferences(window_);
    // The QPointer turns null when its dialog is deleted, so it can be tested after the command
    // returns without touching freed memory.
    EXPECT_FALSE(shown) << "the dialog is freed by the command";
    EXPECT_EQ(window_.calls(), row.calls);
}

INSTANTIATE_TEST_SUITE_P(Buttons, PrefsCommand,
                         ::testing::Values(CloseCase{"Ok",
                                                     "bbOK",
                                                     {"setDelaySecs 0", "setNotifyInvalid on",
                                                      "showButtonHints", "getPrefs"}},
                                           CloseCase{"Cancel", "bbCancel", {"getPrefs"}}),
                         named_cases::CaseName{});

TEST_F(PrefsTest, CommandFreesTheDialogWhenItsRunFails) {
    QPointer<Prefs> shown;
    // The return type has to be written out: a body that only throws would be deduced as void and
    // would not fit a runner that gives back a result.
    Prefs::setModalRunner([&shown](Prefs& dialog) -> int {
        shown = &dialog;
        throw std::runtime_error("failed while shown");
    });
    EXPECT_THROW(showPreferences(window_), std::runtime_error);
    EXPECT_FALSE(shown);
}

class PrefsMixer : public PrefsTest {
protected:
    PrefsMixer() {
        // Each request is recorded, and answer_ is read when the chooser runs, so a test may set
        // it after construction. Left unset, it is a null string, which the dialog takes as a
        // cancelled choice.
        Prefs::setProgramChooser([this](QWidget* parent, const QString& title, const QString& start) {
            offered_.push_back({parent, title, start});
            return answer_;
        });
    }

    struct Offer {
        QWidget* parent;
        QString title;
        QString start;
    };
    std::vector<Offer> offered_;
    QString answer_;
};

TEST_F(PrefsMixer, SelectOffersTheStoredProgramUnderItsTitle) {
    writeSettings("[General]\nMixer=/opt/mix/Mixer\n");
    openDialog();
    showPage(QStringLiteral("Mixer"));
    click("bbMixSelect");
    ASSERT_EQ(offered_.size(), 1U);
    EXPECT_EQ(offered_[0].parent, dialog_.get());
    EXPECT_EQ(offered_[0].title, "Select Mixer Application");
    EXPECT_EQ(offered_[0].start, "/opt/mix/Mixer");
}

TEST_F(PrefsMixer, SelectOffersTheDesktopsVolumeControlWhenNoneIsStored) {
    openDialog();
    showPage(QStringLiteral("Mixer"));
    click("bbMixSelect");
    ASSERT_EQ(offered_.size(), 1U);
    EXPECT_EQ(offered_[0].start, "/usr/bin/pavucontrol");
}

TEST_F(PrefsMixer, AChosenProgramIsWrittenAtOnceAsChosenAndShownInUpperCase) {
    answer_ = QStringLiteral("/opt/Mix/qasMixer");
    openDialog();
    showPage(QStringLiteral("Mixer"));
    click("bbMixSelect");
    EXPECT_EQ(child<QLabel>("lMixApp").text(), "/OPT/MIX/QASMIXER");
    // Only the label is in upper case. The file keeps the spelling chosen, which matters for paths
    // on a case-sensitive system, and it holds a single key because OK has not been clicked.
    EXPECT_EQ(settingsText(), "[General]\nMixer=/opt/Mix/qasMixer\n");
}

TEST_F(PrefsMixer, AChosenProgramStaysAfterCancel) {
    answer_ = QStringLiteral("/opt/Mix/qasMixer");
    openDialog();
    showPage(QStringLiteral("Mixer"));
    click("bbMixSelect");
    click("bbCancel");
    EXPECT_EQ(settingsText(), "[General]\nMixer=/opt/Mix/qasMixer\n");
    openDialog();
    EXPECT_EQ(child<QLabel>("lMixApp").text(), "/OPT/MIX/QASMIXER");
}

TEST_F(PrefsMixer, ACancelledChoiceChangesNothing) {
    writeSettings("[General]\nMixer=/opt/mix/Mixer\n");
    openDialog();
    showPage(QStringLiteral("Mixer"));
    click("bbMixSelect");
    EXPECT_EQ(child<QLabel>("lMixApp").text(), "/OPT/MIX/MIXER");
    EXPECT_EQ(settingsText(), "[General]\nMixer=/opt/mix/Mixer\n");
}

// The warning about equal folders comes from changing the output folder only, and is all it does.
struct FolderCase {
    const char* name;
    const char* stored;
    const char* edit;
    const char* chosen;
    int warnings;
};

class PrefsFolders : public PrefsTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(PrefsFolders, WarnWhenTheOutputFolderBecomesTheWaveFolder) {
    const FolderCase& row = GetParam();
    writeSettings(row.stored);
    openDialog();
    chooseFolder(row.edit, QString::fromLatin1(row.chosen));
    // An assertion, since the loop below checks nothing when the list is empty; a missing warning
    // has to fail here.
    ASSERT_EQ(static_cast<int>(messages_.asked.size()), row.warnings);
    for (const MessageRequest& message : messages_.asked) {
        EXPECT_EQ(message.kind, MessageKind::Warning);
        EXPECT_EQ(message.text, "Default Wave and Default Output \nDirectories must be different !");
        EXPECT_EQ(message.buttons, MessageButtons(MessageButton::OK));
        EXPECT_EQ(message.helpContext, 319);
    }
    // The folder stays as chosen even after a warning: the message informs and does not take the
    // choice back.
    EXPECT_EQ(child<FolderEdit>(row.edit).text(), QString::fromLatin1(row.chosen));
}

// Choosing /w for output while the wave folder is /w warns once. Choosing /w again when it is
// already shown is no change and stays silent, and /W differs from /w because the comparison minds
// case.
INSTANTIATE_TEST_SUITE_P(
    Choices, PrefsFolders,
    ::testing::Values(
        FolderCase{"OutputChosenAsTheWaveFolder", "[General]\nDefault Wave Dir=/w\n", "deDefOP", "/w", 1},
        FolderCase{"OutputChosenElsewhere", "[General]\nDefault Wave Dir=/w\n", "deDefOP", "/o", 0},
        FolderCase{"WaveChosenAsTheOutputFolder", "[General]\nDefault Output Dir=/o\n", "deDefWave", "/o", 0},
        FolderCase{"OutputChosenAgainUnchanged", "[General]\nDefault Wave Dir=/w\nDefault Output Dir=/w\n",
                   "deDefOP", "/w", 0},
        FolderCase{"OutputDifferingOnlyInCase", "[General]\nDefault Wave Dir=/w\n", "deDefOP", "/W", 0}),
    named_cases::CaseName{});

TEST_F(PrefsTest, EqualFoldersAreKeptAndWrittenOnOk) {
    writeSettings("[General]\nDefault Wave Dir=/w\n");
    openDialog();
    chooseFolder("deDefOP", QStringLiteral("/w"));
    click("bbOK");
    EXPECT_TRUE(settingsText().startsWith("[General]\nDefault Wave Dir=/w\nDefault Output Dir=/w\n"))
        << settingsText().toStdString();
}

TEST_F(PrefsTest, AFolderDialogCancelledKeepsTheFolderShown) {
    writeSettings("[General]\nDefault Output Dir=/o\n");
    openDialog();
    // A null string is how the folder hook reports a cancelled dialog.
    chooseFolder("deDefOP", QString());
    EXPECT_EQ(child<FolderEdit>("deDefOP").text(), "/o");
}

class PrefsHelp : public PrefsTest {
protected:
    BuiltHelp help_;
};

TEST_F(PrefsHelp, HelpButtonAndF1OpenThePreferencesTopicAndLeaveTheDialogOpen) {
    openDialog();
    click("BitBtn2");
    HelpWindow& help = helpWindow();
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.currentPage(), HelpWindow::pageUrl(QStringLiteral("preferences.html")));
    EXPECT_TRUE(dialog_->isVisible());

    // The help window is moved on before F1 is tried, so the second check does not rest on the
    // page the button opened. The key goes to a check box, to show that F1 works while a control
    // inside the dialog has the focus.
    help.showContents();
    child<QCheckBox>("cbShowHints").setFocus();
    QTest::keyClick(&child<QCheckBox>("cbShowHints"), Qt::Key_F1);
    EXPECT_EQ(help.currentPage(), HelpWindow::pageUrl(QStringLiteral("preferences.html")));
    EXPECT_TRUE(dialog_->isVisible());
}

} // namespace
} // namespace cantrevo::test
