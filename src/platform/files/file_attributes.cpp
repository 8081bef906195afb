/*
 * Builds the attribute bits from one stat or lstat call, the file name and two access checks; the
 * two public functions differ only in whether that first call follows a symbolic link.
 */
#include "platform/files/file_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

namespace cantrevo {

namespace {

int attributesOf(const QString& path, bool followLinks) {
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat status {};
    const int statResult =
        followLinks ? ::stat(nativePath.constData(), &status) : ::lstat(nativePath.constData(), &status);
    if (statResult != 0)
        return -1;
    int attributes = 0;
    if (S_ISDIR(status.st_mode))
        attributes |= faDirectory;
    // The name in the given path decides, so a link is judged by its own name and not by its
    // target's.
    if (QFileInfo(path).fileName().startsWith(QLatin1Char('.')))
        attributes |= faHidden;
    // Asked with the effective ids, as an open by this process would be judged.
    if (::faccessat(AT_FDCWD, nativePath.constData(), R_OK, AT_EACCESS) != 0)
        attributes |= faSysFile;
    // faccessat follows links even for entryAttributes, so a link's read and write bits describe
    // its target.
    if (::faccessat(AT_FDCWD, nativePath.constData(), W_OK, AT_EACCESS) != 0)
        attributes |= faReadOnly;
    return attributes;
}

} // namespace

int fileAttributes(const QString& path) {
    return attributesOf(path, true);
}

int entryAttributes(const QString& path) {
    return attributesOf(path, false);
}

} // namespace cantrevo
