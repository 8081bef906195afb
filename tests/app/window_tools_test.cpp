/*
 * Tries the window's tools from the command to the result: format conversion, copying, the
 * quick-copy image, the search, the tempo calculator and the about box. The dialogs run inside the
 * command that opens them, so a test sets up its answers first, as scripts for file dialogs and
 * messages and as WhenShown callbacks for the window's own dialogs, and triggers the command
 * afterwards. Results are then read from the files written, the lists and the status panels. Some
 * tests also close the window or start a second tool in the middle of a run, where the window has
 * to hold back until the first is done.
 */
#include "../dialogs/dialog_test_support.h"
#include "../named_cases.h"
#include "audio/wave.h"
#include "dialogs/about_box.h"
#include "dialogs/bpm.h"
#include "dialogs/copy_dir.h"
#include "dialogs/sel_wave_format.h"
#include "dialogs/single_search.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace cantrevo {
namespace {

using named_cases::PrintTo;
using test::FileDialogScript;
using test::MessageScript;
using test::WhenShown;

// Offers the data to the quick-copy image as a drag that enters, moves and drops; true when the
// image accepted it all the way.
bool deliverToImage(MainWindow& window, const QMimeData& data) {
    auto* image = window.findChild<QLabel*>("Image1");
    const QPoint at = image->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image, &enter);
    // A target that refuses the enter gets no move or drop from Qt either, so the delivery ends
    // here.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image, &move);
    // No button is held any more, since letting go is what makes the drop.
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(image, &drop);
    return move.isAccepted() && drop.isAccepted();
}

// The commands that setToolRunning switches off and on together. Some depend on the lists as well,
// so a test that expects them enabled fills both lists first.
const std::array toolCommands{"Convertfile", "plConvertfile", "BatchFormatConversion1", "tbbCopy"};

// The menu item of a list and the list it converts from.
struct ConvertItem {
    const char* name;
    const char* item;
    bool passedList;
};

class WindowTools : public test::WindowTest {};

class WindowConvertItem : public test::WindowTest, public ::testing::WithParamInterface<ConvertItem> {};

TEST_P(WindowConvertItem, ConvertsTheSelectedEntryOfItsList) {
    MainWindow& window = showWindow();
    QListWidget& list = GetParam().passedList ? window.passedList() : window.audList();
    const QString source = homePath() + "/take.wav";
    test::writeWave(source, 2, 44100, 16, 1.0);
    list.addItem(source);
    list.setCurrentRow(0);
    // Adding and selecting an entry directly does not count on the window to notice; this call
    // brings the commands up to date, so that the action can be triggered.
    window.checkButtons();
    const QString target = homePath() + "/converted.wav";
    FileDialogScript files({{target}});
    // Has to exist before the trigger, which returns only after the dialog has been answered and
    // the file converted. The callback accepts the format offered without changing it.
    WhenShown<SelWaveFormat> format(
        [](SelWaveFormat& dialog) { dialog.findChild<QPushButton*>("BitBtn1")->click(); });
    window.commandAction(GetParam().item)->trigger();
    EXPECT_TRUE(format.shown());
    MMWave converted;
    converted.setFileName(target.toStdString());
    // Reading the rate back from the target shows that a readable wave file was written and that
    // the rate of 44100 was kept.
    EXPECT_EQ(converted.SampleRate(), 44100);
    EXPECT_EQ(window.statusText(2), "Conversion Completed");
}

INSTANTIATE_TEST_SUITE_P(Items, WindowConvertItem,
                         ::testing::Values(ConvertItem{"OfTheAuditionList", "Convertfile", false},
                                           ConvertItem{"OfThePassedList", "plConvertfile", true}),
                         named_cases::CaseName());

TEST_F(WindowTools, BatchFormatConversionAsksForTheFilesToConvert) {
    MainWindow& window = showWindow();
    // The script holds no answer, so the request is recorded and the test ends without a
    // conversion.
    FileDialogScript files;
    window.commandAction("BatchFormatConversion1")->trigger();
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].title, "Select Files for Conversion");
    EXPECT_TRUE(files.requests[0].multiSelect);
}

TEST_F(WindowTools, TheCopyButtonAsksForTheFolder) {
    MainWindow& window = showWindow();
    fill(window.passedList(), 2);
    window.checkButtons();
    // Turns the dialog down, so nothing is copied; the test is about the dialog appearing at all.
    WhenShown<CopyDir> dialog([](CopyDir& copyDir) { copyDir.reject(); });
    QTest::mouseClick(window.toolbarButton("tbbCopy"), Qt::LeftButton);
    EXPECT_TRUE(dialog.shown());
}

TEST_F(WindowTools, CopiedFilesAreClearedFromThePassedListOnYes) {
    MainWindow& window = showWindow();
    const QString take = homePath() + "/take.wav";
    test::writeFile(take, "sound");
    window.addToPassedList(take);
    window.checkButtons();
    QDir().mkpath(homePath() + "/out");
    // Answers the question that follows the copying, whether the copied files should leave the
    // list. It must be waiting before the click, since the click carries the whole run.
    MessageScript messages({MessageButton::Yes});
    WhenShown<CopyDir> dialog([&](CopyDir& copyDir) {
        copyDir.findChild<QLineEdit*>("deCopyto")->setText(homePath() + "/out");
        copyDir.findChild<QPushButton*>("bbOK")->click();
    });
    QTest::mouseClick(window.toolbarButton("tbbCopy"), Qt::LeftButton);
    EXPECT_EQ(test::readFile(homePath() + "/out/take.wav"), "sound");
    EXPECT_EQ(window.passedList().count(), 0);
    EXPECT_EQ(window.passedHeader().text(), "Passed List (0 Files)");
    // An empty list leaves nothing to copy, so the command goes off with the last entry.
    EXPECT_FALSE(window.commandAction("tbbCopy")->isEnabled());
}

TEST_F(WindowTools, NoCommandStartsAnotherToolWhileOneRuns) {
    MainWindow& window = showWindow();
    fill(window.audList(), 1);
    fill(window.passedList(), 1);
    window.checkButtons();
    for (const char* control : toolCommands)
        ASSERT_TRUE(window.commandAction(control)->isEnabled()) << control;
    window.setToolRunning(true);
    for (const char* control : toolCommands)
        EXPECT_FALSE(window.commandAction(control)->isEnabled()) << control;
    // Works out the state of the commands from the lists again. Both lists still have entries, so
    // the running tool must outweigh them or a second tool could be started.
    window.checkButtons();
    EXPECT_FALSE(window.commandAction("tbbCopy")->isEnabled());
    window.setToolRunning(false);
    for (const char* control : toolCommands)
        EXPECT_TRUE(window.commandAction(control)->isEnabled()) << control;
}

TEST_F(WindowTools, ACloseDuringAConversionWaitsUntilTheFileIsComplete) {
    MainWindow& window = showWindow();
    // Three seconds: the window handles its events after each second converted.
    const QString source = homePath() + "/long.wav";
    test::writeWave(source, 2, 44100, 16, 3.0);
    window.audList().addItem(source);
    window.audList().setCurrentRow(0);
    window.checkButtons();
    const QString target = homePath() + "/converted.wav";
    FileDialogScript files({{target}});
    bool openAfterClose = false;
    WhenShown<SelWaveFormat> format([&](SelWaveFormat& dialog) {
        dialog.findChild<QPushButton*>("BitBtn1")->click();
        // Queued and not called at once, so the close comes when events are next handled, after
        // the click has let the conversion begin. Closing right here would hit the open dialog
        // instead.
        QTimer::singleShot(0, &window, [&] {
            window.close();
            openAfterClose = window.isVisible();
        });
    });
    window.commandAction("Convertfile")->trigger();
    // The window was still visible straight after close, and it remembers the request to act on it
    // later.
    EXPECT_TRUE(openAfterClose);
    EXPECT_TRUE(window.closeRequested());
    MMWave converted;
    converted.setFileName(target.toStdString());
    // Three seconds at 44100 samples make 132300. A conversion cut short by the close would leave
    // fewer.
    EXPECT_EQ(converted.SampleLength(), 3 * 44100);
    // The postponed close comes through the event loop once the conversion has returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
}

// Drags a row of the list onto the window's quick-copy image as a person does: press on the row, move
// past the drag distance, let go over the image. The desktop's drag loop is stood in for by handing
// the drag's own data to the image. Returns whether the image took the drop.
bool dropRowOnImage(MainWindow& window, QListWidget& list, int row) {
    // A drag of an earlier call may still hang on the list waiting for deletion, and findChild
    // could return that one. Handling the pending deletions first leaves just the drag started
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    list.setCurrentRow(row);
    const QPoint start = list.visualItemRect(list.item(row)).center();
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, start);
    // Two pixels beyond the drag distance, so that the movement counts as a drag and not as a
    // shaky click.
    QTest::mouseMove(list.viewport(), start + QPoint(QApplication::startDragDistance() + 2, 0));
    const auto* drag = list.findChild<QDrag*>();
    // No drag object means that the list did not start one, which counts as a refusal. Otherwise
    // the data is the list's own, in the form the image looks for.
    const bool taken = drag != nullptr && deliverToImage(window, *drag->mimeData());
    // Released whether or not the drop was taken, so that the list isn't left with the button down
    // for the next call.
    QTest::mouseRelease(list.viewport(), Qt::LeftButton);
    return taken;
}

TEST_F(WindowTools, AnEntryDroppedOnTheImageIsCopiedToTheChosenName) {
    MainWindow& window = showWindow();
    const QString take = homePath() + "/take.wav";
    test::writeFile(take, "sound");
    window.audList().addItem(homePath() + "/other.wav");
    window.audList().addItem(take);
    const QString target = homePath() + "/copy.wav";
    FileDialogScript files({{target}});
    // Row 1 is the second entry, which shows that the dragged entry is copied and not simply the
    // first of the list.
    ASSERT_TRUE(dropRowOnImage(window, window.audList(), 1));
    // The copy need not be finished when the drop returns, so the event loop runs until the target
    // appears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(target); }, 5000));
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].title, "Save Selected File as ..");
    EXPECT_EQ(files.requests[0].fileName, "take.wav");
    EXPECT_EQ(test::readFile(target), "sound");
    // Copying leaves the entry in its list.
    EXPECT_EQ(window.audList().count(), 2);
}

TEST_F(WindowTools, TheImageRefusesADropWhileAToolRuns) {
    MainWindow& window = showWindow();
    window.passedList().addItem(homePath() + "/take.wav");
    FileDialogScript files;
    window.setToolRunning(true);
    EXPECT_FALSE(dropRowOnImage(window, window.passedList(), 0));
    window.setToolRunning(false);
    // The same drag is taken once the tool has ended, so the running tool was the reason for the
    // refusal. Acceptance doesn't depend on the copy: the script names no target and the file was
    // not written.
    EXPECT_TRUE(dropRowOnImage(window, window.passedList(), 0));
}

TEST_F(WindowTools, TheImageRefusesWhatIsNoEntryOfTheLists) {
    MainWindow& window = showWindow();
    QMimeData files;
    // A file dragged as an address and a plain text both lack the form of a list entry, even if
    // they name the same file.
    files.setUrls({QUrl::fromLocalFile(homePath() + "/take.wav")});
    QMimeData text;
    text.setText("take.wav");
    EXPECT_FALSE(deliverToImage(window, files));
    EXPECT_FALSE(deliverToImage(window, text));
}

// Files for a search below the window's home folder.
QStringList writeSearchFiles(const QString& folder, int count) {
    QStringList files;
    for (int i = 0; i < count; ++i) {
        // Ten files to a folder: take0 to take9 go into f0, take25 into f2, and 300 files fill f0
        // to f29.
        const QString sub = folder + QStringLiteral("/f%1").arg(i / 10);
        QDir().mkpath(sub);
        files.append(sub + QStringLiteral("/take%1.wav").arg(i));
        // An empty file is enough, because the searches here go by name.
        QFile(files.last()).open(QIODevice::WriteOnly);
    }
    return files;
}

TEST_F(WindowTools, SearchOpensTheSearchDialogOverTheWindowAndItsMatchesReachTheLists) {
    MainWindow& window = showWindow();
    const QStringList files = writeSearchFiles(homePath() + "/found", 3);
    MessageScript messages({MessageButton::No});
    WhenShown<SingleSearch> search([&](SingleSearch& dialog) {
        EXPECT_EQ(dialog.parentWidget(), &window);
        EXPECT_TRUE(dialog.isModal());
        dialog.findChild<QLineEdit*>("deSpecDir")->setText(homePath() + "/found");
        // The click returns once the search has ended, so the matches are complete when the next
        // click adds them to the audition list.
        dialog.findChild<QPushButton*>("bbStart")->click();
        dialog.findChild<QPushButton*>("bbAddAudition")->click();
        dialog.findChild<QPushButton*>("bbExit")->click();
    });
    QTest::mouseClick(window.toolbarButton("tbbSearch"), Qt::LeftButton);
    ASSERT_TRUE(search.shown());
    QStringList listed;
    for (int row = 0; row < window.audList().count(); ++row)
        listed.append(window.audList().item(row)->text());
    for (const QString& file : files)
        EXPECT_TRUE(listed.contains(file)) << file.toStdString();
    // The header is compared with the number of rows actually in the list, so text and list must
    // agree after entries arrive from a dialog.
    EXPECT_EQ(window.auditionHeader().text(), QStringLiteral("Audition List (%1 Files)").arg(listed.size()));
}

TEST_F(WindowTools, KeysTypedInADialogOverTheWindowReachTheDialog) {
    MainWindow& window = showWindow();
    fillWithWaves(window.audList(), 1);
    // Gives the window a selected entry to act on, so a key that slipped through to it would have
    // something to change.
    window.audList().setCurrentRow(0);
    QString typed;
    WhenShown<SingleSearch> search([&](SingleSearch& dialog) {
        auto* pattern = dialog.findChild<QLineEdit*>("eSearchFilename");
        pattern->clear();
        dialog.activateWindow();
        pattern->setFocus();
        // Typing before the focus has arrived would not show where the keys go in normal use.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == pattern; }, 2000));
        QTest::keyClicks(pattern, "s s.wav");
        typed = pattern->text();
        dialog.findChild<QPushButton*>("bbExit")->click();
    });
    QTest::mouseClick(window.toolbarButton("tbbSearch"), Qt::LeftButton);
    ASSERT_TRUE(search.shown());
    EXPECT_EQ(typed, QStringLiteral("s s.wav"));
    // The letters and the space ended up in the field, and the window did not take one of them as
    // a command that passes the selected entry on.
    EXPECT_EQ(window.passedList().count(), 0);
}

TEST_F(WindowTools, ACloseOfTheWindowDuringASearchStopsItAndThenCloses) {
    MainWindow& window = showWindow();
    // Thirty folders with ten files each keep the search busy long enough to be interrupted.
    writeSearchFiles(homePath() + "/many", 300);
    bool openAfterClose = false;
    QStringList::size_type found = 0;
    WhenShown<SingleSearch> search([&](SingleSearch& dialog) {
        dialog.setLiveInterval(std::chrono::milliseconds(0));
        // Belongs to the dialog and goes with it. An interval of 0 lets it look at the results
        // whenever the search handles events.
        auto* closer = new QTimer(&dialog);
        closer->setTimerType(Qt::PreciseTimer);
        closer->setInterval(0);
        QObject::connect(closer, &QTimer::timeout, closer, [&, closer] {
            // Holds off until five matches are in, so that the close falls into a running search
            // and not before it.
            if (dialog.results().size() < 5)
                return;
            // Stopped before the close, which may handle events itself; otherwise this could be
            // entered a second time.
            closer->stop();
            window.close();
            openAfterClose = window.isVisible();
        });
        closer->start();
        dialog.findChild<QLineEdit*>("deSpecDir")->setText(homePath() + "/many");
        dialog.findChild<QPushButton*>("bbStart")->click();
        // Reached only when the search has stopped. By then the dialog must have closed on its
        // own, as nobody clicked its exit button.
        found = dialog.results().size();
        EXPECT_FALSE(dialog.isVisible());
    });
    window.commandAction("Search1")->trigger();
    ASSERT_TRUE(search.shown());
    EXPECT_TRUE(openAfterClose);
    // Fewer than the 300 files written means that the search was broken off and did not just run
    // to its end.
    EXPECT_LT(found, 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
}

struct BpmItem {
    const char* name;
    const char* item;
    bool passedList;
};

class WindowBpmItem : public test::WindowTest, public ::testing::WithParamInterface<BpmItem> {};

TEST_P(WindowBpmItem, OpensTheCalculatorOnTheSelectedEntryOfItsList) {
    MainWindow& window = showWindow();
    QListWidget& list = GetParam().passedList ? window.passedList() : window.audList();
    const QString loop = homePath() + "/loop.wav";
    test::writeWave(loop, 1, 44100, 16, 2.0);
    list.addItem(loop);
    // The entry just added is the last row, whatever the list held before.
    list.setCurrentRow(list.count() - 1);
    window.checkButtons();
    QString shown;
    WhenShown<BPM> calculator([&](BPM& dialog) {
        EXPECT_EQ(dialog.parentWidget(), &window);
        shown =
            dialog.findChild<QLabel*>("lFilename")->text() + " " + dialog.findChild<QLabel*>("lBPM")->text();
        dialog.findChild<QPushButton*>("BitBtn1")->click();
    });
    window.commandAction(GetParam().item)->trigger();
    ASSERT_TRUE(calculator.shown());
    // A file of two seconds taken as a single beat gives 60 / 2 = 30 beats a minute.
    EXPECT_EQ(shown, "loop.wav 30 BPM");
    // Opening the calculator also loads the entry into the window's player.
    EXPECT_EQ(QString::fromStdString(window.player().Wave().FileName()), loop);
}

INSTANTIATE_TEST_SUITE_P(Items, WindowBpmItem,
                         ::testing::Values(BpmItem{"OfTheAuditionList", "alBPM", false},
                                           BpmItem{"OfThePassedList", "PLBPM", true}),
                         named_cases::CaseName());

TEST_F(WindowTools, AboutOpensTheAboutBoxOverTheWindow) {
    MainWindow& window = showWindow();
    // Waits for the box before the command opens it; the click on its button is what lets the
    // trigger return.
    WhenShown<AboutBox> about([&](AboutBox& box) {
        EXPECT_EQ(box.parentWidget(), &window);
        EXPECT_EQ(box.findChild<QLabel*>("Version")->text(), "Version : 1.07.00");
        box.findChild<QPushButton*>("BitBtn1")->click();
    });
    window.commandAction("About1")->trigger();
    EXPECT_TRUE(about.shown());
}

} // namespace
} // namespace cantrevo
