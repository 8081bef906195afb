/*
 * Gathers facts about the machine and the running process from the kernel's calls, files under
 * /proc and /etc, the CPUID instruction and the dynamic linker. Nothing is cached, so each call
 * asks the system afresh and needs no call before it. Where a main source fails the caller gets
 * nullopt, while lesser sources fall back to a default or a coarser figure. Text files are read
 * whole and then parsed separately, with a missing file treated as an empty one.
 */
#include "platform/system/system_facts.h"

#include <algorithm>
#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include <QFile>
#include <QFileInfo>
#include <QList>

namespace cantrevo {

namespace {

// A field of /proc/meminfo ("MemAvailable:   123456 kB") in bytes.
std::optional<std::int64_t> meminfoBytes(const QByteArray& meminfo, const QByteArray& key) {
    for (const QByteArray& line : meminfo.split('\n')) {
        // The colon belongs to the match, so the key "Active" does not pick up the line
        // "Active(anon):".
        if (!line.startsWith(key + ':'))
            continue;
        // simplified() folds the padding, so "   123456 kB" splits into "123456" and "kB", giving
        // 126418944 bytes.
        const QList<QByteArray> fields = line.mid(key.size() + 1).simplified().split(' ');
        bool ok = false;
        const std::int64_t kibibytes = fields.value(0).toLongLong(&ok);
        if (ok)
            return kibibytes * 1024;
    }
    return std::nullopt;
}

QByteArray readWholeFile(const char* path) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The user half of a 48-bit address space on 64-bit machines, 3 GiB on 32-bit ones.
std::int64_t addressSpaceBytes() {
    struct rlimit limit {};
    // The soft limit is the one the kernel enforces, so it replaces the architecture's figure
    // whenever one is set.
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return static_cast<std::int64_t>(limit.rlim_cur);
    return sizeof(void*) == 8 ? std::int64_t{1} << 47 : std::int64_t{3} << 30;
}

// The first field of statm counts mapped pages, resident or not: 5000 pages of 4096 bytes give
// 20480000. An unreadable file gives 0, which leaves the whole address space counted as available.
std::int64_t mappedBytesOfThisProcess() {
    const QList<QByteArray> fields = readWholeFile("/proc/self/statm").split(' ');
    bool ok = false;
    const std::int64_t pages = fields.value(0).toLongLong(&ok);
    return ok ? pages * memoryPageSize() : 0;
}

// Strips one matching pair of quotes. Single-quoted text is taken literally; in double quotes a
// backslash gives way to the character after it. A lone quote character stays as it is.
QString unquoteOsReleaseValue(const QByteArray& value) {
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
        return QString::fromUtf8(value);
    const QByteArray inner = value.mid(1, value.size() - 2);
    if (value.front() == '\'')
        return QString::fromUtf8(inner);
    QByteArray unescaped;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (inner[i] == '\\' && i + 1 < inner.size())
            ++i;
        unescaped += inner[i];
    }
    return QString::fromUtf8(unescaped);
}

} // namespace

std::optional<MemoryFigures> readMemoryFigures() {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0)
        return std::nullopt;
    // sysinfo counts in units of mem_unit bytes; widening before the product keeps it from
    // overflowing where unsigned long has 32 bits.
    const auto bytes = [&](unsigned long units) {
        return static_cast<std::int64_t>(units) * static_cast<std::int64_t>(info.mem_unit);
    };
    MemoryFigures figures;
    figures.totalPhysBytes = bytes(info.totalram);
    // Memory the kernel can hand out without swapping includes most of its caches, which
    // sysinfo's free figure leaves out.
    figures.availPhysBytes = meminfoBytes(readWholeFile("/proc/meminfo"), "MemAvailable")
                                 .value_or(bytes(info.freeram) + bytes(info.bufferram));
    // The two figures come from different sources; the cap keeps the load from going negative.
    figures.availPhysBytes = std::min(figures.availPhysBytes, figures.totalPhysBytes);
    if (figures.totalPhysBytes > 0)
        figures.loadPercent = static_cast<int>((figures.totalPhysBytes - figures.availPhysBytes) * 100 /
                                               figures.totalPhysBytes);
    figures.totalSwapBytes = bytes(info.totalswap);
    figures.availSwapBytes = bytes(info.freeswap);
    figures.totalVirtualBytes = addressSpaceBytes();
    // A limit lowered after memory was mapped can lie below what is already in use, hence the
    // floor of 0.
    figures.availVirtualBytes =
        std::max<std::int64_t>(0, figures.totalVirtualBytes - mappedBytesOfThisProcess());
    return figures;
}

void parseOsRelease(const QByteArray& text, OsVersionInfo& info) {
    info.distributionName = QStringLiteral("Linux");
    info.distributionVersion.clear();
    for (const QByteArray& rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        const qsizetype equals = line.indexOf('=');
        // Skips comments, lines without '=' (-1) and lines with an empty key (0).
        if (line.startsWith('#') || equals <= 0)
            continue;
        const QByteArray key = line.left(equals);
        if (key == "NAME")
            info.distributionName = unquoteOsReleaseValue(line.mid(equals + 1));
        else if (key == "VERSION_ID")
            info.distributionVersion = unquoteOsReleaseValue(line.mid(equals + 1));
    }
}

std::optional<OsVersionInfo> readOsVersionInfo() {
    struct utsname names {};
    if (::uname(&names) != 0)
        return std::nullopt;
    OsVersionInfo info;
    info.kernelName = QString::fromUtf8(names.sysname);
    info.kernelRelease = QString::fromUtf8(names.release);
    info.kernelVersion = QString::fromUtf8(names.version);
    QByteArray osRelease = readWholeFile("/etc/os-release");
    if (osRelease.isEmpty())
        osRelease = readWholeFile("/usr/lib/os-release");
    parseOsRelease(osRelease, info);
    return info;
}

int memoryPageSize() {
    return static_cast<int>(::sysconf(_SC_PAGESIZE));
}

int onlineProcessorCount() {
    return static_cast<int>(::sysconf(_SC_NPROCESSORS_ONLN));
}

int processorTypeNumber() {
#if defined(__i386__) || defined(__x86_64__)
    const std::optional<CpuidRegisters> signature = readCpuid(1);
    if (!signature)
        return 386;
    // Bits 8 to 11 hold the base family: 0x000306A9 gives 6, hence 586. The extended family is not
    // added, since it only matters from 15 up.
    const std::uint32_t family = (signature->eax >> 8) & 15;
    return family <= 4 ? 486 : 586;
#else
    return 0;
#endif
}

std::optional<CpuidRegisters> readCpuid(std::uint32_t leaf) {
#if defined(__i386__) || defined(__x86_64__)
    // The highest leaf of the range (basic or extended) that holds this one; 0 without CPUID.
    const std::uint32_t highestLeaf = __get_cpuid_max(leaf & 0x80000000u, nullptr);
    if (highestLeaf == 0 || leaf > highestLeaf)
        return std::nullopt;
    CpuidRegisters registers;
    // Subleaf 0 is set explicitly because some leaves, such as 7, choose their answer by ECX.
    __cpuid_count(leaf, 0, registers.eax, registers.ebx, registers.ecx, registers.edx);
    return registers;
#else
    (void)leaf;
    return std::nullopt;
#endif
}

QString systemProgramsFolder() {
    return QStringLiteral("/usr/bin");
}

QString systemLibraryFolder() {
    // The folder of the C library this program runs with, such as /usr/lib/x86_64-linux-gnu.
    Dl_info library{};
    if (::dladdr(reinterpret_cast<void*>(&gnu_get_libc_version), &library) != 0 && library.dli_fname) {
        const QFileInfo libraryFile(QFile::decodeName(library.dli_fname));
        // canonicalPath() resolves symbolic links but is empty if the file no longer exists, so
        // the unresolved path stands in.
        const QString folder = libraryFile.canonicalPath();
        return folder.isEmpty() ? libraryFile.absolutePath() : folder;
    }
    return QStringLiteral("/usr/lib");
}

} // namespace cantrevo
