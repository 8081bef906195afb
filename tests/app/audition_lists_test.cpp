/*
 * Exercises two lists laid over two list widgets, changing the widgets both through the lists and
 * directly. The first tests call the lists and compare widget rows, return values, header texts
 * and signals. The ListMoves tests then show the window, send it mouse and drop events, and count
 * calls of the onChanged hook. Tests build their own TwoLists, so no rows carry over.
 */
#include "../named_cases.h"
#include "app/audition_lists.h"
#include "list_widgets.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace cantrevo {
namespace {

using named_cases::CaseName;
using named_cases::PrintTo;
using test::doubleClick;
using test::dragRow;
using test::dropFiles;
using test::TwoLists;

struct UniquenessCase {
    const char* name;
    QStringList listed;
    QString added;
    bool expectAdded;
};

class UniqueAdd : public ::testing::TestWithParam<UniquenessCase> {};

TEST_P(UniqueAdd, ComparesTheWholeTextExactly) {
    TwoLists two;
    // Return values are not checked here: a setup entry that was refused shows up in the
    // comparison of all rows below.
    for (const QString& path : GetParam().listed)
        two.lists.addToAuditionList(path);
    EXPECT_EQ(two.lists.addToAuditionList(GetParam().added), GetParam().expectAdded);
    const QStringList expected =
        GetParam().expectAdded ? GetParam().listed + QStringList{GetParam().added} : GetParam().listed;
    EXPECT_EQ(TwoLists::entries(*two.audlist), expected);
}

// Texts are compared without any knowledge of paths: /x/a.wav and /x//a.wav name one file yet
// count as two entries. The last case adds the first of three rows again, which a check against
// the newest row alone would miss.
INSTANTIATE_TEST_SUITE_P(
    Paths, UniqueAdd,
    ::testing::Values(
        UniquenessCase{"SamePathIsRefused", {"/x/A.WAV", "/x/b.wav"}, "/x/A.WAV", false},
        UniquenessCase{"LinuxPathsDifferingInCaseDiffer", {"/x/A.WAV"}, "/x/a.wav", true},
        UniquenessCase{"DriveStylePathsDifferingInCaseDiffer", {"C:\\A.WAV"}, "c:\\a.wav", true},
        UniquenessCase{"DoubledSlashIsAnotherText", {"/x/a.wav"}, "/x//a.wav", true},
        UniquenessCase{"TrailingSpaceIsAnotherText", {"/x/a.wav"}, "/x/a.wav ", true},
        UniquenessCase{"EmptyTextIsAnEntryOnce", {""}, "", false},
        UniquenessCase{"FirstEntryIsFoundAsTheLast", {"/a.wav", "/b.wav", "/c.wav"}, "/a.wav", false}),
    CaseName());

TEST(ListHeader, CountsTheEntriesOfEachList) {
    TwoLists two;
    EXPECT_EQ(two.lists.audition().headerText(), QStringLiteral("Audition List (0 Files)"));
    two.lists.addToAuditionList(QStringLiteral("/a.wav"));
    EXPECT_EQ(two.lists.audition().headerText(), QStringLiteral("Audition List (1 Files)"));
    two.lists.addToPassedList(QStringLiteral("/a.wav"));
    two.lists.addToPassedList(QStringLiteral("/b.wav"));
    EXPECT_EQ(two.lists.passed().headerText(), QStringLiteral("Passed List (2 Files)"));
}

TEST(ListHeader, IsRewrittenAfterAnAddButNotAfterARefusedOne) {
    TwoLists two;
    QSignalSpy headers(&two.lists.audition(), &FileList::headerChanged);
    two.lists.addToAuditionList(QStringLiteral("/a.wav"));
    two.lists.addToAuditionList(QStringLiteral("/a.wav"));
    // The second add is refused and sends no signal. This has to be an ASSERT, because at(0) on an
    // empty spy would be out of range.
    ASSERT_EQ(headers.count(), 1);
    EXPECT_EQ(headers.at(0).at(0).toString(), QStringLiteral("Audition List (1 Files)"));
}

TEST(ListIndex, FollowsRowsTakenOutOfTheWidgetDirectly) {
    TwoLists two;
    two.lists.addToAuditionList(QStringLiteral("/a.wav"));
    two.lists.addToAuditionList(QStringLiteral("/b.wav"));
    // takeItem hands the item to the caller, so it must be deleted here. No call tells the lists
    // about it, yet /a.wav must be free again while /b.wav stays taken.
    delete two.audlist->takeItem(0);
    EXPECT_TRUE(two.lists.addToAuditionList(QStringLiteral("/a.wav")));
    EXPECT_FALSE(two.lists.addToAuditionList(QStringLiteral("/b.wav")));
}

TEST(ListIndex, FollowsTheWidgetBeingClearedAndRowsAddedToIt) {
    TwoLists two;
    two.lists.addToAuditionList(QStringLiteral("/a.wav"));
    two.audlist->clear();
    EXPECT_TRUE(two.lists.addToAuditionList(QStringLiteral("/a.wav")));
    // A row put straight into the widget blocks its text like one added through the lists; a
    // record kept only by addToAuditionList would miss it.
    two.audlist->insertItem(0, QStringLiteral("/z.wav"));
    EXPECT_FALSE(two.lists.addToAuditionList(QStringLiteral("/z.wav")));
}

TEST(ListIndex, FollowsAnEntrysTextBeingChanged) {
    TwoLists two;
    two.lists.addToAuditionList(QStringLiteral("/a.wav"));
    two.audlist->item(0)->setText(QStringLiteral("/b.wav"));
    EXPECT_TRUE(two.lists.addToAuditionList(QStringLiteral("/a.wav")));
    EXPECT_FALSE(two.lists.addToAuditionList(QStringLiteral("/b.wav")));
}

// replace takes texts as given, unlike merge. With /a.wav in rows 0 and 1, removing row 0 leaves
// one copy, so an add is still refused; removing that copy frees the text. A set of texts without
// counts would free it one removal too early.
TEST(ListReplace, KeepsDuplicatesAndAOneOfThemStillBlocksItsText) {
    TwoLists two;
    two.lists.audition().replace({"/a.wav", "/a.wav", "/b.wav"});
    EXPECT_EQ(TwoLists::entries(*two.audlist), (QStringList{"/a.wav", "/a.wav", "/b.wav"}));
    two.lists.audition().removeAt(0);
    EXPECT_FALSE(two.lists.addToAuditionList(QStringLiteral("/a.wav")));
    two.lists.audition().removeAt(0);
    EXPECT_TRUE(two.lists.addToAuditionList(QStringLiteral("/a.wav")));
}

TEST(ListReplace, DropsWhatTheListHeld) {
    TwoLists two;
    two.lists.addToAuditionList(QStringLiteral("/old.wav"));
    two.lists.audition().replace({"/new.wav"});
    EXPECT_EQ(TwoLists::entries(*two.audlist), QStringList{"/new.wav"});
    EXPECT_TRUE(two.lists.addToAuditionList(QStringLiteral("/old.wav")));
}

// Starting from /b.wav, the merge appends /a.wav and /c.wav and skips /b.wav and the second
// /a.wav, hence 2. Incoming texts are checked against each other as well as against the rows
// already there.
TEST(ListMerge, AddsEachNewTextOnceInOrder) {
    TwoLists two;
    two.lists.audition().replace({"/b.wav"});
    EXPECT_EQ(two.lists.audition().merge({"/a.wav", "/b.wav", "/c.wav", "/a.wav"}), 2);
    EXPECT_EQ(TwoLists::entries(*two.audlist), (QStringList{"/b.wav", "/a.wav", "/c.wav"}));
}

// Matches sit in rows 0, 2, 3 and 5. Three of them lie above the selected row 4, so /keep2 ends in
// row 1 and the selection has to move with it.
TEST(ListRemoveIf, RemovesEveryMatchKeepsTheOrderAndTheSelectedSurvivor) {
    TwoLists two;
    two.lists.audition().replace({"/x1", "/keep1", "/x2", "/x3", "/keep2", "/x4"});
    two.audlist->setCurrentRow(4);
    const int removed = two.lists.audition().removeIf(
        [](const QString& entry) { return entry.startsWith(QLatin1String("/x")); });
    EXPECT_EQ(removed, 4);
    EXPECT_EQ(TwoLists::entries(*two.audlist), (QStringList{"/keep1", "/keep2"}));
    EXPECT_EQ(two.lists.audition().selectedRow(), 1);
    EXPECT_TRUE(two.lists.addToAuditionList(QStringLiteral("/x2")));
}

TEST(ListRemoveAt, OfTheSelectedEntryLeavesNothingSelectedAndTellsNoSelectionChange) {
    TwoLists two;
    two.lists.audition().replace({"/a", "/b", "/c"});
    two.audlist->setCurrentRow(1);
    QSignalSpy selectionChanges(two.audlist, &QListWidget::itemSelectionChanged);
    // Left to itself, QListWidget moves the current row to a neighbour when the current one is
    // removed. Here the selection and the current row must both end at -1, without a signal.
    two.lists.audition().removeAt(1);
    EXPECT_EQ(TwoLists::entries(*two.audlist), (QStringList{"/a", "/c"}));
    EXPECT_EQ(two.lists.audition().selectedRow(), -1);
    EXPECT_EQ(two.audlist->currentRow(), -1);
    EXPECT_EQ(selectionChanges.count(), 0);
}

TEST(ListChanges, TellEachRemovedRowLastFirstAndAClearOnce) {
    TwoLists two;
    two.lists.audition().replace({"/x1", "/keep", "/x2", "/x3"});
    QSignalSpy removed(&two.lists.audition(), &FileList::entryRemoved);
    QSignalSpy replaced(&two.lists.audition(), &FileList::entriesReplaced);
    two.lists.audition().removeIf([](const QString& entry) { return entry.startsWith(QLatin1String("/x")); });
    QList<int> rows;
    for (const QList<QVariant>& signal : removed)
        rows.append(signal.at(0).toInt());
    // Rows 0, 2 and 3 match. Working from the end keeps the remaining row numbers valid, since a
    // removal shifts only the rows below it.
    EXPECT_EQ(rows, (QList<int>{3, 2, 0}));
    EXPECT_EQ(replaced.count(), 0);
    two.lists.audition().clear();
    EXPECT_EQ(replaced.count(), 1);
}

// /p1.wav stands twice in the passed list but arrives once, which replace alone would not ensure.
// /old.wav is discarded, not moved to the passed list.
TEST(ListSwap, PassedEntriesReplaceTheAuditionListOnceEachAndThePassedListEmpties) {
    TwoLists two;
    two.lists.audition().replace({"/old.wav"});
    two.lists.passed().replace({"/p1.wav", "/p2.wav", "/p1.wav"});
    two.lists.swap();
    EXPECT_EQ(TwoLists::entries(*two.audlist), (QStringList{"/p1.wav", "/p2.wav"}));
    EXPECT_EQ(two.passedList->count(), 0);
    EXPECT_EQ(two.lists.passed().headerText(), QStringLiteral("Passed List (0 Files)"));
}

class ListMoves : public ::testing::Test {
protected:
    ListMoves() {
        two_.lists.onChanged = [this] { ++changes_; };
        // replace does not call the hook, so changes_ is still 0 when a test body starts and exact
        // counts can be expected.
        two_.lists.audition().replace({"/a.wav", "/b.wav", "/c.wav"});
        two_.show();
        // Mouse positions are taken from the rows' rectangles, so the window has to be on screen
        // before a test clicks.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&two_.window));
    }

    TwoLists two_;
    int changes_ = 0;
};

TEST_F(ListMoves, DoubleClickOnTheAuditionListCopiesTheEntryToThePassedList) {
    doubleClick(*two_.audlist, 1);
    EXPECT_EQ(TwoLists::entries(*two_.passedList), QStringList{"/b.wav"});
    EXPECT_EQ(two_.audlist->count(), 3);
    EXPECT_EQ(changes_, 1);
}

TEST_F(ListMoves, DoubleClickTwiceCopiesTheEntryOnce) {
    doubleClick(*two_.audlist, 1);
    doubleClick(*two_.audlist, 1);
    EXPECT_EQ(TwoLists::entries(*two_.passedList), QStringList{"/b.wav"});
}

TEST_F(ListMoves, DoubleClickOnThePassedListCopiesNothing) {
    two_.lists.passed().replace({"/p.wav"});
    doubleClick(*two_.passedList, 0);
    EXPECT_EQ(two_.audlist->count(), 3);
    EXPECT_EQ(changes_, 0);
}

TEST_F(ListMoves, DraggingAnAuditionEntryOntoThePassedListCopiesIt) {
    // The viewport is the target because in Qt's item views it is the widget that receives drag
    // and drop events.
    dragRow(*two_.audlist, 2, *two_.passedList->viewport());
    EXPECT_EQ(TwoLists::entries(*two_.passedList), QStringList{"/c.wav"});
    EXPECT_EQ(TwoLists::entries(*two_.audlist), (QStringList{"/a.wav", "/b.wav", "/c.wav"}));
    EXPECT_EQ(changes_, 1);
}

TEST_F(ListMoves, DraggingAPassedEntryBackOntoTheAuditionListAddsItUnlessListed) {
    two_.lists.passed().replace({"/a.wav", "/p.wav"});
    dragRow(*two_.passedList, 1, *two_.audlist->viewport());
    EXPECT_EQ(TwoLists::entries(*two_.audlist), (QStringList{"/a.wav", "/b.wav", "/c.wav", "/p.wav"}));
    dragRow(*two_.passedList, 0, *two_.audlist->viewport());
    // The hook also runs for the second drop, although /a.wav was already listed: it reports a
    // handled drop, not a new row.
    EXPECT_EQ(changes_, 2);
    EXPECT_EQ(two_.audlist->count(), 4);
    EXPECT_EQ(TwoLists::entries(*two_.passedList), (QStringList{"/a.wav", "/p.wav"}));
}

TEST_F(ListMoves, DroppingAListOnItselfChangesNoList) {
    two_.lists.passed().replace({"/p.wav", "/q.wav"});
    dragRow(*two_.passedList, 0, *two_.passedList->viewport());
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(TwoLists::entries(*two_.passedList), (QStringList{"/p.wav", "/q.wav"}));
    EXPECT_EQ(two_.audlist->count(), 3);
}

// Three of the four URLs are local and join; the https one is skipped. Extensions are not filtered
// here and the folder path is added as it stands, not expanded. The whole drop calls the hook
// once.
TEST_F(ListMoves, FilesDroppedFromTheDesktopJoinTheAuditionListWhicheverListTheyLandOn) {
    dropFiles(*two_.passedList->viewport(), {QUrl::fromLocalFile(QStringLiteral("/home/me/notes.txt")),
                                             QUrl::fromLocalFile(QStringLiteral("/home/me/Sounds")),
                                             QUrl::fromLocalFile(QStringLiteral("/home/me/a:b\\c.wav")),
                                             QUrl(QStringLiteral("https://x/y.wav"))});
    EXPECT_EQ(TwoLists::entries(*two_.audlist),
              (QStringList{"/a.wav", "/b.wav", "/c.wav", "/home/me/notes.txt", "/home/me/Sounds",
                           "/home/me/a:b\\c.wav"}));
    EXPECT_EQ(two_.passedList->count(), 0);
    EXPECT_EQ(changes_, 1);
}

TEST_F(ListMoves, ADropOfSomethingElseIsRefused) {
    QMimeData data;
    data.setText(QStringLiteral("/x/y.wav"));
    // The data holds text but no URLs, so a text that merely looks like a path is turned away on
    // entering, before any drop.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(two_.audlist->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

} // namespace
} // namespace cantrevo
