/*
 * Drives a shown main window with synthetic clicks, keys and drag events and checks what its
 * audition and passed lists then hold. Paths come in through the folder tree, a drop or a saved
 * list, while the last two tests add rows straight to the widgets because they measure scrolling.
 * Effects that arrive later, such as the end of playback or a relayout, are awaited with qWaitFor
 * under a time limit, which also keeps the event loop running. A test that saves or opens a list
 * sets chosenFile_ before it presses the button, since the file choice is answered from it.
 */
#include "../qstring_printer.h"
#include "components/shell_tree.h"
#include "list_widgets.h"
#include "window_fixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>

namespace cantrevo {
namespace {

using test::TwoLists;

class WindowLists : public test::WindowTest {
protected:
    // Goes through window_, so showWindow must have run first.
    void click(const char* button) {
        QTest::mouseClick(window_->toolbarButton(QLatin1String(button)), Qt::LeftButton);
    }
};

TEST_F(WindowLists, ChoosingAFolderAddsItsWaveFilesOnceInNameOrder) {
    MainWindow& window = showWindow();
    // The numbers decide the expected order: plain character order would put take10 before take9,
    // while the list must count 9 before 10. The upper-case extension of b.WAV must not keep it
    // out.
    const QString folder =
        waveFolder(QStringLiteral("takes"), {"b.WAV", "A.wav", "take10.wav", "take9.wav"}, 300);
    // The temporary QFile closes at the end of the statement and leaves an empty file behind,
    // which must not show up among the four entries.
    QFile(folder + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);
    const QString other = waveFolder(QStringLiteral("other"), {"z.wav"}, 300);
    window.folderTree().setDirectory(folder);
    EXPECT_EQ(
        TwoLists::entries(window.audList()),
        QStringList({folder + "/A.wav", folder + "/b.WAV", folder + "/take9.wav", folder + "/take10.wav"}));
    EXPECT_EQ(window.auditionHeader().text(), QStringLiteral("Audition List (4 Files)"));
    EXPECT_TRUE(window.commandAction(QStringLiteral("SaveAuditionlist"))->isEnabled());
    // Leaving and coming back adds one entry and then none: 4 + 1 + 0 = 5, where repeated entries
    // would give 9. z.wav stays in row 4 because new files go after the old ones; the order by
    // name holds within one folder's files, not across the list.
    window.folderTree().setDirectory(other);
    window.folderTree().setDirectory(folder);
    EXPECT_EQ(window.audList().count(), 5);
    EXPECT_EQ(window.audList().item(4)->text(), other + QStringLiteral("/z.wav"));
}

TEST_F(WindowLists, ChoosingAFolderThatIsGoneAddsNothingAndSaysSo) {
    MainWindow& window = showWindow();
    const QString gone = waveFolder(QStringLiteral("gone"), {"a.wav"}, 300);
    const QString other = waveFolder(QStringLiteral("other"), {"z.wav"}, 300);
    ShellTree& tree = window.folderTree();
    tree.setDirectory(gone);
    tree.setDirectory(other);
    const int listed = window.audList().count();
    // The folder goes after the tree has listed it, so its row is still there to be clicked.
    ASSERT_TRUE(QDir(gone).removeRecursively());
    // Any sibling can look up the others, so reassigning row inside the loop does not disturb the
    // search. If no row matches, row stays at the first sibling and the assertion after the loop
    // stops the test.
    QModelIndex row = tree.currentIndex().siblingAtRow(0);
    for (int i = 0; i < tree.model()->rowCount(row.parent()); ++i) {
        if (row.siblingAtRow(i).data().toString() == QLatin1String("gone"))
            row = row.siblingAtRow(i);
    }
    ASSERT_EQ(row.data().toString(), QStringLiteral("gone"));
    // A row outside the viewport would have a rectangle that the click cannot hit.
    tree.scrollTo(row);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(row).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.statusText(1).isEmpty(); }, 2000));
    EXPECT_EQ(window.statusText(1), QStringLiteral("Folder no longer there: ") + gone);
    EXPECT_EQ(tree.Directory(), other);
    EXPECT_EQ(window.audList().count(), listed);
    // A choice that adds nothing must leave the run alone, unlike one that adds files during
    // playback, which requests a stop.
    EXPECT_FALSE(window.engine().StopRequested());
}

TEST_F(WindowLists, ChoosingAFolderWhilePlayingLetsTheFilePlayOutAndEndsTheRun) {
    MainWindow& window = showWindow();
    const QString folder = waveFolder(QStringLiteral("takes"), {"a.wav", "b.wav"}, 1500);
    const QString more = waveFolder(QStringLiteral("more"), {"c.wav"}, 300);
    window.folderTree().setDirectory(folder);
    window.audList().setCurrentRow(0);
    play(Qt::LeftButton);
    // The first file has to be under way when the folder changes, or the stop request checked
    // below would prove nothing.
    ASSERT_TRUE(window.playing());
    window.folderTree().setDirectory(more);
    EXPECT_EQ(window.audList().count(), 3);
    // The request does not cut the sound off: the file plays out first, and the run then ends on
    // row 0 instead of going on to b.wav.
    EXPECT_TRUE(window.engine().StopRequested());
    // A closed device alone could also be the gap between two files, so Between has to be false as
    // well.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !window.waveOut().IsOpen() && !window.engine().Between(); }, 5000));
    EXPECT_EQ(window.audList().currentRow(), 0);
    EXPECT_FALSE(window.playing());
}

TEST_F(WindowLists, SpaceKeepsTheAuditionListsSelectedEntryWhereverTheFocusIs) {
    MainWindow& window = showWindow();
    window.folderTree().setDirectory(waveFolder(QStringLiteral("takes"), {"a.wav", "b.wav"}, 300));
    // Row 1 instead of row 0, so that code which simply took the first entry would fail.
    window.audList().setCurrentRow(1);
    focus(&window.passedList());
    QTest::keyClick(&window.passedList(), Qt::Key_Space);
    EXPECT_EQ(TwoLists::entries(window.passedList()), QStringList({window.audList().item(1)->text()}));
    EXPECT_EQ(window.passedHeader().text(), QStringLiteral("Passed List (1 Files)"));
    // The same entry is still selected, so the second press would add a duplicate; the count has
    // to stay at 1.
    QTest::keyClick(&window.passedList(), Qt::Key_Space);
    EXPECT_EQ(window.passedList().count(), 1);
    EXPECT_TRUE(window.commandAction(QStringLiteral("tbbCopy"))->isEnabled());
}

TEST_F(WindowLists, DeleteRemovesTheSelectedEntryOfTheFocusedList) {
    MainWindow& window = showWindow();
    window.folderTree().setDirectory(waveFolder(QStringLiteral("takes"), {"a.wav", "b.wav"}, 300));
    window.audList().setCurrentRow(0);
    focus(&window.audList());
    QTest::keyClick(&window.audList(), Qt::Key_Delete);
    EXPECT_EQ(window.audList().count(), 1);
    EXPECT_TRUE(window.audList().item(0)->text().endsWith(QStringLiteral("/b.wav")));
    EXPECT_EQ(window.auditionHeader().text(), QStringLiteral("Audition List (1 Files)"));
}

TEST_F(WindowLists, FilesDroppedOnTheWindowJoinTheAuditionList) {
    MainWindow& window = showWindow();
    const QString folder = waveFolder(QStringLiteral("dropped"), {"a.wav"}, 300);
    // The drag events hold a plain pointer to this data, so it has to outlive both of them.
    auto data = std::make_unique<QMimeData>();
    // A file and the folder around it: the folder becomes an entry of its own and is not expanded,
    // which would have offered a.wav a second time. The entries keep the order of the URLs.
    data->setUrls({QUrl::fromLocalFile(folder + QStringLiteral("/a.wav")), QUrl::fromLocalFile(folder)});
    QWidget* target = window.findChild<QWidget*>(QStringLiteral("bottompanel"));
    // The events go to the window itself, so the point inside the panel is converted to window
    // coordinates.
    const QPoint at = target->mapTo(&window, QPoint(5, 5));
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&window, &drop);
    EXPECT_EQ(TwoLists::entries(window.audList()), QStringList({folder + QStringLiteral("/a.wav"), folder}));
    EXPECT_EQ(window.auditionHeader().text(), QStringLiteral("Audition List (2 Files)"));
}

// Choose a folder, play it, keep a file with the space key, let the list end, save the Passed
// list, clear it and open it again.
TEST_F(WindowLists, AuditionsAFolderFromStartToEnd) {
    MainWindow& window = showWindow();
    // By name the order is one, three, two, so row 0 is one.wav and the run ends on row 2 with
    // two.wav.
    const QString folder = waveFolder(QStringLiteral("session"), {"one.wav", "two.wav", "three.wav"}, 300);
    window.folderTree().setDirectory(folder);
    ASSERT_EQ(window.audList().count(), 3);
    window.audList().setCurrentRow(0);
    play(Qt::LeftButton);
    // Sent straight after the start, while one.wav is still the current entry; that is why it is
    // the one found in the passed list later.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The device also closes between files, so the end is recognised by the last row together with
    // a closed device and no pending gap.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return window.audList().currentRow() == 2 && !window.waveOut().IsOpen() &&
                   !window.engine().Between();
        },
        10000));
    EXPECT_FALSE(window.playing());
    EXPECT_EQ(TwoLists::entries(window.passedList()), QStringList({folder + QStringLiteral("/one.wav")}));

    // One path answers both the save and the later open, so what is read back is what was written.
    chosenFile_ = homePath() + QStringLiteral("/kept.PLS");
    click("tbpSavePL");
    QFile saved(chosenFile_);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Read without text mode, so the comparison sees the carriage return and line feed that end
    // each entry.
    EXPECT_EQ(saved.readAll(), (folder + QStringLiteral("/one.wav\r\n")).toUtf8());
    // Emptied first, so that the entry found after opening can have come only from the file.
    click("tbpClearPassedList");
    EXPECT_EQ(window.passedList().count(), 0);
    click("tbpOpenPL");
    EXPECT_EQ(TwoLists::entries(window.passedList()), QStringList({folder + QStringLiteral("/one.wav")}));
    EXPECT_EQ(window.passedHeader().text(), QStringLiteral("Passed List (1 Files)"));
    EXPECT_TRUE(messages_.empty());
}

// A long path with a short one after it: each list scrolls far enough to show the long one whole.
TEST_F(WindowLists, ALongEntryShowsWholeWhenScrolledToWhateverComesAfterIt) {
    MainWindow& window = showWindow();
    // No such file exists; only the width of the text matters, and the 60 letters make it wider
    // than the pane.
    const QString longPath =
        QStringLiteral("/music/sessions/%1/the last take of the evening.wav").arg(QString(60, u'x'));
    for (QListWidget* list : {&window.audList(), &window.passedList()}) {
        list->addItems({longPath, QStringLiteral("/a.wav")});
        QScrollBar& bar = *list->horizontalScrollBar();
        const int textWidth = list->fontMetrics().horizontalAdvance(longPath);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar.maximum() > 0; }, 2000))
            << list->objectName().toStdString();
        // The bar's maximum plus the visible width is the whole scrollable width. With a viewport
        // of 250 and a text of 600 pixels, the maximum must be at least 350.
        EXPECT_GE(bar.maximum() + list->viewport()->width(), textWidth) << list->objectName().toStdString();
        bar.setValue(bar.maximum());
        const QRect shown = list->visualItemRect(list->item(0));
        EXPECT_GE(shown.width(), textWidth) << list->objectName().toStdString();
        // Scrolled to the far right, the row's left edge is negative. With a viewport of 250 and a
        // text of 600, it must be at -350 or further left for the end of the path to be visible.
        EXPECT_LE(shown.left() + textWidth, list->viewport()->width()) << list->objectName().toStdString();
        // Without it the list scrolls no further than its least extent again.
        delete list->takeItem(0);
        // Removing the widest row has to shrink the range again: a viewport of 250 then leaves a
        // maximum of 150.
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar.maximum() + list->viewport()->width() == 400; }, 2000))
            << list->objectName().toStdString();
    }
}

// Short entries in a pane narrower than 400 pixels still scroll across 400 pixels.
TEST_F(WindowLists, TheListsScrollAcrossFourHundredPixels) {
    MainWindow& window = showWindow();
    for (QListWidget* list : {&window.audList(), &window.passedList()}) {
        list->addItems({QStringLiteral("/a.wav"), QStringLiteral("/b.wav")});
        // In a pane of 400 pixels or more the bar would have nothing to scroll, and the wait below
        // would run out.
        ASSERT_LT(list->viewport()->width(), 400);
        QScrollBar& bar = *list->horizontalScrollBar();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar.maximum() > 0; }, 2000))
            << list->objectName().toStdString();
        EXPECT_EQ(bar.maximum() + list->viewport()->width(), 400) << list->objectName().toStdString();
    }
}

} // namespace
} // namespace cantrevo
