/*
 * Turns item ids, which are lists of names below a virtual desktop, into file-system paths and
 * back, and lists, sorts and describes what lies under them. path() and parsePath() are the two
 * directions; children() reads a folder through readFolder() and then puts it in display order.
 * Two reserved first entries, for home and "Computer", tell the routes apart, and another first
 * entry names something in the desktop folder. The mount list is read on first need, shared by the
 * const methods through a mutable cache, and dropped by refresh() and by exists() when asked about
 * a drive.
 */
#include "platform/shell/shell_namespace.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

namespace cantrevo {

namespace {

// Desktop items that are no entries of the desktop folder; a file name cannot hold "/".
const QString homeItem = QStringLiteral("//home");
const QString computerItem = QStringLiteral("//computer");

QString joinPath(QString base, const ShellItemId& id, qsizetype first) {
    for (qsizetype i = first; i < id.size(); ++i) {
        // A base of "/" already ends in the separator: "/" and "usr" give "/usr", not "//usr".
        if (!base.endsWith(u'/'))
            base += u'/';
        base += id.at(i);
    }
    return base;
}

// The item's name is the whole mount point, so an id such as {computerItem, "/mnt/usb", "a"}
// carries its own base path and path() needs no mount list to resolve it.
ShellItem mountItem(const MountInfo& mount) {
    return {mount.mountPoint, mount.displayName(), iconKindOf(mount.kind), {}, true};
}

ShellItem fileSystemItem(const QString& name, bool isFolder) {
    if (isFolder)
        return {name, name, ShellIconKind::Folder, {}, true};
    static const QMimeDatabase mimeTypes;
    // MatchExtension goes by the name alone, so listing a large folder opens none of its files.
    const QString iconName = mimeTypes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).iconName();
    return {name, name, ShellIconKind::File, iconName, false};
}

bool isHiddenName(const char* name) {
    return name[0] == '.';
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// An unreadable folder gives nullopt, an empty one an empty list. Items come in the order readdir
// gives them; sorting is left to children().
std::optional<std::vector<ShellItem>> readFolder(const QString& path, ShellEnumFlags flags) {
    DIR* dir = opendir(QFile::encodeName(path).constData());
    if (dir == nullptr)
        return std::nullopt;
    std::vector<ShellItem> items;
    while (const dirent* entry = readdir(dir)) {
        // Hidden names are dropped before entryIsFolder(), which may need a stat for the entry.
        if (isDotOrDotDot(entry->d_name) || (!flags.hidden && isHiddenName(entry->d_name)))
            continue;
        const bool isFolder = entryIsFolder(dir, entry);
        if (isFolder ? flags.folders : flags.nonFolders) {
            const QString name = QFile::decodeName(entry->d_name);
            items.push_back(fileSystemItem(name, isFolder));
            // Bytes that are not valid text are replaced in decoding, so encoding the name again
            // gives other bytes than the entry has. Only a name that survives the round trip can
            // be used to build a path.
            items.back().nameIsText = QFile::encodeName(name) == entry->d_name;
        }
    }
    closedir(dir);
    return items;
}

bool folderHasSubFolder(const QString& path, bool includeHidden) {
    const QByteArray encoded = QFile::encodeName(path);
    // Where a folder's link count counts its subfolders (2 + their number), one above 2 tells of a
    // subfolder without reading a folder of any size; file systems that do not count give 1. The
    // count takes hidden folders in, so it answers only where they are shown.
    struct stat status {};
    if (includeHidden && ::stat(encoded.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_nlink > 2)
        return true;
    // Reached when the link count settles nothing. A folder that cannot be opened counts as having
    // no subfolders.
    DIR* dir = opendir(encoded.constData());
    if (dir == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        if (isDotOrDotDot(entry->d_name) || (!includeHidden && isHiddenName(entry->d_name)))
            continue;
        if (entryIsFolder(dir, entry)) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Compares case-folded names, taking runs of digits by their value, so that "take2" precedes "take10".
int compareNatural(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
            // Leading zeros do not count towards the value, so "007" and "7" tie here and
            // DisplayKey falls back to the exact names. A run of zeros alone becomes an empty run,
            // shorter than that of any other number.
            while (i < a.size() && a[i] == u'0')
                ++i;
            while (j < b.size() && b[j] == u'0')
                ++j;
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && isAsciiDigit(a[i]))
                ++i;
            while (j < b.size() && isAsciiDigit(b[j]))
                ++j;
            // Without leading zeros the run with more digits is the larger number, and runs of
            // equal length compare as text just as they do by value. Nothing is converted to an
            // integer, so digit runs of any length work without overflow.
            if (i - startA != j - startB)
                return i - startA < j - startB ? -1 : 1;
            const int digits =
                QStringView(a).mid(startA, i - startA).compare(QStringView(b).mid(startB, j - startB));
            if (digits != 0)
                return digits;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // At least one name is used up here, so the one with text left is the longer and goes second:
    // "take" comes before "take2".
    const qsizetype restA = a.size() - i;
    const qsizetype restB = b.size() - j;
    return restA == restB ? 0 : (restA < restB ? -1 : 1);
}

// Where an item goes in display order: folders before files, then by name as people read it (case
// ignored, digits by their value), names equal that way by their exact texts.
struct DisplayKey {
    bool isFolder;
    QString folded; // the displayed name, case folded
    QString name;

    bool operator<(const DisplayKey& other) const {
        if (isFolder != other.isFolder)
            return isFolder;
        const int order = compareNatural(folded, other.folded);
        return order != 0 ? order < 0 : name < other.name;
    }
};

// Sorts values by the display key keyOf gives each, folding every name once.
template <typename Values, typename KeyOf>
void sortByDisplayKey(Values& values, KeyOf keyOf) {
    using Value = typename Values::value_type;
    std::vector<std::pair<DisplayKey, Value>> keyed;
    keyed.reserve(static_cast<std::size_t>(values.size()));
    for (Value& value : values) {
        // The key must be built while the value still holds its name; the next line moves the
        // value away.
        DisplayKey key = keyOf(value);
        keyed.emplace_back(std::move(key), std::move(value));
    }
    // Only the keys are compared, so the values need no ordering of their own.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    values.clear();
    for (auto& entry : keyed)
        values.push_back(std::move(entry.second));
}

void sortForDisplay(std::vector<ShellItem>& items) {
    sortByDisplayKey(items, [](const ShellItem& item) {
        return DisplayKey{item.isFolder, item.displayName.toCaseFolded(), item.item};
    });
}

} // namespace

void sortNamesForDisplay(QStringList& names) {
    sortByDisplayKey(names, [](const QString& name) { return DisplayKey{false, name.toCaseFolded(), name}; });
}

bool entryIsFolder(DIR* dir, const dirent* entry) {
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat status {};
    // The name is resolved relative to the open folder, so dir must not be closed yet. The flags
    // of 0 make fstatat follow links.
    return fstatat(dirfd(dir), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

ShellIconKind iconKindOf(MountKind kind) {
    switch (kind) {
    case MountKind::Fixed:
        return ShellIconKind::FixedDrive;
    case MountKind::Removable:
        return ShellIconKind::RemovableDrive;
    case MountKind::CdRom:
        return ShellIconKind::OpticalDrive;
    case MountKind::Network:
        return ShellIconKind::NetworkDrive;
    case MountKind::RamDisk:
        return ShellIconKind::RamDisk;
    }
    return ShellIconKind::FixedDrive;
}

ShellNamespace::Roots ShellNamespace::systemRoots() {
    // localMounts is handed over as a function, not called: the mount table is read only when
    // mounts() first needs it.
    return {QDir::homePath(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), localMounts};
}

ShellNamespace::ShellNamespace(Roots roots) : roots_(std::move(roots)) {
    // Cleaned paths have no trailing "/", which the comparison with the home path and the length
    // arithmetic in parsePath() rely on.
    roots_.homePath = QDir::cleanPath(roots_.homePath);
    roots_.desktopPath = QDir::cleanPath(roots_.desktopPath);
}

void ShellNamespace::refresh() {
    // This also ends the life of every reference from mounts() and every pointer from
    // mountOfItem() taken before.
    mounts_.reset();
}

const std::vector<MountInfo>& ShellNamespace::mounts() const {
    // A missing listMounts function gives an empty list, which is cached like a real one until the
    // next reset.
    if (!mounts_)
        mounts_ = roots_.listMounts ? roots_.listMounts() : std::vector<MountInfo>{};
    return *mounts_;
}

bool ShellNamespace::isMountPoint(const QString& path) const {
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(path);
    const auto& all = mounts();
    return std::any_of(all.begin(), all.end(),
                       [&](const MountInfo& mount) { return mount.mountPoint == clean; });
}

bool ShellNamespace::hasDesktopFolders() const {
    // The folder is looked up on each call, so a desktop folder created or removed while the
    // program runs is noticed.
    return !roots_.desktopPath.isEmpty() && roots_.desktopPath != roots_.homePath &&
           QFileInfo(roots_.desktopPath).isDir();
}

QString ShellNamespace::path(const ShellItemId& id) const {
    if (id.isEmpty())
        return {};
    const QString& first = id.first();
    if (first == homeItem)
        return joinPath(roots_.homePath, id, 1);
    // "Computer" has no folder of its own, hence the empty path. Below it the second entry is
    // already an absolute path, and the names from index 2 on are added to it.
    if (first == computerItem)
        return id.size() < 2 ? QString() : joinPath(id.at(1), id, 2);
    return joinPath(roots_.desktopPath, id, 0);
}

std::optional<ShellItemId> ShellNamespace::parsePath(const QString& path) const {
    if (path.isEmpty())
        return std::nullopt;
    // With mounts at "/" and "/home", home at "/home/u" and the desktop at "/home/u/Desktop", the
    // path "/home/u/Desktop/work/a" has candidate bases of 5, 7 and 20 characters. The desktop
    // item "work" wins, and the id is {"work", "a"}.
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const auto below = [&](const QString& base) {
        // The base "/" is its own separator, so one character is cut; after another base the
        // separator is cut too. Splitting an empty rest would give one empty name, so the base
        // itself returns an empty list.
        const QString rest = base == QLatin1String("/") ? target.mid(1) : target.mid(base.size() + 1);
        return rest.isEmpty() ? QStringList() : rest.split(u'/');
    };

    // Each route: the items down to its base folder and that folder's path; the longest base wins.
    ShellItemId bestRoute;
    QString bestBase;
    if (const MountInfo* mount = mountHolding(mounts(), target)) {
        bestRoute = {computerItem, mount->mountPoint};
        bestBase = mount->mountPoint;
    }
    // The >= settles a tie for home: when the home folder is itself a mount point, it is reached
    // as home and not as a drive.
    if (pathLiesIn(target, roots_.homePath) && roots_.homePath.size() >= bestBase.size()) {
        bestRoute = {homeItem};
        bestBase = roots_.homePath;
    }
    // The desktop folder itself is left out because nothing lies below it to name a desktop item,
    // and first() needs a non-empty list. It is reached through home or a mount instead.
    if (hasDesktopFolders() && target != roots_.desktopPath && pathLiesIn(target, roots_.desktopPath)) {
        const QString item = below(roots_.desktopPath).first();
        const QString base = roots_.desktopPath + u'/' + item;
        // A drive mounted directly on a desktop item ties with it and is reached through the
        // desktop; a mount further down has the longer base and keeps its route through
        // "Computer".
        if (base.size() >= bestBase.size()) {
            bestRoute = {item};
            bestBase = base;
        }
    }
    if (bestBase.isEmpty())
        return std::nullopt;
    return bestRoute + below(bestBase);
}

std::optional<ShellItemId> ShellNamespace::parsePathBelow(const QString& path,
                                                          const ShellItemId& base) const {
    const QString basePath = this->path(base);
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The desktop and "Computer" have no path to lie below, so such a base falls back to the
    // general search, as does a path outside the base.
    if (path.isEmpty() || basePath.isEmpty() || !pathLiesIn(target, basePath))
        return parsePath(path);
    // Skipping empty sections drops the separator left in front of the rest, so the same cut
    // serves both kinds of base: "/" leaves "usr/lib" of "/usr/lib", while "/usr" leaves "/lib",
    // which becomes "lib".
    const QString rest = target.mid(basePath.size()).section(u'/', 0, -1, QString::SectionSkipEmpty);
    return rest.isEmpty() ? base : base + rest.split(u'/');
}

std::optional<ShellItemId> ShellNamespace::specialFolderLocation(Pidls folder) const {
    const auto existingFolder = [&](const QString& folderPath) -> std::optional<ShellItemId> {
        if (!QFileInfo(folderPath).isDir())
            return std::nullopt;
        return parsePath(folderPath);
    };
    switch (folder) {
    case Pidls::PIDL_DESKTOP:
        // The empty id is a real location, the desktop, and differs from nullopt, which means
        // there is none.
        return ShellItemId();
    case Pidls::PIDL_DRIVES:
        return ShellItemId{computerItem};
    case Pidls::PIDL_PERSONAL:
        return existingFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    case Pidls::PIDL_DESKTOPDIRECTORY:
        return existingFolder(roots_.desktopPath);
    case Pidls::PIDL_PROGRAMS:
        return existingFolder(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
    case Pidls::PIDL_FONTS:
        return existingFolder(QStandardPaths::writableLocation(QStandardPaths::FontsLocation));
    default:
        return std::nullopt;
    }
}

ShellItem ShellNamespace::describe(const ShellItemId& id) const {
    if (id.isEmpty())
        return {{}, QStringLiteral("Desktop"), ShellIconKind::Desktop, {}, true};
    if (id.size() == 1 && id.first() == homeItem)
        return {homeItem, QStringLiteral("Home"), ShellIconKind::Home, {}, true};
    if (id.first() == computerItem && id.size() <= 2) {
        if (id.size() == 1)
            return {computerItem, QStringLiteral("Computer"), ShellIconKind::Computer, {}, true};
        // A drive that is no longer mounted falls through and is described by whatever its mount
        // point is now, with the full mount point as its name.
        if (const MountInfo* mount = mountOfItem(id))
            return mountItem(*mount);
    }
    return fileSystemItem(id.last(), QFileInfo(path(id)).isDir());
}

// The pointer leads into the cached mount list and is valid only until that list is reset. An item
// under "Computer" is matched by the drive its id names, other items by their path. The desktop
// and "Computer" belong to no mount.
const MountInfo* ShellNamespace::mountOfItem(const ShellItemId& id) const {
    if (id.isEmpty())
        return nullptr;
    if (id.first() == computerItem) {
        if (id.size() < 2)
            return nullptr;
        const auto& all = mounts();
        auto found = std::find_if(all.begin(), all.end(),
                                  [&](const MountInfo& mount) { return mount.mountPoint == id.at(1); });
        return found == all.end() ? nullptr : &*found;
    }
    return mountHolding(mounts(), path(id));
}

bool ShellNamespace::exists(const ShellItemId& id, bool isFolder) const {
    if (id.isEmpty() || (id.size() == 1 && (id.first() == homeItem || id.first() == computerItem)))
        return true;
    if (id.first() == computerItem && id.size() == 2) {
        // A drive is there while it is mounted now.
        mounts_.reset();
        return mountOfItem(id) != nullptr;
    }
    // QFileInfo follows links, so a link whose target is gone does not exist here. A folder
    // replaced by a file of the same name also fails the isFolder test.
    const QFileInfo info(path(id));
    return isFolder ? info.isDir() : info.exists();
}

bool ShellNamespace::isOnNetwork(const ShellItemId& id) const {
    const MountInfo* mount = mountOfItem(id);
    return mount != nullptr && mount->kind == MountKind::Network;
}

std::optional<std::vector<ShellItem>> ShellNamespace::children(const ShellItemId& id,
                                                               ShellEnumFlags flags) const {
    if (id.isEmpty()) {
        std::vector<ShellItem> items;
        if (hasDesktopFolders()) {
            std::optional<std::vector<ShellItem>> desktopItems = readFolder(roots_.desktopPath, flags);
            // An unreadable desktop folder is no failure of the virtual desktop, which still shows
            // home and "Computer".
            if (desktopItems) {
                items = std::move(*desktopItems);
                sortForDisplay(items);
            }
        }
        if (flags.folders) {
            // Inserted after the sort, so that these two stay in front whatever the folder holds.
            items.insert(items.begin(), {describe({homeItem}), describe({computerItem})});
        }
        return items;
    }
    if (id.size() == 1 && id.first() == computerItem) {
        std::vector<ShellItem> items;
        if (flags.folders) {
            // Drives keep the order in which listMounts gave them.
            for (const MountInfo& mount : mounts())
                items.push_back(mountItem(mount));
        }
        return items;
    }
    std::optional<std::vector<ShellItem>> items = readFolder(path(id), flags);
    if (items)
        sortForDisplay(*items);
    return items;
}

bool ShellNamespace::mayHaveSubFolders(const ShellItemId& id, bool includeHidden) const {
    if (id.isEmpty())
        return true;
    if (id.size() == 1 && id.first() == computerItem)
        return !mounts().empty();
    // Asked before the folder is touched, since a stat or opendir on a server that does not answer
    // could block the caller.
    if (isOnNetwork(id))
        return true;
    return folderHasSubFolder(path(id), includeHidden);
}

} // namespace cantrevo
