/*
 * Checks that a folder field's browse action asks a replaceable chooser for a folder and takes
 * over the answer. ChooserScript installs itself as that chooser in place of a real dialog,
 * records the parent, title and start folder it is given, and puts the former chooser back when it
 * goes out of scope.
 */
#include "widgets/folder_edit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QString>

namespace cantrevo {
namespace {

// Answers the folder dialog with a fixed choice and keeps what it was asked.
class ChooserScript {
public:
    explicit ChooserScript(QString choice) : choice_(std::move(choice)) {
        // The lambda holds this, so the script must stay at one address while installed; that is
        // why copying is deleted below.
        previous_ =
            FolderEdit::setChooser([this](QWidget* parent, const QString& title, const QString& start) {
                askedParent = parent;
                askedTitle = title;
                askedStart = start;
                ++calls;
                return choice_;
            });
    }
    // The chooser is set through a static function and outlives any one field, so leaving it in
    // place would let later calls reach a destroyed script.
    ~ChooserScript() { FolderEdit::setChooser(std::move(previous_)); }
    ChooserScript(const ChooserScript&) = delete;
    ChooserScript& operator=(const ChooserScript&) = delete;

    QWidget* askedParent = nullptr;
    QString askedTitle;
    QString askedStart;
    int calls = 0;

private:
    QString choice_;
    FolderEdit::Chooser previous_;
};

TEST(FolderEdit, BrowseOpensTheFolderDialogAtTheFolderShownUnderItsTitle) {
    FolderEdit edit;
    edit.setDialogTitle("Select Destination Directory");
    edit.setText("/music/in");
    ChooserScript chooser("/music/out");
    // The spy starts after setText, so the single change it counts comes from the browse action.
    QSignalSpy changed(&edit, &QLineEdit::textChanged);
    edit.browseAction()->trigger();
    EXPECT_EQ(chooser.calls, 1);
    EXPECT_EQ(chooser.askedParent, &edit);
    EXPECT_EQ(chooser.askedTitle, "Select Destination Directory");
    EXPECT_EQ(chooser.askedStart, "/music/in");
    EXPECT_EQ(edit.text(), "/music/out");
    EXPECT_EQ(changed.count(), 1);
}

TEST(FolderEdit, ACancelledDialogKeepsTheText) {
    FolderEdit edit;
    edit.setText("/music/in");
    ChooserScript chooser("");
    edit.browseAction()->trigger();
    EXPECT_EQ(edit.text(), "/music/in");
}

} // namespace
} // namespace cantrevo
