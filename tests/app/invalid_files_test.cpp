/*
 * Works the invalid-files dialog with real mouse clicks and checks which files leave the disk,
 * which rows leave its list and which messages appear. Each test creates its files first, opens
 * the dialog on their paths, clicks, and then reads dialog.paths() and the recorded messages. The
 * tests also fix how the two delete buttons differ when a file is already gone.
 */
#include "answered_messages.h"
#include "app/invalid_files.h"
#include "permission_checks.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace cantrevo {
namespace {

using test::AnsweredMessages;

class InvalidFilesDialog : public ::testing::Test {
protected:
    QString file(const QString& name) const {
        test::writeFile(folder_.path() + u'/' + name, "x");
        return folder_.path() + u'/' + name;
    }
    // Waits until the window is exposed, because select() needs rows that have been laid out. The
    // ASSERT only leaves this helper: the calling test is marked as failed but runs on.
    void show(InvalidFiles& dialog) {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the list widget. The row must exist, since item() returns null otherwise.
    static void select(InvalidFiles& dialog, int row) {
        QListWidget* list = dialog.lbKfiles();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

    QTemporaryDir folder_;
    AnsweredMessages messages_;
};

TEST_F(InvalidFilesDialog, IsTheFormWithItsCaptionAndControls) {
    const InvalidFiles dialog({"/a.wav"});
    EXPECT_EQ(dialog.objectName(), QStringLiteral("fInvalidFiles"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Files that Cannot be Loaded or Played"));
    EXPECT_EQ(dialog.bbDeleteAll()->text(), QStringLiteral("Delete All"));
    EXPECT_EQ(dialog.bbSelected()->text(), QStringLiteral("Delete Selected"));
    EXPECT_EQ(dialog.bbOK()->objectName(), QStringLiteral("bbOK"));
    EXPECT_EQ(dialog.bbCancel()->objectName(), QStringLiteral("bbCancel"));
    EXPECT_EQ(dialog.lbKfiles()->objectName(), QStringLiteral("lbKfiles"));
    EXPECT_EQ(dialog.paths(), QStringList{"/a.wav"});
}

// Each button gets a fresh dialog, because the first click has already closed the other one.
TEST_F(InvalidFilesDialog, OkAndCancelBothCloseIt) {
    for (const bool ok : {true, false}) {
        InvalidFiles dialog({"/a.wav"});
        show(dialog);
        QTest::mouseClick(ok ? dialog.bbOK() : dialog.bbCancel(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(InvalidFilesDialog, DeleteSelectedWithoutASelectionAsksForOne) {
    InvalidFiles dialog({file("a.wav")});
    show(dialog);
    QTest::mouseClick(dialog.bbSelected(), Qt::LeftButton);
    ASSERT_EQ(messages_.asked.size(), 1U);
    EXPECT_EQ(messages_.asked[0].text, QStringLiteral("Please Select a File to delete"));
    EXPECT_EQ(messages_.asked[0].kind, MessageKind::Information);
    EXPECT_EQ(messages_.asked[0].helpContext, 313);
    EXPECT_EQ(dialog.lbKfiles()->count(), 1);
}

// Row 1 is selected so that deleting the first row by mistake would be noticed: a.wav must survive
// on disk and in the list.
TEST_F(InvalidFilesDialog, DeleteSelectedDeletesTheFileAndItsItem) {
    const QString a = file("a.wav");
    const QString b = file("b.wav");
    InvalidFiles dialog({a, b});
    show(dialog);
    select(dialog, 1);
    QTest::mouseClick(dialog.bbSelected(), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(dialog.paths(), QStringList{a});
    EXPECT_TRUE(messages_.asked.empty());
}

// A selected file that no longer exists keeps its row and gives no message. Delete All behaves
// differently and drops such rows.
TEST_F(InvalidFilesDialog, DeleteSelectedOfAMissingFileDoesNothing) {
    InvalidFiles dialog({folder_.path() + "/missing.wav"});
    show(dialog);
    select(dialog, 0);
    QTest::mouseClick(dialog.bbSelected(), Qt::LeftButton);
    EXPECT_EQ(dialog.lbKfiles()->count(), 1);
    EXPECT_TRUE(messages_.asked.empty());
}

TEST_F(InvalidFilesDialog, DeleteSelectedThatFailsSaysSoAndKeepsTheItem) {
    const QString stuck = file("ro/stuck.wav");
    test::setPermissions(folder_.path() + "/ro", 0555);
    InvalidFiles dialog({stuck});
    show(dialog);
    select(dialog, 0);
    {
        // The inner scope ends this object before the folder's permissions are restored and the
        // results are read.
        const test::PermissionChecks permissions;
        QTest::mouseClick(dialog.bbSelected(), Qt::LeftButton);
    }
    // Gives the folder its write permission back so that QTemporaryDir can remove it, ahead of the
    // ASSERT that could end the test early.
    test::setPermissions(folder_.path() + "/ro", 0755);
    EXPECT_TRUE(QFile::exists(stuck));
    EXPECT_EQ(dialog.paths(), QStringList{stuck});
    ASSERT_EQ(messages_.asked.size(), 1U);
    EXPECT_EQ(messages_.asked[0].text, QStringLiteral("Could Not Delete File"));
    EXPECT_EQ(messages_.asked[0].kind, MessageKind::Error);
    EXPECT_EQ(messages_.asked[0].helpContext, 318);
}

// A file that is already gone counts as dealt with, so its row goes without an error, just like
// that of a.wav, which is really deleted. The dialog stays open.
TEST_F(InvalidFilesDialog, DeleteAllDropsItemsOfFilesAlreadyGone) {
    InvalidFiles dialog({folder_.path() + "/missing.wav", file("a.wav")});
    show(dialog);
    QTest::mouseClick(dialog.bbDeleteAll(), Qt::LeftButton);
    EXPECT_EQ(dialog.lbKfiles()->count(), 0);
    EXPECT_TRUE(messages_.asked.empty());
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace
} // namespace cantrevo
