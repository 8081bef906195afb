/*
 * Lists a folder's WAVE files as full paths and merges them into a list. The cheap test of a name
 * comes first, then folders and names with a fault drop out, and the bare names are sorted before
 * the folder is put in front. Whether a chosen folder should be listed at all is a separate
 * question, answered by folderChoiceAddsFiles.
 */
#include "app/folder_scan.h"

#include "app/audition_lists.h"
#include "components/listable_names.h"
#include "platform/shell/shell_namespace.h"

#include <dirent.h>

#include <QFile>

namespace cantrevo {

namespace {

bool isWaveFileName(const QString& name) {
    if (name.size() <= 3 || name.startsWith(u'.'))
        return false;
    // The last dot counts: "take.1.wav" is accepted, "take.wav.bak" is not.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && name.mid(dot).toUpper() == QLatin1String(".WAV");
}

} // namespace

bool folderChoiceAddsFiles(const QString& directory, bool ignoreRoot, bool driveTop) {
    return !ignoreRoot || (!directory.isEmpty() && directory != QLatin1String("/") && !driveTop);
}

QStringList waveFilesOf(const QString& directory, RefusedNames* refused) {
    const QString folder = directory.isEmpty() ? QStringLiteral("/") : directory;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    // A line break in the folder's own path is in every file's path.
    const NameFault folderFault = nameFaultOf(prefix);
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        // The name is tested first, so that a large folder without WAVE files costs no stat.
        if (entry->d_name[0] == '.')
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!isWaveFileName(name) || entryIsFolder(dir, entry))
            continue;
        // A fault in the folder's path goes before the name's own, so every WAVE file in such a
        // folder is refused for that reason.
        const NameFault fault =
            folderFault != NameFault::None ? folderFault : nameFaultOfBytes(entry->d_name);
        if (fault != NameFault::None) {
            if (refused != nullptr)
                refused->add(prefix + name, fault);
            continue;
        }
        names.append(name);
    }
    ::closedir(dir);

    sortNamesForDisplay(names);
    for (QString& name : names)
        name.prepend(prefix);
    // A folder that cannot be opened has already returned an empty list, just like one without
    // WAVE files.
    return names;
}

int UpdateAudList(FileList& audition, const QString& directory, RefusedNames* refused) {
    return audition.merge(waveFilesOf(directory, refused));
}

} // namespace cantrevo
