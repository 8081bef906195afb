/*
 * Answers questions about the user, the machine and the running system as ready-made text or plain
 * numbers. The constructor reads the page size, processor type and processor count once; the other
 * facts are queried on each call through libc, Qt or the platform helpers. When the user name,
 * host name, system version or memory figures cannot be read, the caller gets an empty string or
 * zero, not an error.
 */
#include "components/system_info.h"

#include "platform/shell/mounts.h"
#include "platform/system/system_facts.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QLocale>

namespace cantrevo {

// Formatted as a whole, so that a time zone in the long time form is the moment's own.
QString dateTimeText(const QDateTime& moment) {
    const QLocale locale;
    return locale.toString(moment, locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
                                       locale.timeFormat(QLocale::LongFormat));
}

tvAPIThing::tvAPIThing(QObject* owner) : QObject(owner) {
    ReadSystemInfo();
}

void tvAPIThing::ReadSystemInfo() {
    pageSize_ = memoryPageSize();
    processorType_ = processorTypeText(processorTypeNumber());
    numberOfProcessors_ = onlineProcessorCount();
}

QString tvAPIThing::UserName() const {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no size; 16384 bytes are used then.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A return of 0 with a null result means that the user id has no entry, so both are checked.
    // The effective user is looked up, not the real one.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    // The name points into the buffer, so it must be converted before the buffer goes out of
    // scope.
    return QString::fromLocal8Bit(found->pw_name);
}

QString tvAPIThing::ComputerName() const {
    char name[256] = {};
    // One byte less than the array is offered, so the last byte stays zero and the name is
    // terminated even if it was cut short.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

QString tvAPIThing::WindowsDirectory() const {
    return systemProgramsFolder();
}

QString tvAPIThing::SystemDirectory() const {
    return systemLibraryFolder();
}

QString tvAPIThing::SystemTime() const {
    return dateTimeText(QDateTime::currentDateTimeUtc());
}

QString tvAPIThing::LocalTime() const {
    return dateTimeText(QDateTime::currentDateTime());
}

QString tvAPIThing::CurrentDirectory() const {
    return QDir::currentPath();
}

QString tvAPIThing::TempPath() const {
    QString folder = QDir::tempPath();
    // "/tmp" becomes "/tmp/", while a bare "/" is not doubled.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QStringList tvAPIThing::LogicalDrives() const {
    QStringList mountPoints;
    for (const MountInfo& mount : localMounts())
        mountPoints.append(mount.mountPoint);
    return mountPoints;
}

QString tvAPIThing::OSVersion() const {
    const std::optional<OsVersionInfo> info = readOsVersionInfo();
    if (!info)
        return {};
    // Kernel name and kernel version are joined into the detail, the part after the colon.
    return formatOSVersion(info->distributionName, info->distributionVersion, info->kernelRelease,
                           info->kernelName + QLatin1Char(' ') + info->kernelVersion);
}

QString tvAPIThing::formatOSVersion(const QString& platformName, const QString& version, const QString& build,
                                    const QString& detail) {
    return platformName + QStringLiteral(" Version ") + version + QStringLiteral("\n (Build ") + build +
           QStringLiteral(": ") + detail + QLatin1Char(')');
}

std::int64_t tvAPIThing::MemoryStatus(int index) const {
    // Checked before the figures are read, so a bad index costs no query, and 7 is the only value
    // left for the default case below.
    if (index < 1 || index > 7)
        return 0;
    const std::optional<MemoryFigures> figures = readMemoryFigures();
    if (!figures)
        return 0;
    switch (index) {
    case 1:
        return figures->loadPercent;
    case 2:
        return figures->totalPhysBytes;
    case 3:
        return figures->availPhysBytes;
    case 4:
        return figures->totalSwapBytes;
    case 5:
        return figures->availSwapBytes;
    case 6:
        return figures->totalVirtualBytes;
    default:
        return figures->availVirtualBytes;
    }
}

// Numbers are matched exactly: 586 gives "Pentium", but 686 gives empty text.
QString tvAPIThing::processorTypeText(int processorType) {
    switch (processorType) {
    case 386:
        return QStringLiteral("386");
    case 486:
        return QStringLiteral("486");
    case 586:
        return QStringLiteral("Pentium");
    case 4000:
        return QStringLiteral("MIPS");
    case 21064:
        return QStringLiteral("ALPHA");
    default:
        return {};
    }
}

} // namespace cantrevo
