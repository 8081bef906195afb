#include "../named_cases.h"
#include "../qstring_printer.h"
#include "dialogs/select_print.h"
#include "print_hooks.h"
#include "window_stand_in.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

namespace cantrevo {
namespace {

using named_cases::PrintTo;

// Waits for the window to be exposed, since its layout and screen position are settled only then
// and the clicks depend on both. A failed wait ends this helper alone, not the calling test.
void show(SelectPrint& dialog) {
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
}

TEST(ListChoiceDialog, IsTheSmallToolWindowWithItsCaptionAndButtons) {
    test::WindowStandIn window;
    // The dialog is never shown here, so all of this has to hold straight from construction.
    const SelectPrint dialog(window);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("fSelectPrint"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select List to Print"));
    EXPECT_EQ(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    // Equal minimum and maximum sizes would pin the window, so this says that it can be resized.
    EXPECT_NE(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.rgPrintList()->objectName(), QStringLiteral("rgPrintList"));
    EXPECT_EQ(dialog.rbAuditionList()->text(), QStringLiteral("Audition List"));
    EXPECT_EQ(dialog.rbPassedList()->text(), QStringLiteral("Passed List"));
    EXPECT_TRUE(dialog.rgPrintList()->isAncestorOf(dialog.rbAuditionList()));
    EXPECT_TRUE(dialog.rgPrintList()->isAncestorOf(dialog.rbPassedList()));
    EXPECT_EQ(dialog.bbOK()->objectName(), QStringLiteral("bbOK"));
    EXPECT_EQ(dialog.bbOK()->text(), QStringLiteral("  Print"));
    EXPECT_TRUE(dialog.bbOK()->isDefault());
    EXPECT_EQ(dialog.bbCancel()->objectName(), QStringLiteral("bbCancel"));
    EXPECT_EQ(dialog.bbCancel()->text(), QStringLiteral("Cancel"));
}

TEST(ListChoiceDialog, OpensWithTheAuditionListChosenInTheMiddleOfTheScreen) {
    test::WindowStandIn window;
    // The window starts with the other list, so Audition being checked below cannot come from the
    // window's earlier choice.
    window.setPrintAudition(WindowList::Passed);
    SelectPrint dialog(window, window.window());
    show(dialog);
    EXPECT_TRUE(dialog.rbAuditionList()->isChecked());
    EXPECT_FALSE(dialog.rbPassedList()->isChecked());
    EXPECT_EQ(dialog.chosenList(), WindowList::Audition);
    // The available geometry leaves out panels and taskbars. The distance is the sum of both
    // offsets: 3 across and 5 down passes at 8, while 5 and 5 gives 10 and fails.
    const QPoint middle = dialog.screen()->availableGeometry().center();
    // Give or take the window's frame.
    EXPECT_LE((dialog.geometry().center() - middle).manhattanLength(), 8);
}

// How a person closes the dialog: the list clicked first (if any), then the closing key or button.
enum class Close { PrintButton, ReturnKey, CancelButton, EscapeKey };

// One way through the dialog. clicked points to the getter of the radio button to click, or is
// null to leave the choice as opened. chosen is the list the dialog holds when it closes, even in
// the rows that cancel.
struct CloseCase {
    const char* name;
    QRadioButton* (SelectPrint::*clicked)() const;
    Close close;
    int result;
    WindowList chosen;
};

class ClosingTheListChoice : public ::testing::TestWithParam<CloseCase> {};

TEST_P(ClosingTheListChoice, SetsTheListToPrintOnlyWhenPrintIsPressed) {
    const CloseCase& c = GetParam();
    test::WindowStandIn window;
    // Neither list as the earlier choice would show a change the dialog did not make.
    window.setPrintAudition(c.chosen == WindowList::Audition ? WindowList::Passed : WindowList::Audition);
    // Always the opposite of c.chosen. For the Escape row chosen is Passed, so before is Audition
    // and has to be Audition still after the dialog closes.
    const WindowList before = window.printAudition();
    SelectPrint dialog(window);
    show(dialog);
    // The getter is reached through a member pointer, so the row can be written before any dialog
    // exists.
    if (c.clicked != nullptr)
        test::clickRadioButton((dialog.*c.clicked)());
    switch (c.close) {
    case Close::PrintButton:
        QTest::mouseClick(dialog.bbOK(), Qt::LeftButton);
        break;
    case Close::ReturnKey:
        // The key goes to the dialog itself, which passes Return on to its default button, bbOK.
        QTest::keyClick(&dialog, Qt::Key_Return);
        break;
    case Close::CancelButton:
        QTest::mouseClick(dialog.bbCancel(), Qt::LeftButton);
        break;
    case Close::EscapeKey:
        QTest::keyClick(&dialog, Qt::Key_Escape);
        break;
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), c.result);
    // Accepting has to change the window's list, because the two values differ by construction.
    // Rejecting has to leave it alone even though the other radio button was clicked.
    EXPECT_EQ(window.printAudition(), c.result == QDialog::Accepted ? c.chosen : before);
}

// The rows that cancel click Passed first, so they would catch a dialog that stored the choice at
// the click instead of at Print.
INSTANTIATE_TEST_SUITE_P(
    ByHand, ClosingTheListChoice,
    ::testing::Values(CloseCase{"PrintAsOpenedChoosesTheAuditionList", nullptr, Close::PrintButton,
                                QDialog::Accepted, WindowList::Audition},
                      CloseCase{"PrintAfterClickingPassedListChoosesThePassedList",
                                &SelectPrint::rbPassedList, Close::PrintButton, QDialog::Accepted,
                                WindowList::Passed},
                      CloseCase{"PrintAfterClickingBackToAuditionListChoosesTheAuditionList",
                                &SelectPrint::rbAuditionList, Close::PrintButton, QDialog::Accepted,
                                WindowList::Audition},
                      CloseCase{"ReturnPressesPrint", &SelectPrint::rbPassedList, Close::ReturnKey,
                                QDialog::Accepted, WindowList::Passed},
                      CloseCase{"CancelKeepsTheEarlierChoice", &SelectPrint::rbPassedList,
                                Close::CancelButton, QDialog::Rejected, WindowList::Passed},
                      CloseCase{"EscapeKeepsTheEarlierChoice", &SelectPrint::rbPassedList, Close::EscapeKey,
                                QDialog::Rejected, WindowList::Passed}),
    named_cases::CaseName());

} // namespace
} // namespace cantrevo
