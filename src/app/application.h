#pragma once
// The program's application object: its name and title, and the display of errors that no
// handler caught, after which the event loop goes on. Main thread.

#include <QApplication>

namespace cantrevo {

// The title the program shows for itself, as on the error display.
inline constexpr const char* applicationTitle = "Cantrevo !";

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error that no handler caught, with the application's title.
void showUncaughtError(const QString& text);

} // namespace cantrevo
