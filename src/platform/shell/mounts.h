#pragma once
// The mounted file systems that the desktop offers as drives, with their label and kind.
// Any thread. Listing reads the kernel's mount table and never touches a network mount, so a dead
// server cannot hold it up.

#include <vector>

#include <QByteArray>
#include <QString>

namespace cantrevo {

enum class MountKind { Fixed, Removable, CdRom, Network, RamDisk };

struct MountInfo {
    QString mountPoint; // absolute, no trailing "/" except for "/" itself
    QString label;      // volume label, may be empty
    QString device;
    QByteArray fileSystemType;
    MountKind kind = MountKind::Fixed;

    // "label (mount point)", or the mount point alone for a volume without a label.
    QString displayName() const;
};

// The mounted file systems with a folder as mount point, sorted by mount point; "/" is always among them.
std::vector<MountInfo> localMounts();

// The drives in a mount table of the kernel's mountinfo form, labels taken from a folder of links named
// after the labels and pointing at the devices (normally /dev/disk/by-label).
std::vector<MountInfo> parseMountTable(const QByteArray& mountInfo, const QString& byLabelFolder);

// Kind of a file system from its type and its block device. sysClassBlock is the folder that holds one
// entry per block device (normally /sys/class/block), whose removable flag and bus tell removable disks.
MountKind mountKindOf(const QByteArray& fileSystemType, const QString& device,
                      const QString& sysClassBlock = QStringLiteral("/sys/class/block"));

// A folder of the kernel's mount table, and whether what is mounted there is one of the kernel's own
// file systems (proc, sysfs, cgroup, autofs and their kind), which hold no files of the user's.
struct MountPoint {
    QString path; // absolute and clean
    bool kernelFileSystem = false;
};

// Every mount point of this process's mount table, in table order; a later mount on the same
// folder takes the place of the earlier one.
std::vector<MountPoint> mountPoints();
std::vector<MountPoint> parseMountPoints(const QByteArray& mountInfo);

// True when the absolute path is the folder itself or lies below it.
bool pathLiesIn(const QString& path, const QString& folder);

// The mount whose mount point is the longest prefix of the absolute path; nullptr when none holds it.
const MountInfo* mountHolding(const std::vector<MountInfo>& mounts, const QString& path);

} // namespace cantrevo
