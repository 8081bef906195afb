/*
 * Lists the mounted volumes that QStorageInfo reports and sorts them into kinds by file system
 * type and block device. localMounts keeps one entry per mount point, filled by mountOf, which
 * asks mountKindOf for the kind. mountHolding then finds the entry a path belongs to, with
 * pathLiesIn comparing whole path parts.
 */
#include "platform/mounts.h"

#include <algorithm>
#include <array>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace cantrevo {

namespace {

bool isNetworkType(const QByteArray& type) {
    static const std::array<const char*, 17> networkTypes = {
        "nfs",        "nfs4",        "cifs",           "smb3",        "smbfs",          "ncpfs",
        "afs",        "9p",          "ceph",           "davfs",       "glusterfs",      "lustre",
        "fuse.sshfs", "fuse.davfs2", "fuse.glusterfs", "fuse.rclone", "fuse.gvfsd-fuse"};
    return std::any_of(networkTypes.begin(), networkTypes.end(),
                       [&](const char* networkType) { return type == networkType; });
}

bool isOpticalDeviceName(const QString& name) {
    return name.startsWith(QLatin1String("sr")) || name.startsWith(QLatin1String("scd"));
}

// A partition's entry lies inside its disk's entry, which carries the removable flag.
bool isRemovableBlockDevice(const QString& name, const QString& sysClassBlock) {
    // Entries here are links into the device tree; the resolved path shows the disk and the bus
    // the device hangs on. It is empty when there is no such entry.
    const QString entry = QFileInfo(sysClassBlock + u'/' + name).canonicalFilePath();
    if (entry.isEmpty())
        return false;
    QString disk = entry;
    // For sdb1 the entry ends in sdb/sdb1 and has a "partition" file, so its parent folder, sdb,
    // is the disk.
    if (QFileInfo::exists(entry + QLatin1String("/partition")))
        disk = QFileInfo(entry).path();
    QFile removable(disk + QLatin1String("/removable"));
    if (removable.open(QIODevice::ReadOnly) && removable.read(1) == "1")
        return true;
    // A USB disk may report 0 as its removable flag, so a device path leading through a USB bus
    // counts as well.
    return disk.contains(QLatin1String("/usb"));
}

} // namespace

QString MountInfo::displayName() const {
    if (label.isEmpty())
        return mountPoint;
    return label + QLatin1String(" (") + mountPoint + u')';
}

MountKind mountKindOf(const QByteArray& fileSystemType, const QString& device, const QString& sysClassBlock) {
    if (isNetworkType(fileSystemType))
        return MountKind::Network;
    if (fileSystemType == "iso9660" || fileSystemType == "udf")
        return MountKind::CdRom;
    if (fileSystemType == "tmpfs" || fileSystemType == "ramfs")
        return MountKind::RamDisk;
    // A source that is no path, such as "overlay", has no device node to examine.
    if (!device.startsWith(u'/'))
        return MountKind::Fixed;
    // Resolves links, so /dev/cdrom pointing to /dev/sr0 is recognised by the name sr0. A node
    // that does not exist keeps the name it was given.
    const QString resolved = QFileInfo(device).canonicalFilePath();
    const QString name = QFileInfo(resolved.isEmpty() ? device : resolved).fileName();
    if (isOpticalDeviceName(name))
        return MountKind::CdRom;
    if (isRemovableBlockDevice(name, sysClassBlock))
        return MountKind::Removable;
    return MountKind::Fixed;
}

static MountInfo mountOf(const QStorageInfo& volume) {
    MountInfo mount;
    mount.mountPoint = QDir::cleanPath(volume.rootPath());
    mount.label = volume.name();
    mount.device = QString::fromLocal8Bit(volume.device());
    mount.fileSystemType = volume.fileSystemType();
    mount.kind = mountKindOf(mount.fileSystemType, mount.device);
    return mount;
}

std::vector<MountInfo> localMounts() {
    std::vector<MountInfo> mounts;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // Bind mounts of single files are no drives.
        if (!volume.isValid() || !QFileInfo(volume.rootPath()).isDir())
            continue;
        MountInfo mount = mountOf(volume);
        // A later mount on the same point hides the earlier one.
        auto same = std::find_if(mounts.begin(), mounts.end(), [&](const MountInfo& known) {
            return known.mountPoint == mount.mountPoint;
        });
        if (same == mounts.end())
            mounts.push_back(std::move(mount));
        else
            *same = std::move(mount);
    }
    // With an entry for "/" in the list, mountHolding finds a mount for every absolute path.
    if (std::none_of(mounts.begin(), mounts.end(), [](const MountInfo& m) { return m.mountPoint == u"/"; }))
        mounts.push_back(mountOf(QStorageInfo::root()));
    std::sort(mounts.begin(), mounts.end(),
              [](const MountInfo& a, const MountInfo& b) { return a.mountPoint < b.mountPoint; });
    return mounts;
}

bool pathLiesIn(const QString& path, const QString& folder) {
    if (folder.isEmpty())
        return false;
    if (folder == QLatin1String("/"))
        return path.startsWith(u'/');
    // The prefix must end at a part boundary: "/media/usb" holds "/media/usb/a" but not
    // "/media/usb2".
    return path.startsWith(folder) && (path.size() == folder.size() || path.at(folder.size()) == u'/');
}

// The longest matching mount point wins, so with "/" and "/home" mounted, "/home/a" belongs to
// "/home". The result points into mounts and is valid only while that vector is unchanged; it is
// null when nothing matches.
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
