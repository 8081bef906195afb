/*
 * Drives the single-file and batch format dialogs as a user would, with clicks and key presses on
 * widgets found by object name, then reads the outcome from the dialog's result, its answers and
 * its format choice. The single-file tests write a small WAVE file and show the dialog for it; the
 * batch tests list paths whose files need not exist. Two parameterized suites run tables of source
 * formats and of typed prefixes through one test body each. Tests that press Start install a
 * message script first, so a message is answered and recorded instead of waiting for someone.
 */
#include "../named_cases.h"
#include "audio/wave.h"
#include "dialog_test_support.h"
#include "dialogs/batch_wave_format.h"
#include "dialogs/sel_wave_format.h"
#include "dialogs/wave_format_choice.h"
#include "widgets/folder_edit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace cantrevo {
namespace {

using named_cases::PrintTo;
using test::Asked;
using test::buttonCaptioned;
using test::clickIndicator;
using test::MessageScript;

// The caption of the selected button of a choice group; empty when none is selected.
QString selectedIn(const QDialog& dialog, const char* group) {
    // The group is looked up by object name and used unchecked, so it must name a group box that
    // the dialog has.
    const auto* box = dialog.findChild<QGroupBox*>(QString::fromLatin1(group));
    for (const QRadioButton* button : box->findChildren<QRadioButton*>())
        if (button->isChecked())
            return button->text();
    // A null QString compares equal to "", which is how a test expects that no button is selected.
    return {};
}

// A source and the choices its format preselects.
struct Preselection {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    const char* channelsShown;
    const char* bitsShown;
    const char* rateShown;
    // The target values are checked apart from the captions because the two can differ: a 4-bit
    // source selects no bits button yet has 4 as its target.
    int targetChannels;
    int targetBits;
    int targetRate;
};

// The single-file dialog shown for a source file.
class SingleFormatDialog : public ::testing::Test {
protected:
    // The source gets its file name before the dialog receives it, and the dialog is shown last,
    // with its choices already made.
    void showFor(const QString& path) {
        source.setFileName(path.toStdString());
        dialog.setSourceWave(&source);
        dialog.show();
    }

    QTemporaryDir dir;
    // The dialog is given a pointer to this, so it stands before the dialog: members are destroyed
    // in reverse order, and the source outlives its user.
    MMWave source;
    SelWaveFormat dialog;
};

class SingleFormatDialogPreselects : public SingleFormatDialog,
                                     public ::testing::WithParamInterface<Preselection> {};

// Compares both what the user sees and what the choice reports. At 0.01 seconds the files stay
// tiny: 44100 Hz stereo with 16 bits gives 441 frames, or 1764 bytes of samples.
TEST_P(SingleFormatDialogPreselects, FromTheSourceAndNamesIt) {
    const Preselection& row = GetParam();
    const QString path = dir.filePath("source.wav");
    test::writeWave(path, row.channels, row.rate, row.bits, 0.01);
    showFor(path);
    EXPECT_EQ(dialog.findChild<QLabel*>("lFilename")->toolTip(), path);
    EXPECT_EQ(selectedIn(dialog, "rgChannels"), row.channelsShown);
    EXPECT_EQ(selectedIn(dialog, "rgBits"), row.bitsShown);
    EXPECT_EQ(selectedIn(dialog, "rgSampleRate"), row.rateShown);
    EXPECT_EQ(dialog.formatChoice().targetChannels(), row.targetChannels);
    EXPECT_EQ(dialog.formatChoice().targetBits(), row.targetBits);
    EXPECT_EQ(dialog.formatChoice().targetRate(), row.targetRate);
}

// The rate rows pin the edges of bands rather than the nearest choice: 44150 still goes to 44100
// but 44151 to 48000, and 31999 goes to 22050 although 32000 is 1 Hz away. Rates such as 6000,
// 10100 and 96000 end at 48000. A 24-bit source is shown, and targeted, as 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Sources, SingleFormatDialogPreselects,
    ::testing::Values(
        Preselection{"Stereo16Bits44100", 2, 44100, 16, "Stereo", "16 Bits", "44100 Hz", 2, 16, 44100},
        Preselection{"Mono8Bits8012", 1, 8012, 8, "Mono", "8 Bits", "8000 Hz", 1, 8, 8000},
        Preselection{"Rate10099To8000", 1, 10099, 8, "Mono", "8 Bits", "8000 Hz", 1, 8, 8000},
        Preselection{"Rate10000To8000", 1, 10000, 16, "Mono", "16 Bits", "8000 Hz", 1, 16, 8000},
        Preselection{"Rate10100To48000", 1, 10100, 16, "Mono", "16 Bits", "48000 Hz", 1, 16, 48000},
        Preselection{"Rate11000To11025", 1, 11000, 16, "Mono", "16 Bits", "11025 Hz", 1, 16, 11025},
        Preselection{"Rate22254To22050", 2, 22254, 16, "Stereo", "16 Bits", "22050 Hz", 2, 16, 22050},
        Preselection{"Rate31999To22050", 2, 31999, 16, "Stereo", "16 Bits", "22050 Hz", 2, 16, 22050},
        Preselection{"Rate39999To32000", 2, 39999, 16, "Stereo", "16 Bits", "32000 Hz", 2, 16, 32000},
        Preselection{"Rate40000To44100", 2, 40000, 16, "Stereo", "16 Bits", "44100 Hz", 2, 16, 44100},
        Preselection{"Rate44150To44100", 2, 44150, 16, "Stereo", "16 Bits", "44100 Hz", 2, 16, 44100},
        Preselection{"Rate44151To48000", 2, 44151, 16, "Stereo", "16 Bits", "48000 Hz", 2, 16, 48000},
        Preselection{"Rate6000To48000", 1, 6000, 8, "Mono", "8 Bits", "48000 Hz", 1, 8, 48000},
        Preselection{"Rate96000To48000", 2, 96000, 16, "Stereo", "16 Bits", "48000 Hz", 2, 16, 48000},
        Preselection{"Bits24ShowSixteen", 2, 44100, 24, "Stereo", "16 Bits", "44100 Hz", 2, 16, 44100}),
    named_cases::CaseName());

TEST_F(SingleFormatDialog, SourceOfFewerThanEightBitsSelectsNoBitsAndKeepsItsOwn) {
    // IMA ADPCM: 4 bits a sample, 505 samples in each block of 256 bytes.
    using namespace fixtures;
    const QString path = dir.filePath("adpcm.wav");
    // The numbers must agree with each other. A mono block has a 4-byte header holding one sample,
    // and the other 252 bytes hold two samples each: 1 + 504 = 505. The byte rate is 8000 * 256 /
    // 505, cut to 4055. The two 16-bit values after the format are the size of the extra data, 2
    // bytes, and the samples per block.
    const Bytes format = cat({format16(0x11, 1, 8000, 4055, 256, 4), le16(2), le16(505)});
    writeFile(path.toStdString(),
              riff(cat({chunk("fmt ", format), chunk("fact", le32(505)), chunk("data", repeat(0, 256))})));
    showFor(path);
    EXPECT_EQ(selectedIn(dialog, "rgChannels"), "Mono");
    EXPECT_EQ(selectedIn(dialog, "rgBits"), "");
    EXPECT_EQ(selectedIn(dialog, "rgSampleRate"), "8000 Hz");
    // The source's own 4 stays the target, though no button stands for it.
    EXPECT_EQ(dialog.formatChoice().targetBits(), 4);
}

// The text that fits depends on the font and on the temporary folder's path, so the test checks
// both ends and the ellipsis (U+2026) instead of the whole text. The tooltip must hold the full
// path.
TEST_F(SingleFormatDialog, ALongFileNameLosesItsMiddleAndShowsWholeInItsTooltip) {
    const QString folder =
        dir.filePath("a folder of drum loops recorded in the big studio/and sorted by tempo");
    QDir().mkpath(folder);
    const QString path = folder + "/funky break.wav";
    test::writeWave(path, 2, 44100, 16, 0.01);
    showFor(path);
    const auto* name = dialog.findChild<QLabel*>("lFilename");
    // The label keeps its width however long the path is, so the text has to give way.
    EXPECT_EQ(name->width(), 217);
    EXPECT_TRUE(name->text().startsWith(dir.path().left(4))) << name->text().toStdString();
    EXPECT_TRUE(name->text().endsWith("break.wav")) << name->text().toStdString();
    EXPECT_TRUE(name->text().contains(QChar(0x2026)));
    EXPECT_EQ(name->toolTip(), path);
}

TEST_F(SingleFormatDialog, BuildsTheChosenFormatWhenItCloses) {
    const QString path = dir.filePath("source.wav");
    test::writeWave(path, 2, 44100, 16, 0.01);
    showFor(path);
    EXPECT_EQ(dialog.windowTitle(), "Select Format for Converted File");
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    clickIndicator(buttonCaptioned(dialog, "Mono"));
    clickIndicator(buttonCaptioned(dialog, "8 Bits"));
    clickIndicator(buttonCaptioned(dialog, "22050 Hz"));
    // The clicks alone build nothing: the format is still zero here and is filled when the dialog
    // closes.
    EXPECT_EQ(dialog.formatChoice().targetFormat().nSamplesPerSec, 0u);
    auto* convert = dialog.findChild<QPushButton*>("BitBtn1");
    EXPECT_EQ(convert->text(), "Convert");
    QTest::mouseClick(convert, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const WaveFormatEx& format = dialog.formatChoice().targetFormat();
    EXPECT_EQ(format.wFormatTag, 1);
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.wBitsPerSample, 8);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    // The derived fields follow from the choice: 1 channel * 8 bits / 8 = 1 byte a block, and
    // 22050 blocks a second make 22050 bytes.
    EXPECT_EQ(format.nBlockAlign, 1);
    EXPECT_EQ(format.nAvgBytesPerSec, 22050u);
}

// No source is set here, so the format comes from the dialog's initial choices, 44100 Hz stereo.
// Since a cancelled dialog builds a format too, a filled format does not mean that the user
// agreed; the result tells that.
TEST_F(SingleFormatDialog, CancelRejectsAndStillBuildsTheFormat) {
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.formatChoice().targetFormat().nSamplesPerSec, 44100u);
    EXPECT_EQ(dialog.formatChoice().targetFormat().nChannels, 2);
}

// Shows the batch dialog with two listed files and counts its beeps. The beeper is shared by the
// whole class of dialogs, so each test puts its own in and hands the previous one back.
class BatchFormatDialog : public ::testing::Test {
protected:
    void SetUp() override {
        previousBeeper = BatchWaveFormat::setBeeper([this] { ++beeps; });
        dialog.listFiles({dir.filePath("in/drum.wav"), dir.filePath("in/bass.wav")});
        dialog.show();
        // A failure here skips the test body, but TearDown still runs and restores the beeper.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // The installed beeper captures this fixture, so it must be replaced before the fixture goes.
    void TearDown() override { BatchWaveFormat::setBeeper(std::move(previousBeeper)); }

    // Gives nullptr when the dialog has no widget of that type and name.
    template <class Widget>
    Widget* child(const char* name) const {
        return dialog.findChild<Widget*>(QString::fromLatin1(name));
    }
    QLineEdit* prefix() const { return child<QLineEdit>("ePrefix"); }
    QLineEdit* folder() const { return child<QLineEdit>("deBatConvDir"); }
    QPushButton* start() const { return child<QPushButton>("bbOK"); }

    QTemporaryDir dir;
    BatchWaveFormat dialog;
    int beeps = 0;
    BatchWaveFormat::Beeper previousBeeper;
};

// The list shows bare file names, while the folder field takes the folder they share. The prefix
// already holds its text although it is hidden, and Start is enabled because the folder is filled
// in.
TEST_F(BatchFormatDialog, OpensWithItsStoredSettingsTheFilesAndTheirFolder) {
    EXPECT_EQ(dialog.windowTitle(), "Select Format for Converted File");
    EXPECT_EQ(dialog.size(), QSize(520, 416));
    auto* files = child<QListWidget>("llbConv");
    ASSERT_EQ(files->count(), 2);
    EXPECT_EQ(files->item(0)->text(), "drum.wav");
    EXPECT_EQ(files->item(1)->text(), "bass.wav");
    EXPECT_EQ(folder()->text(), dir.filePath("in"));
    EXPECT_EQ(child<FolderEdit>("deBatConvDir")->dialogTitle(),
              "Seelect Destination Folder for Converted Files");
    EXPECT_FALSE(child<QCheckBox>("cbBatchOverwrite")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("cbUsePrefix")->isChecked());
    EXPECT_FALSE(prefix()->isVisible());
    EXPECT_FALSE(child<QLabel>("StaticText4")->isVisible());
    EXPECT_EQ(prefix()->text(), "CVT_");
    EXPECT_EQ(start()->text(), "Start Conversion");
    EXPECT_TRUE(start()->isEnabled());
    EXPECT_EQ(selectedIn(dialog, "rgChannels"), "Stereo");
    EXPECT_EQ(selectedIn(dialog, "rgBits"), "16 Bits");
    EXPECT_EQ(selectedIn(dialog, "rgSampleRate"), "44100 Hz");
}

// The folder must come out as "/" and not as an empty text, which would leave Start disabled. The
// dialog is never shown, so listing the files is enough to fill the field.
TEST(BatchFormatDialogFolder, OfAFileInTheRootIsTheRootItself) {
    BatchWaveFormat dialog;
    dialog.listFiles({QStringLiteral("/drum.wav")});
    EXPECT_EQ(dialog.findChild<QLineEdit*>("deBatConvDir")->text(), "/");
}

// A widget counts as visible only while its window is shown, so this relies on the fixture having
// shown the dialog.
TEST_F(BatchFormatDialog, ShowsThePrefixExactlyWhileItsBoxIsTicked) {
    clickIndicator(child<QCheckBox>("cbUsePrefix"));
    EXPECT_TRUE(prefix()->isVisible());
    EXPECT_TRUE(child<QLabel>("StaticText4")->isVisible());
    clickIndicator(child<QCheckBox>("cbUsePrefix"));
    EXPECT_FALSE(prefix()->isVisible());
    EXPECT_FALSE(child<QLabel>("StaticText4")->isVisible());
}

// Start follows the text of the field; whether the folder exists is dealt with when Start is
// pressed.
TEST_F(BatchFormatDialog, StartsOnlyWithAFolder) {
    folder()->clear();
    EXPECT_FALSE(start()->isEnabled());
    QTest::keyClicks(folder(), "/x");
    EXPECT_TRUE(start()->isEnabled());
}

// Text typed into the prefix after clearing it, what it then holds and how often it beeped.
struct PrefixTyping {
    const char* name;
    QString typed;
    QString kept;
    int beeps;
};

class BatchPrefixTyping : public BatchFormatDialog, public ::testing::WithParamInterface<PrefixTyping> {};

TEST_P(BatchPrefixTyping, KeepsTheAllowedCharactersAndBeepsForEachOther) {
    clickIndicator(child<QCheckBox>("cbUsePrefix"));
    prefix()->clear();
    prefix()->setFocus();
    // Each event carries key code 0 and just its text, so the character itself decides. Events are
    // delivered at once, one for each QChar: the accented row keeps "caf" and beeps twice.
    for (const QChar c : GetParam().typed) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(prefix(), &press);
    }
    EXPECT_EQ(prefix()->text(), GetParam().kept);
    EXPECT_EQ(beeps, GetParam().beeps);
}

// Letters, digits, space, #, $ and _ pass. In "../x" two dots and a slash are dropped, giving
// three beeps and "x".
INSTANTIATE_TEST_SUITE_P(Characters, BatchPrefixTyping,
                         ::testing::Values(PrefixTyping{"MinusBetweenLetters", "a-b", "ab", 1},
                                           PrefixTyping{"EverythingAllowed", "Az09 #$_", "Az09 #$_", 0},
                                           PrefixTyping{"AccentedLetters", QStringLiteral("caf\u00e9\u00c4"),
                                                        "caf", 2},
                                           PrefixTyping{"PathCharacters", "../x", "x", 3},
                                           PrefixTyping{"Punctuation", "a.b,c:d*e?f", "abcdef", 5}),
                         named_cases::CaseName());

TEST_F(BatchFormatDialog, BackspaceStillDeletes) {
    clickIndicator(child<QCheckBox>("cbUsePrefix"));
    prefix()->setFocus();
    // Moves the cursor behind the text with nothing selected, so Backspace takes one character:
    // "CVT_" becomes "CVT".
    prefix()->end(false);
    QTest::keyClick(prefix(), Qt::Key_Backspace);
    EXPECT_EQ(prefix()->text(), "CVT");
    EXPECT_EQ(beeps, 0);
}

// Inserted text does not arrive as key presses, so the key filter never sees it. It is refused as
// a whole: even the letters of "evil" are not kept.
TEST_F(BatchFormatDialog, PastedTextOutsideThePrefixCharactersIsRefused) {
    prefix()->clear();
    prefix()->insert(QStringLiteral("../evil/"));
    EXPECT_EQ(prefix()->text(), "");
}

TEST_F(BatchFormatDialog, StartWithAnExistingFolderKeepsTheAnswers) {
    // With no answers scripted, this is here to show that an existing folder raises no message.
    MessageScript messages;
    QDir().mkpath(dir.filePath("out"));
    folder()->setText(dir.filePath("out"));
    clickIndicator(child<QCheckBox>("cbBatchOverwrite"));
    clickIndicator(child<QCheckBox>("cbUsePrefix"));
    clickIndicator(buttonCaptioned(dialog, "Mono"));
    clickIndicator(buttonCaptioned(dialog, "8000 Hz"));
    QTest::mouseClick(start(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.questions().empty());
    EXPECT_EQ(dialog.batchDestDir(), dir.filePath("out"));
    EXPECT_TRUE(dialog.batchOverwrite());
    EXPECT_TRUE(dialog.batchUsePrefix());
    EXPECT_EQ(dialog.batchPrefix(), "CVT_");
    EXPECT_EQ(dialog.formatChoice().targetFormat().nChannels, 1);
    // The bits were not touched, so they keep the initial 16.
    EXPECT_EQ(dialog.formatChoice().targetFormat().wBitsPerSample, 16);
    EXPECT_EQ(dialog.formatChoice().targetFormat().nSamplesPerSec, 8000u);
}

// Questions are compared whole, so a change to the text, the buttons or the help context fails the
// tests that expect this one.
const Asked createFolderQuestion{MessageKind::Confirmation, "Directory does not exist - Create It ?",
                                 MessageButton::Yes | MessageButton::No, 304};

TEST_F(BatchFormatDialog, MissingFolderAnsweredYesIsMadeWithItsParents) {
    MessageScript messages({MessageButton::Yes});
    folder()->setText(dir.filePath("a/b/c"));
    QTest::mouseClick(start(), Qt::LeftButton);
    EXPECT_EQ(messages.questions(), std::vector<Asked>{createFolderQuestion});
    EXPECT_TRUE(QFileInfo(dir.filePath("a/b/c")).isDir());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.batchDestDir(), dir.filePath("a/b/c"));
}

// Declining closes the dialog as rejected instead of returning to it for another folder, and not
// even the first parent is created.
TEST_F(BatchFormatDialog, MissingFolderAnsweredNoEndsTheBatch) {
    MessageScript messages({MessageButton::No});
    folder()->setText(dir.filePath("a/b"));
    QTest::mouseClick(start(), Qt::LeftButton);
    EXPECT_EQ(messages.questions(), std::vector<Asked>{createFolderQuestion});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("a")));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(BatchFormatDialog, FolderThatCannotBeMadeIsSaidOnceAndEndsTheBatch) {
    MessageScript messages({MessageButton::Yes});
    // A plain file stands where a parent folder is needed, so creation fails for every user, root
    // included.
    test::writeWave(dir.filePath("file.wav"), 1, 8000, 8, 0.01);
    folder()->setText(dir.filePath("file.wav/sub"));
    QTest::mouseClick(start(), Qt::LeftButton);
    // The script's single Yes goes to the question; the error after it gets the default OK. The
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(
        messages.questions(),
        (std::vector<Asked>{createFolderQuestion,
                            Asked{MessageKind::Error, "Error Creating Directory !", MessageButton::OK, 0}}));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(BatchFormatDialog, FolderThatCannotBeWrittenIsSaidOnceAndEndsTheBatch) {
    // Being local, this is undone before the fixture removes the temporary folder, which could not
    // be cleared otherwise.
    const test::UnwritableFolder locked(dir.filePath("locked"));
    // Setting the immutable flag can fail even for root, for instance on a file system without it;
    // the test is then skipped.
    if (!locked.made())
        GTEST_SKIP() << "no way to make a folder that cannot be written here";
    MessageScript messages;
    folder()->setText(dir.filePath("locked"));
    QTest::mouseClick(start(), Qt::LeftButton);
    EXPECT_EQ(messages.questions(),
              (std::vector<Asked>{{MessageKind::Error,
                                   "Cannot Write to Directory !\n(" + dir.filePath("locked") + ")",
                                   MessageButton::OK, 300}}));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The folder field was filled when the dialog opened, yet the answer stays empty: a cancel does
// not copy the fields.
TEST_F(BatchFormatDialog, CancelKeepsNoAnswers) {
    QTest::mouseClick(child<QPushButton>("bbCancel"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.batchDestDir(), "");
}

} // namespace
} // namespace cantrevo
