/*
 * Drives a shown main window with mouse and keys and checks the effect on the engine, the wave
 * output, the header colours, the commands and the detail panels. A test usually fills a list with
 * wave files and calls play(), where the left button stands for the audition list and the right
 * one for the passed list. Playback moves on while events are processed, so later states are
 * awaited with qWaitFor(). WindowLengths and WindowAuditionNoFile repeat one click on an entry
 * over a table of files. The helpers read the fixture's window_, so showWindow() has to come
 * before them.
 */
#include "../audio/wave_fixtures.h"
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "components/shell_tree.h"
#include "playback/wave_file.h"
#include "widgets/info_panel.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

// The background of the active list's header. It is the dark green 0, 128, 0 and not Qt::green,
// which is 0, 255, 0.
const QColor green(0, 128, 0);

class WindowAudition : public test::WindowTest {
protected:
    // Reads the palette's Window role, the label's background; this is where a header shows that
    // its list is the one playing.
    QColor headerColour(const char* name) {
        return window_->findChild<QLabel*>(QLatin1String(name))->palette().color(QPalette::Window);
    }
    QString panel(const char* name) { return window_->findChild<MMPanel*>(QLatin1String(name))->text(); }
    // Asks the action and not the button, so the answer holds for every menu item or button that
    // shares the command.
    bool enabled(const char* control) { return window_->commandAction(QLatin1String(control))->isEnabled(); }
    // Sends real press and release events to the button, which a disabled button ignores.
    void click(const char* button) {
        QTest::mouseClick(window_->toolbarButton(QLatin1String(button)), Qt::LeftButton);
    }
};

TEST_F(WindowAudition, LeftPressOnPlayPlaysTheAuditionListFromItsSelectedEntry) {
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), 3);
    window.audList().setCurrentRow(1);
    play(Qt::LeftButton);
    EXPECT_TRUE(window.playing());
    EXPECT_EQ(window.engine().ActiveList(), WindowList::Audition);
    // The run starts at the selected row 1 and not at the top, and the panel names the file with
    // the same index, Audlist-1.wav.
    EXPECT_EQ(window.audList().currentRow(), 1);
    EXPECT_EQ(headerColour("Panel5"), green);
    EXPECT_NE(headerColour("Panel6"), green);
    EXPECT_EQ(QApplication::focusWidget(), &window.audList());
    EXPECT_EQ(panel("mmpFilename"), QStringLiteral("Audlist-1.wav"));
    EXPECT_EQ(panel("mmpSampleRate"), QStringLiteral("8000 Khz"));
    EXPECT_TRUE(enabled("tbStop"));
    EXPECT_FALSE(enabled("tbPlay"));
    // Skip is offered because row 2 still follows. With a single entry it is not, which the F4
    // test below relies on.
    EXPECT_TRUE(enabled("tbSkip"));
}

TEST_F(WindowAudition, RightPressOnPlayStartsThePassedListAtItsFirstEntryWhenNoneIsSelected) {
    MainWindow& window = showWindow();
    fillWithWaves(window.passedList(), 2);
    play(Qt::RightButton);
    EXPECT_EQ(window.engine().ActiveList(), WindowList::Passed);
    EXPECT_EQ(window.passedList().currentRow(), 0);
    EXPECT_EQ(headerColour("Panel6"), green);
    EXPECT_NE(headerColour("Panel5"), green);
}

TEST_F(WindowAudition, PlayOnAnEmptyListStartsNothing) {
    MainWindow& window = showWindow();
    // The filled list is the audition list, while the right click asks for the empty passed list.
    // This shows that the other list does not step in for an empty one.
    fillWithWaves(window.audList(), 1);
    QTest::mouseClick(window.toolbarButton(QStringLiteral("tbPlay")), Qt::RightButton);
    EXPECT_FALSE(window.playing());
    EXPECT_TRUE(enabled("tbPlay"));
}

TEST_F(WindowAudition, StopEndsTheRunAndGivesBothHeadersTheirPlainColour) {
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), 2);
    play(Qt::LeftButton);
    click("tbStop");
    EXPECT_FALSE(window.playing());
    // Checked straight after the click without waiting, so Stop has to close the output before the
    // click returns.
    EXPECT_FALSE(window.waveOut().IsOpen());
    EXPECT_NE(headerColour("Panel5"), green);
    EXPECT_TRUE(enabled("tbPlay"));
    EXPECT_FALSE(enabled("tbStop"));
}

TEST_F(WindowAudition, PauseSaysSoAndHoldsPlaySkipAndStopUntilReleased) {
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), 2);
    play(Qt::LeftButton);
    click("tbPause");
    EXPECT_EQ(window.statusText(0), QStringLiteral("Paused"));
    EXPECT_FALSE(enabled("tbPlay"));
    EXPECT_FALSE(enabled("tbSkip"));
    EXPECT_FALSE(enabled("tbStop"));
    click("tbPause");
    EXPECT_EQ(window.statusText(0), QString());
    EXPECT_TRUE(enabled("tbStop"));
    // Two entries are needed here: with one, Skip would stay disabled after the release as well.
    EXPECT_TRUE(enabled("tbSkip"));
}

TEST_F(WindowAudition, TheSKeySkipsToTheNextEntryAndNeverReachesTheTree) {
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), 2);
    play(Qt::LeftButton);
    focus(&window.folderTree());
    // A tree view takes typed letters as a search and would move its current item to a match. The
    // index is remembered so that the end of the test can tell whether the key got through.
    const QModelIndex treeSelection = window.folderTree().currentIndex();
    QTest::keyClick(&window.folderTree(), Qt::Key_S);
    // Waits for both conditions, since the new row alone does not show that the second file has
    // started to sound.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.audList().currentRow() == 1 && window.waveOut().IsStarted(); }, 5000));
    EXPECT_EQ(window.folderTree().currentIndex(), treeSelection);
}

TEST_F(WindowAudition, F4SkipsOnlyWhileSkipIsOffered) {
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), 1);
    play(Qt::LeftButton);
    // The premise of the test: with one entry there is nothing to skip to, so the command is off
    // when the key arrives.
    ASSERT_FALSE(enabled("tbSkip"));
    focus(&window.audList());
    QTest::keyClick(&window.audList(), Qt::Key_F4);
    // Lets queued events run first, so a skip that was merely posted would have taken effect
    // before the check.
    QApplication::processEvents();
    EXPECT_TRUE(window.waveOut().IsStarted());
}

TEST_F(WindowAudition, ChoosingAnEntryShowsItsDetails) {
    MainWindow& window = showWindow();
    fillWithWaves(window.passedList(), 2, 500);
    focus(&window.passedList());
    QListWidget& list = window.passedList();
    // The rectangle is not valid until the view has laid the item out. It is in viewport
    // coordinates, which is why the click goes to the viewport and not to the list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.visualItemRect(list.item(1)).isValid(); }, 2000));
    const QRect second = list.visualItemRect(list.item(1));
    QTest::mouseClick(window.passedList().viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(panel("mmpFilename"), QStringLiteral("PassedList-1.wav"));
    EXPECT_EQ(panel("mmpLenTime"), QStringLiteral("0.5 Seconds"));
    EXPECT_FALSE(window.playing());
}

struct LengthCase {
    const char* name;
    fixtures::Bytes file;
    const char* samples;
    const char* time;
};

// Files whose length a writer's field would mislead.
std::vector<LengthCase> lengthCases() {
    using namespace fixtures;
    // Eleven blocks of 2041 stereo frames behind a 'fact' that counts one channel's samples.
    const Bytes imaStereo = cat({format16(0x11, 2, 44'100, 44'251, 2048, 4), le16(2), le16(2041)});
    // In stereo IMA ADPCM a 2048-byte block has an 8-byte header that holds one frame, and 2040
    // bytes with one frame each, so 2041 frames. Eleven blocks give 22451 frames, and 22451 /
    // 44100 is 0.509 seconds. The 'fact' value 11225 is half of that, rounded down, and would show
    // about half the time.
    return {
        {"AnOddEightBitDataChunkWithoutItsPadByte", oddSecondBeforeAList(), "11025 Samples", "1 Seconds"},
        {"AStereoImaAdpcmFileWithAFactOfHalfItsFrames",
         riff(cat({chunk("fmt ", imaStereo), chunk("fact", le32(11'225)), chunk("data", ramp(11 * 2048))})),
         "22451 Samples", "0.509 Seconds"},
    };
}

class WindowLengths : public WindowAudition, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(WindowLengths, ChoosingTheEntryShowsTheFramesItsDataHolds) {
    const LengthCase& row = GetParam();
    MainWindow& window = showWindow();
    const QString file = homePath() + QStringLiteral("/take.wav");
    fixtures::writeFile(file.toStdString(), row.file);
    QListWidget& list = window.passedList();
    list.addItem(file);
    focus(&list);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.visualItemRect(list.item(0)).isValid(); }, 2000));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0)).center());
    EXPECT_EQ(panel("mmpFilename"), QStringLiteral("take.wav"));
    EXPECT_EQ(panel("mmpLenSamples"), QString::fromLatin1(row.samples));
    EXPECT_EQ(panel("mmpLenTime"), QString::fromLatin1(row.time));
    // A file with a misleading field is still a valid entry, so no message may appear.
    EXPECT_TRUE(messages_.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, WindowLengths, ::testing::ValuesIn(lengthCases()), named_cases::CaseName());

TEST_F(WindowAudition, ChoosingAnEntryWhileAFilePlaysShowsItsDetailsAndTheFileGoesOnPlaying) {
    const QString heard = homePath() + QStringLiteral("/heard.wav");
    // The device is chosen before the window is made. It sends the sound to a file, whose size
    // later tells how much was played.
    chooseSoundDevice("file:" + heard.toStdString());
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), 1, 600);
    const QString clicked = homePath() + QStringLiteral("/clicked.wav");
    // 22050 frames of 2 channels and 2 bytes make 88200 bytes a second, so 17640 bytes last 0.2
    // seconds. Rate and channels differ from the playing file's, so the panels cannot pass by
    // still showing that one.
    ASSERT_TRUE(
        test::writeWaveFile(clicked, test::pcmFormat(22'050, 2, 16), std::vector<uint8_t>(17'640, 0)));
    window.passedList().addItem(clicked);
    play(Qt::LeftButton);
    QListWidget& list = window.passedList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.visualItemRect(list.item(0)).isValid(); }, 2000));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0)).center());
    EXPECT_EQ(panel("mmpFilename"), QStringLiteral("clicked.wav"));
    EXPECT_EQ(panel("mmpSampleRate"), QStringLiteral("22050 Khz"));
    EXPECT_EQ(panel("mmpMode"), QStringLiteral("Stereo"));
    EXPECT_EQ(panel("mmpLenTime"), QStringLiteral("0.2 Seconds"));
    EXPECT_TRUE(messages_.empty());
    // The player keeps its file, which plays to its end and is heard whole.
    EXPECT_EQ(QFileInfo(QString::fromStdString(window.player().Wave().FileName())).fileName(),
              QStringLiteral("Audlist-0.wav"));
    EXPECT_TRUE(window.waveOut().IsStarted());
    // The output has to be closed before the size is read, as the file is complete only then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.waveOut().IsOpen(); }, 5000));
    // A 44-byte header and 600 ms at 8000 bytes a second.
    EXPECT_EQ(QFileInfo(heard).size(), 44 + 600 * 8);
}

TEST_F(WindowAudition, TheLoopButtonSetsTheLoopModeForTheNextFile) {
    MainWindow& window = showWindow();
    click("tbLoop");
    EXPECT_TRUE(window.engine().LoopMode());
    click("tbLoop");
    EXPECT_FALSE(window.engine().LoopMode());
}

TEST_F(WindowAudition, ClosingTheWindowWhilePlayingCutsTheFileOff) {
    const QString heard = homePath() + QStringLiteral("/heard.wav");
    chooseSoundDevice("file:" + heard.toStdString());
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), 1, 60000);
    play(Qt::LeftButton);
    window.close();
    // Destroys the window, after which the reference above must not be used; only the path of the
    // recording is needed from here on.
    window_.reset();
    // What was heard ends where the window went: far short of the minute the file lasts.
    const qint64 heardBytes = QFileInfo(heard).size();
    EXPECT_GT(heardBytes, 44);
    // The whole minute would be 480000 bytes at 8000 a second. The bound of 240000 is half of it,
    // which leaves a slow machine ample room.
    EXPECT_LT(heardBytes, 8000 * 30);
}

// An entry that names no file, or a folder, is no file to show.
struct NoFileCase {
    const char* name;
    bool folder;
};

class WindowAuditionNoFile : public WindowAudition, public ::testing::WithParamInterface<NoFileCase> {};

TEST_P(WindowAuditionNoFile, ChoosingTheEntrySaysFileNotFound) {
    MainWindow& window = showWindow();
    const QString path = homePath() + QStringLiteral("/take.wav");
    // With folder set, a directory takes the name take.wav; otherwise nothing exists at that path.
    if (GetParam().folder) {
        ASSERT_TRUE(QDir().mkpath(path));
    }
    QListWidget& list = window.passedList();
    list.addItem(path);
    focus(&list);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.visualItemRect(list.item(0)).isValid(); }, 2000));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0)).center());
    // Compares the whole list of messages, so a second message for the same click would fail too.
    EXPECT_EQ(messages_, std::vector<QString>{QStringLiteral("File Not Found")});
    EXPECT_EQ(panel("mmpFilename"), QString());
}

INSTANTIATE_TEST_SUITE_P(Entries, WindowAuditionNoFile,
                         ::testing::Values(NoFileCase{"Missing", false}, NoFileCase{"Folder", true}),
                         named_cases::CaseName());

} // namespace
} // namespace cantrevo
