#include "components/message_dialog.h"

#include "components/help_window.h"

#include <array>
#include <utility>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace cantrevo {

namespace {

MessageHook& messageHook() {
    static MessageHook hook;
    return hook;
}

constexpr std::array<std::pair<MessageButton, QMessageBox::StandardButton>, 4> answerButtons{{
    {MessageButton::OK, QMessageBox::Ok},
    {MessageButton::Yes, QMessageBox::Yes},
    {MessageButton::No, QMessageBox::No},
    {MessageButton::Cancel, QMessageBox::Cancel},
}};

QMessageBox::Icon iconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Confirmation:
        return QMessageBox::Question;
    case MessageKind::Information:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

MessageButton defaultCloseAnswer(MessageButtons buttons) {
    if (buttons.testFlag(MessageButton::Cancel))
        return MessageButton::Cancel;
    if (buttons.testFlag(MessageButton::No))
        return MessageButton::No;
    return MessageButton::OK;
}

MessageButton showMessage(QWidget* parent, MessageKind kind, const QString& text, MessageButtons buttons,
                          int helpContext, MessageButton closeAnswer) {
    const MessageRequest request{kind, text, buttons, helpContext,
                                 closeAnswer == MessageButton::None ? defaultCloseAnswer(buttons)
                                                                    : closeAnswer};
    if (const MessageHook& hook = messageHook()) {
        const MessageButton answer = hook(request);
        return answer == MessageButton::None ? request.closeAnswer : answer;
    }
    QMessageBox box(iconOf(kind), QApplication::applicationDisplayName(), text, QMessageBox::NoButton,
                    parent != nullptr ? parent : QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    for (const auto& [answer, standard] : answerButtons) {
        if (buttons.testFlag(answer))
            box.addButton(standard);
    }
    if (helpContext != 0) {
        QPushButton* help = box.addButton(QMessageBox::Help);
        // The Help button opens the topic and leaves the message open.
        help->disconnect();
        QObject::connect(help, &QPushButton::clicked,
                         [helpContext] { helpWindow().showContext(helpContext); });
    }
    box.exec();
    for (const auto& [answer, standard] : answerButtons) {
        if (box.clickedButton() != nullptr && box.clickedButton() == box.button(standard))
            return answer;
    }
    return request.closeAnswer;
}

MessageHook setMessageHook(MessageHook hook) {
    return std::exchange(messageHook(), std::move(hook));
}

} // namespace cantrevo
