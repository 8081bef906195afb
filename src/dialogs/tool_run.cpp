#include "components/help_topics.h"
#include "components/message_dialog.h"
#include "components/message_texts.h"
#include "dialogs/main_window_access.h"
#include "dialogs/tool_run_p.h"
#include "platform/events/message_loop.h"

#include <thread>

#include <QEventLoop>
#include <QFileInfo>
#include <QString>

namespace cantrevo {

ToolRun::ToolRun(MainWindowAccess& window) : window_(window) {
    window_.setToolRunning(true);
}

ToolRun::~ToolRun() {
    window_.setToolRunning(false);
}

bool ToolRun::stopWanted() const {
    return window_.closeRequested() || applicationClosingDown();
}

void runBesideEventLoop(const std::function<void()>& work) {
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued to the loop: a loop that has gone by then drops it.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // The loop ends when the work posts its end, or at once when the application quits.
    if (!applicationClosingDown())
        loop.exec();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

bool replaceConfirmed(QWidget* parent, const QString& target) {
    if (!QFileInfo::exists(target))
        return true;
    return showMessage(parent, MessageKind::Warning, texts::alreadyExistsOverwrite.arg(target),
                       MessageButton::Yes | MessageButton::No,
                       HelpContext::OverwriteFile) == MessageButton::Yes;
}

} // namespace cantrevo
