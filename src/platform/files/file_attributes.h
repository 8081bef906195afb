#pragma once
// File attributes in the bit layout the file helpers and the finder report. Linux has no attribute
// bits, so they are derived: a dot-file is hidden, a file the user cannot read counts as a system
// file, one the user cannot write is read-only. Any thread.

#include <QString>

namespace cantrevo {

enum FileAttribute : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
};

// The attribute bits of path, following a symbolic link to what it names; -1 (every bit set) when
// the path cannot be queried. faVolumeID and faArchive have no counterpart and are never set.
int fileAttributes(const QString& path);

// As fileAttributes, but a symbolic link is not followed: a link to a folder is no folder.
int entryAttributes(const QString& path);

} // namespace cantrevo
