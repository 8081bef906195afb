#pragma once
// The system's folders of programs and of shared libraries, read when made and on CheckWinDir.
// Main thread.

#include <QObject>
#include <QString>

namespace cantrevo {

class Sysdir : public QObject {
public:
    explicit Sysdir(QObject* owner = nullptr);

    // The folder of the system's programs (/usr/bin), where the default mixer is found.
    const QString& WindowsDir() const { return FWindowsDir; }
    // The folder of the system's shared libraries, such as /usr/lib/x86_64-linux-gnu.
    const QString& SystemDir() const { return FSystemDir; }

    void CheckWinDir();

private:
    QString FWindowsDir;
    QString FSystemDir;
};

} // namespace cantrevo
