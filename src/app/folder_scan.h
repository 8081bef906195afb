#pragma once
// Filling the Audition list with the WAVE files of the folder chosen in the folder tree. Only "/"
// separates folders; ":" and "\" are ordinary characters of a name. Main thread only.

#include <QString>
#include <QStringList>

namespace cantrevo {

class FileList;
class RefusedNames;

// Whether choosing directory adds its files: with ignoreRoot, the top of a drive (driveTop: a file
// system listed under "Computer", "/" always among them) and the empty path of the desktop and of
// "Computer" add nothing.
bool folderChoiceAddsFiles(const QString& directory, bool ignoreRoot, bool driveTop);

// The full paths of the WAVE files in directory itself (not its subfolders), in the order the folder
// tree shows names. A WAVE file's name is longer than 3 characters, does not begin with "." and ends
// in ".WAV" in any case; folders are left out. The empty directory (the desktop) lists "/". WAVE
// files whose names a list cannot hold are left out and, given refused, told there.
QStringList waveFilesOf(const QString& directory, RefusedNames* refused = nullptr);

// Appends directory's WAVE files that the list does not hold yet; returns how many were added.
int UpdateAudList(FileList& audition, const QString& directory, RefusedNames* refused = nullptr);

} // namespace cantrevo
