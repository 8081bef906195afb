/*
 * Reads the kernel's mount table and turns it into two lists: parseMountTable gives the drives
 * with kind and label, sorted by mount point, and parseMountPoints gives the bare mount points in
 * table order. Both go through walkMountTable, which splits the lines, decodes the mount point and
 * lets a callback build or refuse each entry. localMounts and mountPoints feed them the table of
 * the running process, while the parse functions accept any table text. mountHolding finds the
 * drive a path belongs to in a finished list.
 */
#include "platform/shell/mounts.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace cantrevo {

namespace {

bool isNetworkType(const QByteArray& type) {
    static const std::array<const char*, 17> networkTypes = {
        "nfs",        "nfs4",        "cifs",           "smb3",        "smbfs",          "ncpfs",
        "afs",        "9p",          "ceph",           "davfs",       "glusterfs",      "lustre",
        "fuse.sshfs", "fuse.davfs2", "fuse.glusterfs", "fuse.rclone", "fuse.gvfsd-fuse"};
    // Whole names are compared, so a FUSE file system counts only under its full type:
    // "fuse.sshfs" matches, plain "fuse" does not.
    return std::any_of(networkTypes.begin(), networkTypes.end(),
                       [&](const char* networkType) { return type == networkType; });
}

bool isOpticalDeviceName(const QString& name) {
    return name.startsWith(QLatin1String("sr")) || name.startsWith(QLatin1String("scd"));
}

// A partition's entry lies inside its disk's entry, which carries the removable flag.
bool isRemovableBlockDevice(const QString& name, const QString& sysClassBlock) {
    // Resolving the link gives the device's place in the device tree, which the checks below rely
    // on; a name without an entry gives an empty path and counts as not removable.
    const QString entry = QFileInfo(sysClassBlock + u'/' + name).canonicalFilePath();
    if (entry.isEmpty())
        return false;
    QString disk = entry;
    // Only partitions have this file: nvme0n1p1 has it and leads to its parent nvme0n1, while
    // nvme0n1 itself is used as it is.
    if (QFileInfo::exists(entry + QLatin1String("/partition")))
        disk = QFileInfo(entry).path();
    QFile removable(disk + QLatin1String("/removable"));
    if (removable.open(QIODevice::ReadOnly) && removable.read(1) == "1")
        return true;
    // Fixed disks in USB cases may report 0 as their removable flag, so the bus in the path
    // decides for them.
    return disk.contains(QLatin1String("/usb"));
}

} // namespace

QString MountInfo::displayName() const {
    if (label.isEmpty())
        return mountPoint;
    return label + QLatin1String(" (") + mountPoint + u')';
}

// The type is judged before the device, so a network mount returns without its source being looked
// up. Only sources that are paths reach the block device checks, and whatever matches nothing is
// Fixed.
MountKind mountKindOf(const QByteArray& fileSystemType, const QString& device, const QString& sysClassBlock) {
    if (isNetworkType(fileSystemType))
        return MountKind::Network;
    if (fileSystemType == "iso9660" || fileSystemType == "udf")
        return MountKind::CdRom;
    if (fileSystemType == "tmpfs" || fileSystemType == "ramfs")
        return MountKind::RamDisk;
    if (!device.startsWith(u'/'))
        return MountKind::Fixed;
    const QString resolved = QFileInfo(device).canonicalFilePath();
    // Resolved first, so that a link such as /dev/cdrom is judged by the name of the node behind
    // it; if it cannot be resolved, the given name serves.
    const QString name = QFileInfo(resolved.isEmpty() ? device : resolved).fileName();
    if (isOpticalDeviceName(name))
        return MountKind::CdRom;
    if (isRemovableBlockDevice(name, sysClassBlock))
        return MountKind::Removable;
    return MountKind::Fixed;
}

namespace {

// Mount points of the kernel's own file systems, which are no drives.
bool isSystemMountPoint(const QString& mountPoint) {
    for (const char* system : {"/proc", "/sys", "/dev", "/run"}) {
        // Removable media are commonly mounted below /run/media, so "/run/media/a/stick" stays a
        // drive although it lies in /run, while "/run/lock" does not.
        if (pathLiesIn(mountPoint, QLatin1String(system)))
            return !pathLiesIn(mountPoint, QStringLiteral("/run/media"));
    }
    return false;
}

// tmpfs is not in this list, so a /tmp held in memory is still listed, as a RAM disk.
bool isPseudoType(const QByteArray& type) {
    static const std::array<const char*, 20> pseudoTypes = {
        "proc",     "sysfs",   "devtmpfs",    "devpts",     "cgroup", "cgroup2",   "pstore",
        "bpf",      "tracefs", "debugfs",     "securityfs", "mqueue", "hugetlbfs", "fusectl",
        "configfs", "autofs",  "binfmt_misc", "efivarfs",   "nsfs",   "rpc_pipefs"};
    return std::any_of(pseudoTypes.begin(), pseudoTypes.end(),
                       [&](const char* pseudo) { return type == pseudo; });
}

// The kernel writes blanks, tabs, newlines and backslashes of mount points as \ooo octal escapes.
QString unescapeOctal(const QByteArray& field) {
    // Collected as bytes and decoded as UTF-8 only at the end, so characters of several bytes stay
    // whole.
    QByteArray text;
    text.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        bool isOctal = false;
        const int code = field[i] == '\\' ? field.mid(i + 1, 3).toInt(&isOctal, 8) : 0;
        // An escape needs three characters behind the backslash: "My\040Disk" gives code 32, a
        // blank, and the index skips the digits, for "My Disk". A backslash without a valid escape
        // is copied as it stands.
        if (isOctal && i + 3 < field.size()) {
            text.append(char(code));
            i += 3;
        } else {
            text.append(field[i]);
        }
    }
    return QString::fromUtf8(text);
}

// Device node -> volume label, from the links the device manager keeps for labelled volumes. Link names
// write unusual characters as \xHH escapes.
std::map<QString, QString> volumeLabels(const QString& byLabelFolder) {
    std::map<QString, QString> labels;
    const QDir folder(byLabelFolder);
    static const QRegularExpression hexEscape(QStringLiteral("\\\\x([0-9a-fA-F]{2})"));
    // Qt counts links to device nodes as system entries; without QDir::System they would be left
    // out.
    for (const QFileInfo& link : folder.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        QString label = link.fileName();
        // Replaces one escape per round until none is left: "My\x20Disk" becomes "My Disk".
        for (auto match = hexEscape.match(label); match.hasMatch(); match = hexEscape.match(label))
            label.replace(match.capturedStart(), match.capturedLength(),
                          QChar(match.captured(1).toInt(nullptr, 16)));
        labels[link.canonicalFilePath()] = label;
    }
    return labels;
}

// Walks the lines of a mountinfo table, each
//   id parent major:minor root mount-point options [optional fields...] - type source super-options
// handing entryOf the clean mount point, the line's fields and the index of the "-" separator; entryOf
// makes the line's entry or returns nothing to pass the line over. An entry on a mount point already
// listed takes the place of the earlier one, as a later mount hides an earlier one on the same point.
template <typename Entry, typename EntryOf>
std::vector<Entry> walkMountTable(const QByteArray& mountInfo, QString Entry::*mountPointOf,
                                  EntryOf entryOf) {
    std::vector<Entry> entries;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields varies, so type and source are found from the separator:
        // in "36 25 8:1 / /mnt rw - ext4 /dev/sda1 rw" it has index 6, the type 7 and the source
        // 8.
        const qsizetype separator = fields.indexOf("-");
        // An empty line, such as the one behind the last newline, has no separator (-1) and is
        // passed over.
        if (fields.size() < 5 || separator < 5)
            continue;
        std::optional<Entry> entry = entryOf(QDir::cleanPath(unescapeOctal(fields[4])), fields, separator);
        if (!entry)
            continue;
        // mountPointOf names the member that holds the mount point, which lets one walk serve both
        // entry types.
        auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& known) {
            return known.*mountPointOf == (*entry).*mountPointOf;
        });
        if (same == entries.end())
            entries.push_back(std::move(*entry));
        else
            *same = std::move(*entry);
    }
    return entries;
}

} // namespace

std::vector<MountInfo> parseMountTable(const QByteArray& mountInfo, const QString& byLabelFolder) {
    const std::map<QString, QString> labels = volumeLabels(byLabelFolder);
    std::vector<MountInfo> mounts =
        walkMountTable(mountInfo, &MountInfo::mountPoint,
                       [&](const QString& mountPoint, const QList<QByteArray>& fields,
                           qsizetype separator) -> std::optional<MountInfo> {
                           // The type and the source must both be there before they are read
                           // below.
                           if (separator + 2 >= fields.size())
                               return std::nullopt;
                           MountInfo mount;
                           mount.mountPoint = mountPoint;
                           mount.fileSystemType = fields[separator + 1];
                           mount.device = unescapeOctal(fields[separator + 2]);
                           // Checked before the kind and the folder test, so the kernel's own
                           // mounts cause no file queries.
                           if (isPseudoType(mount.fileSystemType) || isSystemMountPoint(mount.mountPoint))
                               return std::nullopt;
                           mount.kind = mountKindOf(mount.fileSystemType, mount.device);
                           // A network mount is never touched for listing, so a dead server cannot hold up
                           // the caller; a local bind mount of a single file is no drive.
                           if (mount.kind != MountKind::Network && !QFileInfo(mount.mountPoint).isDir())
                               return std::nullopt;
                           if (mount.device.startsWith(u'/')) {
                               // Both sides are resolved to the real device node, so a source
                               // given as a link, for instance under /dev/mapper, still finds its
                               // label.
                               const auto label = labels.find(QFileInfo(mount.device).canonicalFilePath());
                               if (label != labels.end())
                                   mount.label = label->second;
                           }
                           return mount;
                       });
    // Holds even for an empty table: the caller gets at least "/", with the other members at their
    // defaults, so mountHolding finds an entry for every absolute path.
    if (std::none_of(mounts.begin(), mounts.end(), [](const MountInfo& m) { return m.mountPoint == u"/"; })) {
        MountInfo root;
        root.mountPoint = QStringLiteral("/");
        mounts.push_back(std::move(root));
    }
    std::sort(mounts.begin(), mounts.end(),
              [](const MountInfo& a, const MountInfo& b) { return a.mountPoint < b.mountPoint; });
    return mounts;
}

namespace {

QByteArray ownMountTable() {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    // An unreadable table gives empty text; localMounts then still returns the entry for "/",
    // while mountPoints returns an empty list.
    return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
}

} // namespace

std::vector<MountInfo> localMounts() {
    return parseMountTable(ownMountTable(), QStringLiteral("/dev/disk/by-label"));
}

// Unlike parseMountTable it keeps the kernel's file systems, passing on isPseudoType's answer for
// each, and adds no entry for "/". It works on the text alone and never touches a mount, so a dead
// server cannot delay it.
std::vector<MountPoint> parseMountPoints(const QByteArray& mountInfo) {
    return walkMountTable(mountInfo, &MountPoint::path,
                          [](const QString& mountPoint, const QList<QByteArray>& fields,
                             qsizetype separator) -> std::optional<MountPoint> {
                              // Only the type is used here, so a line without a source is
                              // accepted.
                              if (separator + 1 >= fields.size())
                                  return std::nullopt;
                              return MountPoint{mountPoint, isPseudoType(fields[separator + 1])};
                          });
}

std::vector<MountPoint> mountPoints() {
    return parseMountPoints(ownMountTable());
}

bool pathLiesIn(const QString& path, const QString& folder) {
    if (folder.isEmpty())
        return false;
    if (folder == QLatin1String("/"))
        return path.startsWith(u'/');
    // The character behind the prefix must be a slash unless the path ends there, so "/mnt/a"
    // holds "/mnt/a/b" but not "/mnt/ab".
    return path.startsWith(folder) && (path.size() == folder.size() || path.at(folder.size()) == u'/');
}

// Among nested mounts the longest mount point wins: "/mnt/a/b" belongs to "/mnt/a" and not to "/".
// The pointer refers to an element of mounts, so it must not outlive or survive a change of that
// vector; null means no mount holds the path.
const MountInfo* mountHolding(const std::vector<MountInfo>& mounts, const QString& path) {
    const MountInfo* best = nullptr;
    for (const MountInfo& mount : mounts) {
        if (pathLiesIn(path, mount.mountPoint) &&
            (best == nullptr || mount.mountPoint.size() > best->mountPoint.size()))
            best = &mount;
    }
    return best;
}

} // namespace cantrevo
