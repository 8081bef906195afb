/*
 * Builds message requests, hands them to a dialog and drives it with simulated clicks, keys and
 * window closing, then reads back the answer it recorded. Simulated input is delivered directly,
 * so most tests need no running event loop. The last tests go through showMessage instead, either
 * with a hook answering in place of the dialog or with a click queued for the modal loop. The hook
 * and the help handler outlive a single test, so their fixtures undo them in their destructors.
 */
#include "../named_cases.h"
#include "components/message_dialog.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace cantrevo {
namespace {

using named_cases::CaseName;
using named_cases::PrintTo;

// The defaults matter to the callers: help context 0 gives a dialog without a help button, and the
// close answer is OK even when OK is not among the buttons. A test that depends on closing
// therefore has to pass its own close answer.
MessageRequest request(MessageButtons buttons, int helpContext = 0,
                       MessageButton closeAnswer = MessageButton::OK) {
    return {MessageKind::Confirmation, QStringLiteral("Merge?"), buttons, helpContext, closeAnswer};
}

struct KindCase {
    const char* name;
    MessageKind kind;
    const char* title;
};

class MessageDialogKind : public ::testing::TestWithParam<KindCase> {};

// The title is not simply the name of the kind: Confirmation is titled "Confirm". The kind set by
// request() is overwritten before the dialog is built, since the dialog takes its title from the
// request it is constructed with.
TEST_P(MessageDialogKind, IsTitledByItsKind) {
    MessageRequest message = request(MessageButton::OK);
    message.kind = GetParam().kind;
    const MessageDialog dialog(message);
    EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(GetParam().title));
}

INSTANTIATE_TEST_SUITE_P(Kinds, MessageDialogKind,
                         ::testing::Values(KindCase{"Warning", MessageKind::Warning, "Warning"},
                                           KindCase{"Error", MessageKind::Error, "Error"},
                                           KindCase{"Information", MessageKind::Information, "Information"},
                                           KindCase{"Confirmation", MessageKind::Confirmation, "Confirm"}),
                         CaseName());

// The clicked button has to be among buttons, because button() gives nullptr for one that was not
// asked for.
struct AnswerCase {
    const char* name;
    MessageButtons buttons;
    MessageButton clicked;
};

class MessageDialogAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(MessageDialogAnswer, IsTheButtonClickedAndTheDialogCloses) {
    // Yes is the close answer so that the other rows can tell a click from a closing: clicking No
    // has to give No, where a dialog that fell back on its close answer would give Yes.
    MessageDialog dialog(request(GetParam().buttons, 310, MessageButton::Yes));
    dialog.show();
    QTest::mouseClick(dialog.button(GetParam().clicked), Qt::LeftButton);
    EXPECT_EQ(dialog.answer(), GetParam().clicked);
    EXPECT_FALSE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, MessageDialogAnswer,
    ::testing::Values(AnswerCase{"OkOfOk", MessageButton::OK, MessageButton::OK},
                      AnswerCase{"YesOfYesNo", MessageButton::Yes | MessageButton::No, MessageButton::Yes},
                      AnswerCase{"NoOfYesNo", MessageButton::Yes | MessageButton::No, MessageButton::No},
                      AnswerCase{"CancelOfYesNoCancel",
                                 MessageButton::Yes | MessageButton::No | MessageButton::Cancel,
                                 MessageButton::Cancel}),
    CaseName());

TEST(MessageDialog, OffersOnlyTheButtonsAskedFor) {
    const MessageDialog dialog(request(MessageButton::Yes | MessageButton::No));
    EXPECT_NE(dialog.button(MessageButton::Yes), nullptr);
    EXPECT_NE(dialog.button(MessageButton::No), nullptr);
    EXPECT_EQ(dialog.button(MessageButton::OK), nullptr);
    EXPECT_EQ(dialog.button(MessageButton::Cancel), nullptr);
    // No help button, because request() was left at help context 0.
    EXPECT_EQ(dialog.helpButton(), nullptr);
}

TEST(MessageDialog, ShowsItsTextAsPlainTextWithLineBreaks) {
    MessageRequest message = request(MessageButton::OK);
    // As rich text the tag would vanish and the line break would fold into a space. QLabel::text()
    // returns the source string in either format, so the check of textFormat() is the one that
    // rules out markup being interpreted.
    message.text = QStringLiteral("<b>/x/a.wav</b>\nsecond line");
    const MessageDialog dialog(message);
    const auto* text = dialog.findChild<QLabel*>(QStringLiteral("text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), message.text);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
}

// The whole text of the dialog's text widget, a label or a text view.
QString shownText(const MessageDialog& dialog) {
    // Both kinds of widget carry the object name "text", so the type given to findChild decides
    // which one is found. With neither present the result is empty and differs from the long texts
    // compared with it.
    if (const auto* label = dialog.findChild<QLabel*>(QStringLiteral("text")))
        return label->text();
    if (const auto* view = dialog.findChild<QTextEdit*>(QStringLiteral("text")))
        return view->toPlainText();
    return {};
}

// Numbers are padded to four digits, so a folder adds 11 characters: count 2 gives
// "/folder0000/folder0001", and 370 gives 4070 characters.
QString manyFolders(int count) {
    QString path;
    for (int i = 0; i < count; ++i)
        path += QStringLiteral("/folder%1").arg(i, 4, 10, QLatin1Char('0'));
    return path;
}

struct LongTextCase {
    const char* name;
    QString text;
};

class MessageDialogLongText : public ::testing::TestWithParam<LongTextCase> {};

TEST_P(MessageDialogLongText, FitsTheScreenWithItsButtonsAndKeepsTheWholeTextSelectable) {
    MessageRequest message = request(MessageButton::Yes | MessageButton::No, 310);
    message.text = GetParam().text;
    MessageDialog dialog(message);
    dialog.show();
    // The frame around a window is known once the window system has shown it, so frameGeometry()
    // is measured after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect available = dialog.screen()->availableGeometry();
    EXPECT_LE(dialog.frameGeometry().width(), available.width());
    EXPECT_LE(dialog.frameGeometry().height(), available.height());
    // A button's own rectangle starts at (0, 0), so its corner is mapped into dialog coordinates
    // first. contains() then demands the whole button, not just a part of it.
    for (QPushButton* button :
         {dialog.button(MessageButton::Yes), dialog.button(MessageButton::No), dialog.helpButton()}) {
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(dialog.rect().contains(QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size())))
            << button->text().toStdString();
    }
    EXPECT_EQ(shownText(dialog), message.text);
    auto* text = dialog.findChild<QWidget*>(QStringLiteral("text"));
    ASSERT_NE(text, nullptr);
    // A QLabel lets its text be selected by mouse when this flag is set. The cast gives nullptr
    // when the text widget is something other than a label, and the flag is then not asked for.
    const auto* label = qobject_cast<QLabel*>(text);
    EXPECT_TRUE(label == nullptr || label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
}

// The rows strain the layout in different ways: 4093 characters in one path, a run of 250 letters
// with no place to break, and 401 lines, the first of them empty because the path starts with a
// slash.
INSTANTIATE_TEST_SUITE_P(Texts, MessageDialogLongText,
                         ::testing::Values(LongTextCase{"PathOfFourThousandCharacters",
                                                        QStringLiteral("Cannot open file ") +
                                                            manyFolders(370) + QStringLiteral("/a.ALS")},
                                           LongTextCase{"NameLongerThanTheScreenIsWide",
                                                        QStringLiteral("Cannot open file /x/") +
                                                            QString(250, u'n') + QStringLiteral(".wav")},
                                           LongTextCase{"MoreLinesThanTheScreenHolds",
                                                        manyFolders(400).replace(u'/', u'\n')}),
                         CaseName());

// The buttons are combined as flags, which carry no order, so the first button is a matter of the
// dialog's own arrangement, not of the order written here.
TEST(MessageDialog, MakesTheFirstButtonTheDefault) {
    const MessageDialog dialog(request(MessageButton::Yes | MessageButton::No | MessageButton::Cancel));
    EXPECT_TRUE(dialog.button(MessageButton::Yes)->isDefault());
    EXPECT_FALSE(dialog.button(MessageButton::No)->isDefault());
}

struct CloseCase {
    const char* name;
    MessageButtons buttons;
    MessageButton named; // None: the default rule
    MessageButton expected;
};

class MessageDialogClose : public ::testing::TestWithParam<CloseCase> {
protected:
    // None is resolved here, before the request is made, so those rows test defaultCloseAnswer()
    // together with the dialog: Yes and No give No, and adding Cancel gives Cancel.
    MessageRequest closing() const {
        const CloseCase& c = GetParam();
        return request(c.buttons, 0,
                       c.named == MessageButton::None ? defaultCloseAnswer(c.buttons) : c.named);
    }
};

TEST_P(MessageDialogClose, EscapeAnswersTheCloseAnswer) {
    MessageDialog dialog(closing());
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.answer(), GetParam().expected);
    EXPECT_FALSE(dialog.isVisible());
}

// Closing arrives as a close event instead of a key press, a second route that has to end in the
// same answer as Escape.
TEST_P(MessageDialogClose, ClosingTheWindowAnswersTheCloseAnswer) {
    MessageDialog dialog(closing());
    dialog.show();
    dialog.close();
    EXPECT_EQ(dialog.answer(), GetParam().expected);
}

// The last row separates the named answer from the rule: for Yes and No the rule gives No, but the
// request names Yes, so Yes is expected.
INSTANTIATE_TEST_SUITE_P(
    Answers, MessageDialogClose,
    ::testing::Values(CloseCase{"OkOnlyAnswersOk", MessageButton::OK, MessageButton::None, MessageButton::OK},
                      CloseCase{"YesNoAnswersNo", MessageButton::Yes | MessageButton::No, MessageButton::None,
                                MessageButton::No},
                      CloseCase{"YesNoCancelAnswersCancel",
                                MessageButton::Yes | MessageButton::No | MessageButton::Cancel,
                                MessageButton::None, MessageButton::Cancel},
                      CloseCase{"YesNoNamedYesAnswersYes", MessageButton::Yes | MessageButton::No,
                                MessageButton::Yes, MessageButton::Yes}),
    CaseName());

// The destructor body runs before the members are destroyed, so the handler that captures this is
// uninstalled while opened_ still exists.
class MessageHelp : public ::testing::Test {
protected:
    ~MessageHelp() override { setMessageHelpHandler(std::move(previous_)); }

    QList<int> opened_;
    // Installing the handler returns the former one, kept for the destructor. It must stay
    // declared after opened_, which the new handler appends to.
    MessageHelpHandler previous_ = setMessageHelpHandler([this](int context) { opened_.append(context); });
};

TEST_F(MessageHelp, ButtonOpensTheHelpContextAndLeavesTheDialogOpen) {
    MessageDialog dialog(request(MessageButton::Yes | MessageButton::No, 310));
    dialog.show();
    ASSERT_NE(dialog.helpButton(), nullptr);
    QTest::mouseClick(dialog.helpButton(), Qt::LeftButton);
    EXPECT_EQ(opened_, QList<int>{310});
    EXPECT_TRUE(dialog.isVisible());
    // Asking for help is no answer, so the dialog still reports None.
    EXPECT_EQ(dialog.answer(), MessageButton::None);
}

// Without this reset a later showMessage, such as the one in the ShowMessage test, would be
// answered by a leftover hook and show no dialog.
class MessageHookTest : public ::testing::Test {
protected:
    ~MessageHookTest() override { setMessageHook(nullptr); }
};

TEST_F(MessageHookTest, AnswersInPlaceOfTheDialogAndSeesTheWholeRequest) {
    MessageRequest seen;
    // The hook refers to the local variable seen, so it must not be called after this test body
    // ends.
    setMessageHook([&](const MessageRequest& asked) {
        seen = asked;
        return MessageButton::No;
    });
    const MessageButton answer = showMessage(nullptr, MessageKind::Error, QStringLiteral("Failed"),
                                             MessageButton::Yes | MessageButton::No, 318);
    EXPECT_EQ(answer, MessageButton::No);
    EXPECT_EQ(seen.kind, MessageKind::Error);
    EXPECT_EQ(seen.text, QStringLiteral("Failed"));
    EXPECT_EQ(seen.buttons, MessageButton::Yes | MessageButton::No);
    EXPECT_EQ(seen.helpContext, 318);
    // The caller named no close answer, so the request carries the default for Yes and No.
    EXPECT_EQ(seen.closeAnswer, MessageButton::No);
}

// None from the hook stands for closing without a button. The caller's Yes differs from the
// default No, which shows whose choice is used.
TEST_F(MessageHookTest, ClosingThroughTheHookGivesTheCallersCloseAnswer) {
    setMessageHook([](const MessageRequest&) { return MessageButton::None; });
    EXPECT_EQ(showMessage(nullptr, MessageKind::Confirmation, QStringLiteral("Merge?"),
                          MessageButton::Yes | MessageButton::No, 310, MessageButton::Yes),
              MessageButton::Yes);
}

TEST(ShowMessage, ShowsAModalDialogAndReturnsTheButtonPressed) {
    // showMessage blocks until the dialog is answered, so the click is queued beforehand. The zero
    // timer fires once the modal loop runs, when the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->button(MessageButton::No), Qt::LeftButton);
    });
    EXPECT_EQ(showMessage(nullptr, MessageKind::Confirmation, QStringLiteral("Delete?"),
                          MessageButton::Yes | MessageButton::No, 317),
              MessageButton::No);
}

} // namespace
} // namespace cantrevo
