#pragma once
// The namespace the folder tree shows: a virtual desktop holding the home folder, "Computer" with the
// mounted file systems, and the folders of the desktop folder. One thread at a time per instance.

#include "platform/shell/mounts.h"

#include <dirent.h>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

namespace cantrevo {

// An absolute item: one entry per level below the desktop, each naming the item within its parent.
// The empty list is the desktop itself.
using ShellItemId = QStringList;

enum class ShellIconKind {
    Desktop,
    Home,
    Computer,
    Folder,
    FixedDrive,
    RemovableDrive,
    OpticalDrive,
    NetworkDrive,
    RamDisk,
    File
};

ShellIconKind iconKindOf(MountKind kind);

// Whether an entry read from the open folder dir is a folder. The entry's own type saves a stat; only
// links and entries of unknown type are asked for their target, so a link to a folder counts as one
// and a link that leads nowhere does not.
bool entryIsFolder(DIR* dir, const dirent* entry);

// Sorts names as the tree lists them: case ignored, runs of digits by their value ("take2" before
// "take10"), names equal that way by their exact texts.
void sortNamesForDisplay(QStringList& names);

struct ShellItem {
    QString item; // the item within its parent
    QString displayName;
    ShellIconKind iconKind = ShellIconKind::Folder;
    QString fileIconName; // icon-theme name of a file's type; empty for folders
    bool isFolder = true;
    // The name as the file system holds it is UTF-8 text. When it is not, the name shown and the
    // path made of it are not the item's own: the item cannot be reached through them.
    bool nameIsText = true;
};

// The special folders a tree can take as its root. Those without a counterpart here have no location.
enum class Pidls {
    PIDL_DESKTOP,
    PIDL_PROGRAMS,
    PIDL_CONTROLS,
    PIDL_PRINTERS,
    PIDL_PERSONAL,
    PIDL_FAVORITES,
    PIDL_STARTUP,
    PIDL_RECENT,
    PIDL_SENDTO,
    PIDL_BITBUCKET,
    PIDL_STARTMENU,
    PIDL_DESKTOPDIRECTORY,
    PIDL_DRIVES,
    PIDL_NETWORK,
    PIDL_NETHOOD,
    PIDL_FONTS,
    PIDL_TEMPLATES
};

struct ShellEnumFlags {
    bool folders = true;
    bool nonFolders = false;
    bool hidden = false; // names beginning with a dot
};

class ShellNamespace {
public:
    struct Roots {
        QString homePath;
        QString desktopPath; // its folders appear on the desktop; ignored when it is the home folder
        std::function<std::vector<MountInfo>()> listMounts;
    };
    // The user's home and XDG desktop folders and the mounted file systems.
    static Roots systemRoots();

    explicit ShellNamespace(Roots roots);

    // Forgets the mounts read so far; the next use reads them again.
    void refresh();

    // File-system path of an item; empty for the desktop and "Computer".
    QString path(const ShellItemId& id) const;
    // The item of an absolute path, reached through the nearest of home, the desktop folders and the mounts.
    std::optional<ShellItemId> parsePath(const QString& path) const;
    // As parsePath, but through the folder item base when the path lies in base's folder, so that a
    // tree rooted there reaches home and the mounts below it.
    std::optional<ShellItemId> parsePathBelow(const QString& path, const ShellItemId& base) const;
    // The desktop, "Computer", or the item of an existing XDG folder; nullopt for the others.
    std::optional<ShellItemId> specialFolderLocation(Pidls folder) const;
    ShellItem describe(const ShellItemId& id) const;
    // Whether the item is still there: a drive still mounted (the mounts are read again for it), a
    // folder (or, for isFolder false, a file) still at its path. The desktop, home and "Computer"
    // always are.
    bool exists(const ShellItemId& id, bool isFolder) const;
    // The folder's items in display order; nullopt when the folder cannot be read.
    std::optional<std::vector<ShellItem>> children(const ShellItemId& id, ShellEnumFlags flags) const;
    // Stops at the first subfolder found; with hidden folders included, a folder whose link count
    // shows a subfolder is not read at all. Items on network file systems are not probed: they may
    // have some.
    bool mayHaveSubFolders(const ShellItemId& id, bool includeHidden) const;
    bool isOnNetwork(const ShellItemId& id) const;
    // Whether the absolute path is the top of one of the file systems that "Computer" lists.
    bool isMountPoint(const QString& path) const;

private:
    const std::vector<MountInfo>& mounts() const;
    const MountInfo* mountOfItem(const ShellItemId& id) const;
    bool hasDesktopFolders() const;

    Roots roots_;
    mutable std::optional<std::vector<MountInfo>> mounts_;
};

} // namespace cantrevo
