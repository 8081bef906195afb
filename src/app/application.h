#pragma once
// The program's application object: its name, and the display of errors that no handler caught,
// after which the event loop goes on. Main thread.

#include <QApplication>

namespace cantrevo {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error that no handler caught.
void showUncaughtError(const QString& text);

// Makes the playback chain show what it reports from its events as the application shows errors
// that no handler caught, its message boxes as message dialogs, and its busy cursor as the
// application's wait cursor.
void installChainDisplay();

} // namespace cantrevo
