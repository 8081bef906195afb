#include "components/message_dialog.h"

#include "components/help_window.h"

#include <algorithm>
#include <array>
#include <utility>

#include <QApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

namespace cantrevo {

namespace {

MessageHook& messageHook() {
    static MessageHook hook;
    return hook;
}

// Starts as showHelp, so Help buttons open the help window without any setup.
MessageHelpHandler& helpHandler() {
    static MessageHelpHandler handler = showHelp;
    return handler;
}

struct KindLook {
    const char* title;
    QStyle::StandardPixmap icon;
};

// The switch has no default, so a compiler can warn about a kind that is missing here; the last
// return covers values outside the enum.
KindLook lookOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning:
        return {"Warning", QStyle::SP_MessageBoxWarning};
    case MessageKind::Error:
        return {"Error", QStyle::SP_MessageBoxCritical};
    case MessageKind::Information:
        return {"Information", QStyle::SP_MessageBoxInformation};
    case MessageKind::Confirmation:
        return {"Confirm", QStyle::SP_MessageBoxQuestion};
    }
    return {"Information", QStyle::SP_MessageBoxInformation};
}

// The answers in the order a person reads them, each with the standard button that shows it.
constexpr std::array<std::pair<MessageButton, QDialogButtonBox::StandardButton>, 4> answerButtons{{
    {MessageButton::OK, QDialogButtonBox::Ok},
    {MessageButton::Yes, QDialogButtonBox::Yes},
    {MessageButton::No, QDialogButtonBox::No},
    {MessageButton::Cancel, QDialogButtonBox::Cancel},
}};

// The most room the text may take: half the available area of the screen the dialog opens on.
QSize textRoom(const QWidget* parent) {
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen != nullptr ? screen->availableGeometry().size() : QSize(800, 600);
    return {std::max(available.width() / 2, 300), std::max(available.height() / 2, 200)};
}

// The message as a label, wrapped where it would be wider than the room. Text that still does not
// fit (a name longer than the room is wide, or more lines than it holds) goes into a read-only text
// view that wraps anywhere and scrolls, so that the whole text stays on screen and can be selected.
QWidget* messageText(const QString& message, QSize room) {
    auto* label = new QLabel(message);
    label->setObjectName(QStringLiteral("text"));
    // Paths and user texts are shown as they are, never taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QSize natural = label->sizeHint();
    if (natural.width() <= room.width() && natural.height() <= room.height())
        return label;
    if (natural.width() > room.width()) {
        label->setWordWrap(true);
        if (label->minimumSizeHint().width() <= room.width() &&
            label->heightForWidth(room.width()) <= room.height()) {
            label->setFixedWidth(room.width());
            label->setMinimumHeight(label->heightForWidth(room.width()));
            return label;
        }
    }
    delete label;
    auto* view = new QTextEdit;
    view->setObjectName(QStringLiteral("text"));
    view->setReadOnly(true);
    view->setAcceptRichText(false);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view->setPlainText(message);
    view->setFrameShape(QFrame::NoFrame);
    view->viewport()->setAutoFillBackground(false);
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    const int width = std::min(room.width(), natural.width() + scrollBar + 2 * view->frameWidth() + 8);
    // The text keeps one width, so that its height is known before the view is laid out.
    view->setLineWrapMode(QTextEdit::FixedPixelWidth);
    view->setLineWrapColumnOrWidth(width - scrollBar - 2 * view->frameWidth());
    view->document()->setTextWidth(width - scrollBar - 2 * view->frameWidth());
    const int textHeight = static_cast<int>(view->document()->size().height()) + 2 * view->frameWidth();
    view->setFixedSize(width, std::min(textHeight, room.height()));
    return view;
}

} // namespace

// Yes, No and Cancel together give Cancel; Yes and No give No. Yes is never the result, so closing
// a question does not agree to it.
MessageButton defaultCloseAnswer(MessageButtons buttons) {
    if (buttons.testFlag(MessageButton::Cancel))
        return MessageButton::Cancel;
    if (buttons.testFlag(MessageButton::No))
        return MessageButton::No;
    return MessageButton::OK;
}

MessageDialog::MessageDialog(const MessageRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    const KindLook look = lookOf(request.kind);
    setWindowTitle(QString::fromLatin1(look.title));

    auto* icon = new QLabel;
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(look.icon, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    QWidget* text = messageText(request.text, textRoom(parent));

    auto* box = new QDialogButtonBox;
    QPushButton* first = nullptr;
    for (const auto& [answer, standard] : answerButtons) {
        if (!request.buttons.testFlag(answer))
            continue;
        QPushButton* pushButton = box->addButton(standard);
        buttons_[answer] = pushButton;
        if (first == nullptr)
            first = pushButton;
    }
    if (request.helpContext != 0)
        helpButton_ = box->addButton(QDialogButtonBox::Help);
    connect(box, &QDialogButtonBox::clicked, this, &MessageDialog::buttonClicked);
    if (first != nullptr) {
        first->setDefault(true);
        first->setFocus();
    }

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    // A text view has its own size and sits beside the icon, as a label's text does.
    if (qobject_cast<QLabel*>(text) != nullptr)
        top->addWidget(text, 1);
    else
        top->addWidget(text, 1, Qt::AlignLeft | Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(box);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QPushButton* MessageDialog::button(MessageButton which) const {
    const auto found = buttons_.find(which);
    return found == buttons_.end() ? nullptr : found->second;
}

void MessageDialog::buttonClicked(QAbstractButton* clicked) {
    // Returns without touching answer_, so the dialog stays open and can still be answered.
    if (clicked == helpButton_) {
        if (const MessageHelpHandler& handler = helpHandler())
            handler(request_.helpContext);
        return;
    }
    for (const auto& [answer, pushButton] : buttons_) {
        if (pushButton == clicked) {
            // Every answer ends in accept(), even No and Cancel, so the dialog's result code does
            // not tell them apart; answer() does. It is set first, so that it is ready when
            // accept() emits its signals.
            answer_ = answer;
            accept();
            return;
        }
    }
}

// QDialog calls this for Escape and for closing the window.
void MessageDialog::reject() {
    answer_ = request_.closeAnswer;
    QDialog::reject();
}

MessageButton showMessage(QWidget* parent, MessageKind kind, const QString& text, MessageButtons buttons,
                          int helpContext, MessageButton closeAnswer) {
    // The close answer is settled before the hook runs, so a hook sees the same request that the
    // dialog would get.
    MessageRequest request{kind, text, buttons, helpContext,
                           closeAnswer == MessageButton::None ? defaultCloseAnswer(buttons) : closeAnswer};
    if (const MessageHook& hook = messageHook()) {
        const MessageButton answer = hook(request);
        return answer == MessageButton::None ? request.closeAnswer : answer;
    }
    MessageDialog dialog(request, parent != nullptr ? parent : QApplication::activeWindow());
    dialog.exec();
    // A dialog ended from outside (its parent going) counts as closed.
    return dialog.answer() == MessageButton::None ? request.closeAnswer : dialog.answer();
}

void showError(QWidget* parent, const std::exception& error) {
    // The text is read as UTF-8, and the answer is dropped because OK is the only button.
    showMessage(parent, MessageKind::Error, QString::fromUtf8(error.what()), MessageButton::OK);
}

// An empty hook brings the real dialogs back.
MessageHook setMessageHook(MessageHook hook) {
    return std::exchange(messageHook(), std::move(hook));
}

// With an empty handler the Help button is still shown but does nothing.
MessageHelpHandler setMessageHelpHandler(MessageHelpHandler handler) {
    return std::exchange(helpHandler(), std::move(handler));
}

} // namespace cantrevo
