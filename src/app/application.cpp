/*
 * Routes events through a catch for standard exceptions, so that one thrown by a handler becomes
 * an error dialog instead of unwinding through Qt's event loop. The playback chain's reports end
 * in the same dialogs through the callbacks that installChainDisplay hands over.
 */
#include "app/application.h"

#include "components/message_dialog.h"
#include "playback/dsp_obj.h"

#include <exception>
#include <string>

namespace cantrevo {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // The name sets what the desktop groups the windows by.
    setApplicationName(QStringLiteral("Cantrevo"));
    setDesktopFileName(QStringLiteral("cantrevo"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showUncaughtError(QString::fromUtf8(error.what()));
    }
    // The event counts as not handled, since its handler was cut short.
    return false;
}

void showUncaughtError(const QString& text) {
    showMessage(QApplication::activeWindow(), MessageKind::Error, text, MessageButton::OK);
}

void installChainDisplay() {
    setChainDisplay({
        [](const std::string& /*caption*/, const std::string& text) {
            showMessage(QApplication::activeWindow(), MessageKind::Information, QString::fromStdString(text),
                        MessageButton::OK);
        },
        [](const std::string& text) { showUncaughtError(QString::fromStdString(text)); },
        [](bool busy) {
            // Qt keeps override cursors on a stack, so each true needs its own false before the
            // normal cursor returns.
            if (busy)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        },
    });
}

} // namespace cantrevo
