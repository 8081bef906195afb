#pragma once
// Records the messages a test's code shows and answers them in order, in place of the dialogs.

#include "../qstring_printer.h"
#include "components/message_dialog.h"

#include <deque>
#include <functional>
#include <vector>

#include <QString>

namespace cantrevo::test {

class AnsweredMessages {
public:
    AnsweredMessages() {
        previous_ = setMessageHook([this](const MessageRequest& request) {
            asked.push_back(request);
            if (onAsked)
                onAsked(request);
            if (answers_.empty())
                return MessageButton::OK;
            const MessageButton answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    }
    ~AnsweredMessages() { setMessageHook(std::move(previous_)); }
    AnsweredMessages(const AnsweredMessages&) = delete;
    AnsweredMessages& operator=(const AnsweredMessages&) = delete;

    // The answers of the next messages, in order; None closes the message. Without one, OK.
    void answer(MessageButton next) { answers_.push_back(next); }

    QStringList texts() const {
        QStringList result;
        for (const MessageRequest& request : asked)
            result.append(request.text);
        return result;
    }

    std::vector<MessageRequest> asked;
    // Hears every message as it is asked, in the order of what else the test records.
    std::function<void(const MessageRequest&)> onAsked;

private:
    std::deque<MessageButton> answers_;
    MessageHook previous_;
};

} // namespace cantrevo::test
