/*
 * Checks a list of recently used names that is kept both in a settings file and as entries of a
 * sub-menu. Adding a name puts it at the end, drops the oldest beyond ten, saves the names as
 * Item_0, Item_1 and so on, and rebuilds the entries. Clicking an entry passes its name to OnClick
 * and changes nothing by itself. Names of an earlier run come back only through load.
 */
#include "components/recent_lists.h"
#include "components/settings_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

namespace cantrevo {
namespace {

using test::readFile;
using test::writeFile;

QString listName(int number) {
    return QStringLiteral("/home/x/lists/take%1.ALS").arg(number);
}

// A File menu with "Recent Lists..." as a sub-menu, as the window has it.
class RecentListsTest : public ::testing::Test {
protected:
    RecentListsTest() : settings_(dir_.filePath("Cantrevo.INI")), recent_(settings_) {
        fileMenu_ = menuBar_.addMenu(QStringLiteral("&File"));
        recentMenu_ = fileMenu_->addMenu(QStringLiteral("Recent Lists..."));
        recent_.setMenu(recentMenu_);
        // Also checks that the handler is given the very list it was set on.
        recent_.OnClick = [this](RecentLists& sender, const QString& name) {
            EXPECT_EQ(&sender, &recent_);
            clicked_.append(name);
        };
    }

    QStringList captions() const {
        QStringList texts;
        for (const QAction* entry : recentMenu_->actions())
            texts.append(entry->text());
        return texts;
    }

    // Opens the sub-menu and clicks its entry at index, as a person would.
    void clickEntry(int index) {
        recentMenu_->popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(recentMenu_));
        QAction* entry = recentMenu_->actions().at(index);
        QTest::mouseClick(recentMenu_, Qt::LeftButton, {}, recentMenu_->actionGeometry(entry).center());
    }

    // The order matters: settings_ takes its path from dir_, and recent_ is built on settings_.
    QTemporaryDir dir_;
    SettingsFile settings_;
    RecentLists recent_;
    QMenuBar menuBar_;
    QMenu* fileMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QStringList clicked_;
};

TEST_F(RecentListsTest, TheMenuItemIsOffUntilANameIsHeld) {
    EXPECT_FALSE(recentMenu_->menuAction()->isEnabled());
    EXPECT_TRUE(recentMenu_->actions().isEmpty());
    ASSERT_TRUE(recent_.add(listName(1)));
    EXPECT_TRUE(recentMenu_->menuAction()->isEnabled());
    EXPECT_EQ(captions(), QStringList{"&1 " + listName(1)});
}

TEST_F(RecentListsTest, NamesAreKeptAsNumberedItemsInSectionGeneral) {
    ASSERT_TRUE(recent_.add(QStringLiteral("/a/one.ALS")));
    ASSERT_TRUE(recent_.add(QStringLiteral("/b/two words.PLS")));
    // The oldest name is Item_0, and a name with spaces is written without quotes.
    EXPECT_EQ(readFile(settings_.path()), "[General]\nItem_0=/a/one.ALS\nItem_1=/b/two words.PLS\n");
}

// Of twelve names take1 and take2 are dropped, so Item_0 holds take3 and Item_9 holds take12.
TEST_F(RecentListsTest, TenNamesAreKeptAndTheOldestGoesFirst) {
    for (int number = 1; number <= 12; ++number)
        ASSERT_TRUE(recent_.add(listName(number)));
    QStringList expected;
    for (int number = 3; number <= 12; ++number)
        expected.append(listName(number));
    EXPECT_EQ(recent_.names(), expected);
    EXPECT_EQ(settings_.readString(QStringLiteral("Item_0")), listName(3));
    EXPECT_EQ(settings_.readString(QStringLiteral("Item_9")), listName(12));
    // The fallback text comes back only if the key does not exist, so this shows that no eleventh
    // item was written.
    EXPECT_EQ(settings_.readString(QStringLiteral("Item_10"), QStringLiteral("absent")), "absent");
    EXPECT_EQ(captions().size(), 10);
    EXPECT_EQ(captions().first(), "&1 " + listName(3));
    // The tenth entry is numbered 10 with its 0 as the shortcut key, since 1 already belongs to
    // the first entry.
    EXPECT_EQ(captions().last(), "1&0 " + listName(12));
}

TEST_F(RecentListsTest, ANameAddedAgainMovesToTheEndInsteadOfRepeating) {
    for (int number = 1; number <= 3; ++number)
        ASSERT_TRUE(recent_.add(listName(number)));
    ASSERT_TRUE(recent_.add(listName(1)));
    // Adding take1 to take1, take2, take3 gives take2, take3, take1: the old place is given up and
    // the count stays at three.
    EXPECT_EQ(recent_.names(), (QStringList{listName(2), listName(3), listName(1)}));
    // Names differing in case are different files.
    ASSERT_TRUE(recent_.add(listName(2).toLower()));
    EXPECT_EQ(recent_.names().size(), 4);
}

TEST_F(RecentListsTest, AnAmpersandOfANameIsShownAsItIs) {
    ASSERT_TRUE(recent_.add(QStringLiteral("/home/x/drums & bass.ALS")));
    // Qt takes a single ampersand in a caption as the mark of a shortcut key, so one in a name has
    // to be doubled to be seen.
    EXPECT_EQ(captions(), QStringList{QStringLiteral("&1 /home/x/drums && bass.ALS")});
}

TEST_F(RecentListsTest, ClickingAnEntryCallsTheHandlerWithItsName) {
    for (int number = 1; number <= 3; ++number)
        ASSERT_TRUE(recent_.add(listName(number)));
    clickEntry(1);
    EXPECT_EQ(clicked_, QStringList{listName(2)});
    // The name is not added again by the click.
    EXPECT_EQ(recent_.names(), (QStringList{listName(1), listName(2), listName(3)}));
}

TEST_F(RecentListsTest, AHandlerMayChangeTheNamesWhileItsEntryIsBeingClicked) {
    ASSERT_TRUE(recent_.add(listName(1)));
    // The handler adds a name, which rebuilds the menu while the click on one of its entries is
    // still being handled. That entry must not be destroyed under the running click.
    recent_.OnClick = [](RecentLists& sender, const QString&) { sender.add(listName(2)); };
    clickEntry(0);
    EXPECT_EQ(recent_.names(), (QStringList{listName(1), listName(2)}));
    EXPECT_EQ(captions(), (QStringList{"&1 " + listName(1), "&2 " + listName(2)}));
}

TEST_F(RecentListsTest, NamesSurviveIntoTheNextRun) {
    for (int number = 1; number <= 4; ++number)
        ASSERT_TRUE(recent_.add(listName(number)));

    SettingsFile settings(settings_.path());
    RecentLists next(settings);
    QMenu menu;
    next.setMenu(&menu);
    // Neither the constructor nor setMenu reads the file, so the menu stays off until load is
    // called.
    EXPECT_FALSE(menu.menuAction()->isEnabled());
    next.load();
    EXPECT_EQ(next.names(), recent_.names());
    EXPECT_EQ(menu.actions().size(), 4);
    EXPECT_TRUE(menu.menuAction()->isEnabled());
}

TEST_F(RecentListsTest, EmptyAndRepeatedItemsAreSkippedAndTheRestRenumbered) {
    // Item_1 is empty, Item_2 repeats Item_0 and Item_3 is absent, yet Item_4 is still read: a gap
    // does not end the list.
    writeFile(settings_.path(), "[General]\nDelay=3\nItem_0=/a.ALS\nItem_1=\nItem_2=/a.ALS\nItem_4=/b.PLS\n");
    recent_.load();
    EXPECT_EQ(recent_.names(), (QStringList{"/a.ALS", "/b.PLS"}));
    ASSERT_TRUE(recent_.save());
    // Saving writes the two names as Item_0 and Item_1, removes the leftover Item_2 and Item_4,
    // and keeps the unrelated Delay.
    EXPECT_EQ(readFile(settings_.path()), "[General]\nDelay=3\nItem_0=/a.ALS\nItem_1=/b.PLS\n");
}

TEST_F(RecentListsTest, AFailedSaveIsReportedAndTheNameStillOffered) {
    SettingsFile unwritable(dir_.filePath("Cantrevo.INI/inside.INI"));
    // A plain file stands where the path needs a folder, so the settings cannot be written,
    // whatever rights the user has.
    writeFile(dir_.filePath("Cantrevo.INI"), "a file where the folder should be");
    RecentLists recent(unwritable);
    EXPECT_FALSE(recent.add(listName(1)));
    EXPECT_EQ(recent.names(), QStringList{listName(1)});
}

} // namespace
} // namespace cantrevo
