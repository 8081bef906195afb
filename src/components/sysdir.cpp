#include "components/sysdir.h"

#include "platform/system/system_facts.h"

namespace cantrevo {

namespace {

// Without its last separator, so that a file name can be joined with "/" (a root becomes empty).
QString withoutTrailingSeparator(QString folder) {
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

Sysdir::Sysdir(QObject* owner) : QObject(owner) {
    CheckWinDir();
}

void Sysdir::CheckWinDir() {
    windowsDir_ = withoutTrailingSeparator(systemProgramsFolder());
    systemDir_ = withoutTrailingSeparator(systemLibraryFolder());
}

} // namespace cantrevo
