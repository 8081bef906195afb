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
    const QString& WindowsDir() const { return windowsDir_; }
    // The folder of the system's shared libraries, such as /usr/lib/x86_64-linux-gnu.
    const QString& SystemDir() const { return systemDir_; }

    void CheckWinDir();

private:
    QString windowsDir_;
    QString systemDir_;
};

} // namespace cantrevo
