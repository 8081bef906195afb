#pragma once
// Message dialogs of the windows: a kind, a text, the buttons to answer with and, given a help
// context, a Help button that opens that help topic and leaves the dialog open. While a test hook is
// set it answers in place of the dialog. Main thread only.

#include <exception>
#include <functional>
#include <map>

#include <QDialog>
#include <QFlags>
#include <QString>

class QAbstractButton;
class QPushButton;

namespace cantrevo {

enum class MessageKind { Warning, Error, Information, Confirmation };

// None stands for no button: a dialog closed without one.
enum class MessageButton { None = 0x0, OK = 0x1, Yes = 0x2, No = 0x4, Cancel = 0x8 };
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

struct MessageRequest {
    MessageKind kind = MessageKind::Information;
    QString text;
    MessageButtons buttons = MessageButton::OK;
    int helpContext = 0; // 0: no Help button
    // The answer of Escape and of closing the dialog.
    MessageButton closeAnswer = MessageButton::OK;
};

// Cancel when offered, else No when offered, else OK.
MessageButton defaultCloseAnswer(MessageButtons buttons);

class MessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit MessageDialog(const MessageRequest& request, QWidget* parent = nullptr);

    // The button that closed the dialog, or the close answer after Escape or closing it.
    MessageButton answer() const { return answer_; }
    // The dialog's button for that answer; nullptr when it is not offered.
    QPushButton* button(MessageButton which) const;
    QPushButton* helpButton() const { return helpButton_; }

    void reject() override;

private:
    void buttonClicked(QAbstractButton* clicked);

    MessageRequest request_;
    MessageButton answer_ = MessageButton::None;
    std::map<MessageButton, QPushButton*> buttons_;
    QPushButton* helpButton_ = nullptr;
};

// Shows the message modally and returns the answer. Escape or closing the dialog answers
// closeAnswer; None there stands for defaultCloseAnswer(buttons).
MessageButton showMessage(QWidget* parent, MessageKind kind, const QString& text, MessageButtons buttons,
                          int helpContext = 0, MessageButton closeAnswer = MessageButton::None);

// Shows the error's text in an error message with an OK button: the display of an error that no
// message of the caller's own covers.
void showError(QWidget* parent, const std::exception& error);

// While set, the hook answers every message instead of a dialog; an answer of None stands for the
// dialog being closed. Returns the hook it replaces.
using MessageHook = std::function<MessageButton(const MessageRequest& request)>;
MessageHook setMessageHook(MessageHook hook);

// What the Help button does with the dialog's help context, at first showHelp; returns the handler
// it replaces.
using MessageHelpHandler = std::function<void(int helpContext)>;
MessageHelpHandler setMessageHelpHandler(MessageHelpHandler handler);

} // namespace cantrevo
