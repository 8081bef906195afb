/*
 * Checks how mounts are classified, parsed, named and looked up by path. Kinds are tested against
 * a small device tree built on disk for each case, so the result does not depend on the drives of
 * the machine. The parsers get literal tables in the format of /proc/self/mountinfo, with damaged
 * and unwanted rows mixed in. Two tests read the real mounts instead and therefore assert just
 * general rules, such as the presence of the root.
 */
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "../temp_folders.h"
#include "platform/shell/mounts.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace cantrevo {
namespace {

// A stand-in for /sys/class/block: entries are links into a device tree, partitions lie inside their disk.
class FakeBlockDevices {
public:
    // Each disk shows a different way to its kind. sdb is removable by its flag, while sdc has the
    // flag "0" and can be told from a fixed disk just by the usb part of its device path. sda and
    // nvme0n1 have neither sign.
    FakeBlockDevices() {
        addDisk(QStringLiteral("pci/ata1/block/sda"), "0", {QStringLiteral("sda1")});
        addDisk(QStringLiteral("pci/card/block/sdb"), "1", {QStringLiteral("sdb1")});
        addDisk(QStringLiteral("pci/usb2/2-1/block/sdc"), "0", {QStringLiteral("sdc1")});
        addDisk(QStringLiteral("pci/nvme/block/nvme0n1"), "0", {QStringLiteral("nvme0n1p2")});
    }
    QString classBlock() const { return root_.path() + QStringLiteral("/class/block"); }

private:
    // Returns void because ASSERT_TRUE leaves the function with a plain return. A failed assertion
    // ends this call alone; the constructor still goes on to the next disk.
    void addDisk(const QString& diskPath, const char* removable, const QStringList& partitions) {
        const QString disk = root_.path() + QStringLiteral("/devices/") + diskPath;
        makeFolders(root_.path(), {QStringLiteral("devices/") + diskPath, QStringLiteral("class/block")});
        QFile flag(disk + QStringLiteral("/removable"));
        ASSERT_TRUE(flag.open(QIODevice::WriteOnly));
        flag.write(removable);
        flag.write("\n");
        const QString diskName = QFileInfo(disk).fileName();
        ASSERT_TRUE(QFile::link(disk, classBlock() + u'/' + diskName));
        for (const QString& partition : partitions) {
            // The partition folder gets no removable flag of its own. From sdb1 the flag is found
            // one level up, in sdb, after the link in class/block has been resolved.
            makeFolders(disk, {partition});
            makeFiles(disk, {partition + QStringLiteral("/partition")});
            ASSERT_TRUE(QFile::link(disk + u'/' + partition, classBlock() + u'/' + partition));
        }
    }

    // Deletes the whole tree when the object goes, so the object must outlive every use of
    // classBlock().
    QTemporaryDir root_;
};

struct KindCase {
    const char* fileSystemType;
    const char* device;
    MountKind kind;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KindCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const KindCase& row, std::ostream* out) {
    *out << row.fileSystemType << " " << row.device;
}

class MountKindOf : public ::testing::TestWithParam<KindCase> {};

TEST_P(MountKindOf, FollowsTypeAndBlockDevice) {
    const FakeBlockDevices devices;
    const KindCase& row = GetParam();
    EXPECT_EQ(mountKindOf(row.fileSystemType, QString::fromLatin1(row.device), devices.classBlock()),
              row.kind)
        << row.fileSystemType << " " << row.device;
}

// Some rows settle which sign wins. udf on sdb1 is a CdRom although the disk has its removable
// flag set, so the type goes before the flag. ext2 on sr1 is a CdRom by its device name, as the
// tree has no sr1. unknown9 is missing from the tree too and falls back to Fixed.
INSTANTIATE_TEST_SUITE_P(Table, MountKindOf,
                         ::testing::Values(KindCase{"ext4", "/dev/sda1", MountKind::Fixed},
                                           KindCase{"ext4", "/dev/sda", MountKind::Fixed},
                                           KindCase{"vfat", "/dev/sdb1", MountKind::Removable},
                                           KindCase{"exfat", "/dev/sdc1", MountKind::Removable},
                                           KindCase{"btrfs", "/dev/nvme0n1p2", MountKind::Fixed},
                                           KindCase{"ext4", "/dev/unknown9", MountKind::Fixed},
                                           KindCase{"iso9660", "/dev/sr0", MountKind::CdRom},
                                           KindCase{"udf", "/dev/sdb1", MountKind::CdRom},
                                           KindCase{"ext2", "/dev/sr1", MountKind::CdRom},
                                           KindCase{"nfs4", "server:/export", MountKind::Network},
                                           KindCase{"cifs", "//server/share", MountKind::Network},
                                           KindCase{"fuse.sshfs", "user@host:", MountKind::Network},
                                           KindCase{"tmpfs", "tmpfs", MountKind::RamDisk},
                                           KindCase{"overlay", "overlay", MountKind::Fixed}),
                         named_cases::PrintedName());

TEST(LocalMounts, HoldRootAndOnlyFolders) {
    const std::vector<MountInfo> mounts = localMounts();
    // Stops the test here, because front() on an empty vector is undefined.
    ASSERT_FALSE(mounts.empty());
    EXPECT_EQ(mounts.front().mountPoint, QStringLiteral("/"));
    for (size_t i = 0; i < mounts.size(); ++i) {
        EXPECT_TRUE(QFileInfo(mounts[i].mountPoint).isDir()) << mounts[i].mountPoint.toStdString();
        EXPECT_FALSE(mounts[i].mountPoint.size() > 1 && mounts[i].mountPoint.endsWith(u'/'));
        if (i > 0) {
            // Strictly less, so this demands both sorted order and that no mount point appears
            // twice.
            EXPECT_LT(mounts[i - 1].mountPoint, mounts[i].mountPoint);
        }
    }
}

TEST(MountInfo, DisplayNameShowsLabelAndMountPoint) {
    MountInfo mount;
    mount.mountPoint = QStringLiteral("/media/stick");
    EXPECT_EQ(mount.displayName(), QStringLiteral("/media/stick"));
    mount.label = QStringLiteral("Samples");
    EXPECT_EQ(mount.displayName(), QStringLiteral("Samples (/media/stick)"));
}

TEST(MountHolding, PicksTheLongestMountPointThatHoldsThePath) {
    std::vector<MountInfo> mounts(3);
    mounts[0].mountPoint = QStringLiteral("/");
    mounts[1].mountPoint = QStringLiteral("/media/a");
    mounts[2].mountPoint = QStringLiteral("/media/a/b");
    // Dereferences the result at once, so it suits just paths that some mount holds. The cases
    // that expect null call mountHolding directly.
    const auto holder = [&](const char* path) {
        return mountHolding(mounts, QString::fromLatin1(path))->mountPoint;
    };
    EXPECT_EQ(holder("/"), QStringLiteral("/"));
    EXPECT_EQ(holder("/etc"), QStringLiteral("/"));
    EXPECT_EQ(holder("/media/a"), QStringLiteral("/media/a"));
    // A shared text prefix is not enough: after "/media/a" comes "b" and not a slash, so the root
    // holds this path. The next case checks the same with "/media/a/b" and "bc".
    EXPECT_EQ(holder("/media/ab"), QStringLiteral("/"));
    EXPECT_EQ(holder("/media/a/bc/d"), QStringLiteral("/media/a"));
    EXPECT_EQ(holder("/media/a/b/c"), QStringLiteral("/media/a/b"));
    // Even the root mount does not hold a path without a leading slash.
    EXPECT_EQ(mountHolding(mounts, QStringLiteral("relative/path")), nullptr);
    EXPECT_EQ(mountHolding({}, QStringLiteral("/etc")), nullptr);
}

TEST(ParseMountTable, KeepsDrivesAndSkipsSystemMounts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString spaced = dir.path() + QStringLiteral("/my samples");
    ASSERT_TRUE(QDir().mkpath(spaced));
    const QString device = dir.path() + QStringLiteral("/sdz1");
    // The temporary QFile creates an empty file and closes it at the end of the statement. It
    // serves as the device that the label link points to.
    QFile(device).open(QIODevice::WriteOnly);
    const QString labels = dir.path() + QStringLiteral("/by-label");
    ASSERT_TRUE(QDir().mkpath(labels));
    // The link name holds a literal backslash and "x20", the escape for a space in label names.
    // The table writes a space differently, as "\040".
    ASSERT_TRUE(QFile::link(device, labels + QStringLiteral("/Field\\x20Recordings")));
    const QString file = dir.path() + QStringLiteral("/hosts");
    QFile(file).open(QIODevice::WriteOnly);

    // Works on a copy, since replace() changes the string in place and the unescaped path is
    // needed for the expected values.
    const QByteArray escapedSpaced = QString(spaced).replace(u' ', QStringLiteral("\\040")).toUtf8();
    // Row 29 has two optional fields before the lone hyphen and the other rows have none, so the
    // type cannot be read at a fixed column. Row 31 mounts a single file, not a folder, and must
    // be dropped.
    const QByteArray table = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                             "26 24 0:24 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
                             "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                             "29 28 8:1 / " +
                             escapedSpaced + " rw shared:1 master:2 - ext4 " + device.toUtf8() +
                             " rw\n"
                             "30 28 0:50 / /net/never-answers rw - nfs4 server:/export rw\n"
                             "31 28 254:0 /etc/hosts " +
                             file.toUtf8() +
                             " rw - ext4 /dev/vda rw\n"
                             "broken line\n";

    const std::vector<MountInfo> mounts = parseMountTable(table, labels);
    std::vector<QString> points;
    for (const MountInfo& mount : mounts)
        points.push_back(mount.mountPoint);
    // The result is sorted by path and not in table order: row 30 comes before row 29. This
    // expects a temporary folder that sorts after "/net", such as one in /tmp. The assertion also
    // guards the indexing below.
    ASSERT_EQ(points,
              (std::vector<QString>{QStringLiteral("/"), QStringLiteral("/net/never-answers"), spaced}));
    EXPECT_EQ(mounts[2].label, QStringLiteral("Field Recordings"));
    EXPECT_EQ(mounts[2].displayName(), QStringLiteral("Field Recordings (") + spaced + u')');
    // The network mount is listed without being looked at: its folder does not even exist.
    EXPECT_EQ(mounts[1].kind, MountKind::Network);
}

// Here the rows keep their table order and system mounts stay in. The flag follows the type and
// not the path, so proc in /srv/jail/proc counts as a kernel file system while tmpfs does not.
// /misc is mounted twice, autofs and then ext4, but is listed once, at the place of its first row.
TEST(ParseMountPoints, ListsEveryFolderAndTellsKernelFileSystems) {
    const QByteArray table = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                             "24 23 0:23 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
                             "25 28 0:24 / /srv/jail/proc rw - proc proc rw\n"
                             "26 28 0:25 / /misc rw - autofs systemd-1 rw\n"
                             "27 28 0:26 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
                             "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
                             "29 28 8:1 / /media/my\\040samples rw - vfat /dev/sdb1 rw\n"
                             "30 28 0:50 / /net/server rw - nfs4 server:/export rw\n"
                             "31 28 0:27 / /misc rw - ext4 /dev/sdc1 rw\n"
                             "broken line\n";
    std::vector<std::pair<QString, bool>> points;
    for (const MountPoint& point : parseMountPoints(table))
        points.emplace_back(point.path, point.kernelFileSystem);
    EXPECT_EQ(points, (std::vector<std::pair<QString, bool>>{{QStringLiteral("/proc"), true},
                                                             {QStringLiteral("/sys/fs/cgroup/memory"), true},
                                                             {QStringLiteral("/srv/jail/proc"), true},
                                                             {QStringLiteral("/misc"), false},
                                                             {QStringLiteral("/dev/shm"), false},
                                                             {QStringLiteral("/"), false},
                                                             {QStringLiteral("/media/my samples"), false},
                                                             {QStringLiteral("/net/server"), false}}));
}

TEST(MountPoints, HoldRootAndProcOnThisMachine) {
    const std::vector<MountPoint> points = mountPoints();
    const auto find = [&](const char* path) {
        return std::find_if(points.begin(), points.end(),
                            [&](const MountPoint& point) { return point.path == QLatin1String(path); });
    };
    // Each search is asserted against end() before its result is dereferenced.
    ASSERT_NE(find("/"), points.end());
    EXPECT_FALSE(find("/")->kernelFileSystem);
    ASSERT_NE(find("/proc"), points.end());
    EXPECT_TRUE(find("/proc")->kernelFileSystem);
}

} // namespace
} // namespace cantrevo
