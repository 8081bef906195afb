#pragma once
// User, machine, folder, clock, processor, operating-system and memory facts. Every fact but the
// three processor fields is read afresh on each call. Main thread.

#include <cstdint>

#include <QObject>
#include <QString>
#include <QStringList>

class QDateTime;

namespace cantrevo {

// The moment in the locale's short date and long time form, as the windows show dates.
QString dateTimeText(const QDateTime& moment);

class tvAPIThing : public QObject {
public:
    explicit tvAPIThing(QObject* owner = nullptr);

    QString UserName() const;
    QString ComputerName() const;
    QString WindowsDirectory() const;
    QString SystemDirectory() const;
    QString SystemTime() const; // UTC, in the locale's short date and long time form
    QString LocalTime() const;
    QString CurrentDirectory() const;
    QString TempPath() const; // with its trailing "/"
    // The mount points of the drives (localMounts), in alphabetical order; network file systems
    // are listed without being asked.
    QStringList LogicalDrives() const;

    int PageSize() const { return pageSize_; }
    QString ProcessorType() const { return processorType_; }
    int NumberOfProcessors() const { return numberOfProcessors_; }

    // Distribution and kernel on two lines:
    // "Debian GNU/Linux Version 12\n (Build 6.1.0-18-amd64: Linux #1 SMP ...)".
    QString OSVersion() const;

    // Memory facts by index: 1 load in percent, 2 and 3 total and available physical bytes, 4 and
    // 5 total and available swap bytes, 6 and 7 total and available address space of this
    // process; 0 for any other index or when the figures cannot be read.
    std::int64_t MemoryStatus(int index) const;
    std::int64_t dwMemoryLoad() const { return MemoryStatus(1); }
    std::int64_t dwTotalPhys() const { return MemoryStatus(2); }
    std::int64_t dwAvailPhys() const { return MemoryStatus(3); }
    std::int64_t dwTotalPageFile() const { return MemoryStatus(4); }
    std::int64_t dwAvailPageFile() const { return MemoryStatus(5); }
    std::int64_t dwTotalVirtual() const { return MemoryStatus(6); }
    std::int64_t dwAvailVirtual() const { return MemoryStatus(7); }

    // The processor type's text: "386", "486", "Pentium", "MIPS", "ALPHA", or empty for others.
    static QString processorTypeText(int processorType);
    // The two-line operating-system text from its parts.
    static QString formatOSVersion(const QString& platformName, const QString& version, const QString& build,
                                   const QString& detail);

private:
    void ReadSystemInfo();

    int pageSize_ = 0;
    QString processorType_;
    int numberOfProcessors_ = 0;
};

} // namespace cantrevo
