// The mixer program's file dialog: it lists the executable files alone until the user asks for
// every file.
#include "../qstring_printer.h"
#include "dialogs/program_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

namespace cantrevo {
namespace {

// Every test gets a fresh fixture, hence its own folder and dialog. folder_ is declared before
// dialog_, so the dialog is destroyed first and never outlives the folder it shows.
class ProgramDialog : public ::testing::Test {
protected:
    // The fatal checks sit in make() because ASSERT_TRUE needs a function returning void, which a
    // constructor is not. A failed one ends that make() call alone.
    ProgramDialog() {
        make(QStringLiteral("mixer"), true);
        make(QStringLiteral("notes.txt"), false);
        // A folder among the files shows that the executables filter leaves folders in the list.
        QDir(folder_.path()).mkdir(QStringLiteral("more"));
        dialog_ =
            programDialog(nullptr, QStringLiteral("Select Mixer Application"), folder_.filePath("mixer"));
    }

    void make(const QString& name, bool executable) {
        QFile file(folder_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        // The permissions are set outright, whatever the process's umask gave the new file:
        // notes.txt ends as 0600 and mixer as 0700.
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        ASSERT_TRUE(file.setPermissions(permissions));
    }

    // The names the dialog's file list shows, once it has read the folder.
    QStringList listed() {
        // Qt's own file dialog gives its widgets these object names. A native dialog has no such
        // children, which the null check turns into a readable mismatch.
        auto* view = dialog_->findChild<QListView*>(QStringLiteral("listView"));
        if (view == nullptr)
            return {QStringLiteral("<no file list>")};
        QStringList names;
        // The model is a tree of the file system, so the rows are counted below the view's root,
        // the folder on show.
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            names << view->model()->index(row, 0, view->rootIndex()).data().toString();
        names.sort();
        return names;
    }

    QTemporaryDir folder_;
    std::unique_ptr<QFileDialog> dialog_;
};

TEST_F(ProgramDialog, ChoosesOneExistingFileUnderItsTitleStartingAtTheProgramGiven) {
    EXPECT_EQ(dialog_->windowTitle(), "Select Mixer Application");
    EXPECT_EQ(dialog_->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog_->nameFilters(), (QStringList{"Executables (*)", "All Files (*)"}));
    EXPECT_EQ(dialog_->selectedNameFilter(), "Executables (*)");
    EXPECT_EQ(dialog_->directory().absolutePath(), QDir(folder_.path()).absolutePath());
    dialog_->show();
    EXPECT_EQ(dialog_->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), "mixer");
}

TEST_F(ProgramDialog, ListsTheExecutablesAndFoldersUntilAllFilesIsChosen) {
    dialog_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    const QStringList executables{"mixer", "more"};
    // The file model reads the folder in the background, so the list is polled for up to five
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == executables; }, 5000))
        << listed().join(u' ').toStdString();

    auto* types = dialog_->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    types->setFocus();
    // A key press moves the combo box to its second entry as a user's choice would.
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_EQ(types->currentText(), "All Files (*)");
    const QStringList everything{"mixer", "more", "notes.txt"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed() == everything; }, 5000))
        << listed().join(u' ').toStdString();
}

} // namespace
} // namespace cantrevo
